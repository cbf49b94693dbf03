#include "tests/support/cups_pdf.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

namespace kvr::test {

namespace fs = std::filesystem;

namespace {

bool SchedulerAnswers() {
    return RunText("lpstat -r 2>/dev/null").find("scheduler is running") != std::string::npos;
}

// The first queue whose line in the output of the lpstat command reads `state`.
std::string QueueIn(const std::string& command, const std::string& state) {
    if (!SchedulerAnswers()) return {};
    std::smatch match;
    const std::string lines = RunText("LC_ALL=C " + command + " 2>/dev/null");
    return std::regex_search(lines, match, std::regex("(?:^|\\n)(?:printer )?(\\S+) " + state))
               ? match[1].str()
               : std::string();
}

}  // namespace

std::string CupsPdfPrinter() {
    if (!SchedulerAnswers()) return {};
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

std::string RefusingCupsQueue() {
    return QueueIn("lpstat -a", "not accepting requests");
}

std::string StoppedCupsQueue() {
    const std::string queue = QueueIn("lpstat -p", "disabled");
    return queue.empty() || queue == RefusingCupsQueue() ? std::string() : queue;
}

bool FileStamp::operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

PdfSnapshot PdfFiles(const fs::path& folder) {
    PdfSnapshot files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        struct stat facts {};
        if (entry.path().extension() != ".pdf" || stat(entry.path().c_str(), &facts) != 0) continue;
        files[entry.path()] = {facts.st_dev, facts.st_ino, facts.st_size, facts.st_mtim, facts.st_ctim};
    }
    return files;
}

fs::path WaitForWrittenPdf(const std::string& printer, const fs::path& folder, const PdfSnapshot& before,
                           std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    fs::path written;
    uintmax_t lastSize = 0;
    int sameLooks = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (written.empty()) {
            for (const auto& [file, stamp] : PdfFiles(folder)) {
                const auto old = before.find(file);
                if (old == before.end() || !(old->second == stamp)) written = file;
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
