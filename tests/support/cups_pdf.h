// The CUPS-PDF printer of the running CUPS scheduler (the one CUPS_SERVER names, else the machine's),
// and the files it writes, for the tests that print through a real scheduler.
#pragma once

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/run_text.h"

namespace kvr::test {

// The name of a CUPS-PDF printer of the running scheduler, empty when there is none.
std::string CupsPdfPrinter();

// True when the variable CI is set: there a missing CUPS-PDF printer fails the tests of the real
// printer instead of skipping them, so that CI never passes without the real printer path.
bool CupsPdfRequired();

// Where CUPS-PDF writes this user's files ("Out" of its configuration, ${HOME}/PDF by default).
std::filesystem::path CupsPdfOutput();

std::set<std::filesystem::path> PdfFiles(const std::filesystem::path& folder);

// A PDF in `folder` that is not in `before`, once `printer` has no job left and the file's size has
// stayed the same over three looks 100 ms apart; empty when that does not happen within `bound`.
std::filesystem::path WaitForWrittenPdf(const std::string& printer, const std::filesystem::path& folder,
                                        const std::set<std::filesystem::path>& before,
                                        std::chrono::seconds bound);

}  // namespace kvr::test
