// The CUPS-PDF printer of the running CUPS scheduler (the one CUPS_SERVER names, else the machine's),
// and the files it writes, for the tests that print through a real scheduler.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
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

// The queues of the running scheduler that refuse new jobs, and that are stopped but take them (see
// .ci/private-cups.sh); empty when there is none.
std::string RefusingCupsQueue();
std::string StoppedCupsQueue();

// What tells a file apart from an older one of the same name: CUPS-PDF names its files by title and
// job number, and a new scheduler numbers its jobs from 1 again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp& other) const;
};
using PdfSnapshot = std::map<std::filesystem::path, FileStamp>;

PdfSnapshot PdfFiles(const std::filesystem::path& folder);

// A PDF in `folder` that is not in `before`, or is there anew, once `printer` has no job left and
// the file's size has stayed the same over three looks 100 ms apart; empty when that does not happen
// within `bound`.
std::filesystem::path WaitForWrittenPdf(const std::string& printer, const std::filesystem::path& folder,
                                        const PdfSnapshot& before, std::chrono::seconds bound);

}  // namespace kvr::test
