#include "tests/support/cups_pdf.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

namespace kvr::test {

namespace fs = std::filesystem;

std::string CupsPdfPrinter() {
    if (RunText("lpstat -r 2>/dev/null").find("scheduler is running") == std::string::npos) return {};
    std::smatch match;
    const std::string devices = RunText("lpstat -v 2>/dev/null");
    return std::regex_search(devices, match, std::regex("device for ([^:]+): cups-pdf:/")) ? match[1].str()
                                                                                           : std::string();
}

bool CupsPdfRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

fs::path CupsPdfOutput() {
    std::string out = "${HOME}/PDF";
    std::ifstream conf("/etc/cups/cups-pdf.conf");
    for (std::string line; std::getline(conf, line);) {
        if (line.rfind("Out ", 0) == 0) out = line.substr(4);
    }
    const passwd* user = getpwuid(getuid());
    const std::string home = user != nullptr ? user->pw_dir : "";
    const std::string name = user != nullptr ? user->pw_name : "";
    out = std::regex_replace(out, std::regex("\\$\\{HOME\\}"), home);
    out = std::regex_replace(out, std::regex("\\$\\{USER\\}"), name);
    return out;
}

std::set<fs::path> PdfFiles(const fs::path& folder) {
    std::set<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".pdf") files.insert(entry.path());
    }
    return files;
}

fs::path WaitForWrittenPdf(const std::string& printer, const fs::path& folder,
                           const std::set<fs::path>& before, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    fs::path written;
    uintmax_t lastSize = 0;
    int sameLooks = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (written.empty()) {
            for (const fs::path& file : PdfFiles(folder)) {
                if (!before.contains(file)) written = file;
            }
        }
        if (!written.empty()) {
            std::error_code ec;
            const uintmax_t size = fs::file_size(written, ec);
            const bool queueEmpty = RunText("lpstat -o '" + printer + "' 2>/dev/null").empty();
            sameLooks = !ec && size > 0 && size == lastSize && queueEmpty ? sameLooks + 1 : 0;
            lastSize = ec ? 0 : size;
            if (sameLooks >= 3) return written;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

}  // namespace kvr::test
