// What the tests read from the command-line tools they check output with (poppler, lpstat).
#pragma once

#include <filesystem>
#include <string>

namespace kvr::test {

// Standard output of a shell command.
std::string RunText(const std::string& command);

// The page count pdfinfo reports for the PDF, -1 when it reports none.
int PdfPages(const std::filesystem::path& pdf);

}  // namespace kvr::test
