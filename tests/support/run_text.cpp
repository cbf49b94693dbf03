/*
 * Collects a shell command's standard output for the tests; PdfPages parses pdfinfo's report from
 * it.
 */
#include "tests/support/run_text.h"

#include <cstdio>
#include <regex>

namespace kvr::test {

std::string RunText(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

int PdfPages(const std::filesystem::path& pdf) {
    std::smatch match;
    const std::string info = RunText("pdfinfo '" + pdf.string() + "'");
    // When the command fails, the output is empty and nothing matches, so the result is -1.
    return std::regex_search(info, match, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(match[1]) : -1;
}

}  // namespace kvr::test
