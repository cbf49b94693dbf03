#include "platform/log/zt_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/files/app_dir.h"
#include "platform/files/shell_file_ops.h"
#include "platform/text/diagnostics.h"
#include "platform/text/text_codec.h"

CZtLog g_log;

namespace {

// Names tried after the first when another run of the same second holds it.
constexpr int kMaxNameSuffix = 99;

void WriteDiagnosticToRunLog(std::string_view utf8Line) {
    g_log.WriteLine(kvr::Utf8ToWide(utf8Line));
}

std::wstring SuffixedName(const std::wstring& name, int suffix) {
    const size_t dot = name.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    const std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    return stem + L"_" + std::to_wstring(suffix) + ext;
}

// Orders run logs by start time, then by the suffix a run of the same second took (1 for none).
struct RunLogKey {
    std::string started;
    int suffix = 1;
    auto operator<=>(const RunLogKey&) const = default;
};

// The key of a name this log gives ("YYYY-MM-DD-hh-mm-ss.log" or with "_n" before ".log"); false
// for every other file, which is never removed.
bool ParseRunLogName(const std::string& name, RunLogKey& key) {
    constexpr std::string_view kPattern = "0000-00-00-00-00-00";
    constexpr std::string_view kExtension = ".log";
    if (name.size() < kPattern.size() + kExtension.size() ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
        return false;
    }
    for (size_t i = 0; i < kPattern.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (kPattern[i] == '0' ? !digit : name[i] != kPattern[i]) return false;
    }
    key.started = name.substr(0, kPattern.size());
    key.suffix = 1;
    const std::string_view rest(name.data() + kPattern.size(),
                                name.size() - kPattern.size() - kExtension.size());
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest.front() != '_') return false;
    const auto parsed = std::from_chars(rest.data() + 1, rest.data() + rest.size(), key.suffix);
    return parsed.ec == std::errc() && parsed.ptr == rest.data() + rest.size();
}

// Removes the folder's run logs, other than `current`, beyond the newest kKeptLogs − 1 or beyond
// kKeptLogBytes together, oldest first.
void RemoveOldRunLogs(const std::filesystem::path& folder, const std::filesystem::path& current) {
    std::vector<std::pair<RunLogKey, std::filesystem::path>> logs;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        RunLogKey key;
        if (it->path().filename() == current.filename() || !it->is_regular_file(ec) ||
            !ParseRunLogName(it->path().filename().string(), key)) {
            continue;
        }
        logs.emplace_back(std::move(key), it->path());
    }
    std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    std::uintmax_t bytes = 0;
    int kept = 1;  // the current run's
    for (const auto& [key, path] : logs) {
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec && kept < CZtLog::kKeptLogs && bytes + size <= CZtLog::kKeptLogBytes) {
            ++kept;
            bytes += size;
            continue;
        }
        // Once one is removed every older one goes too, so the kept ones are always the newest.
        kept = CZtLog::kKeptLogs;
        std::filesystem::remove(path, ec);
    }
}

}  // namespace

CZtLog::CZtLog(const std::wstring& folder) {
    if (!folder.empty()) Open(folder, L"");
}

CZtLog::~CZtLog() {
    Close();
}

std::wstring CZtLog::MakeFileName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t name[64];
    std::swprintf(name, 64, L"%04d-%02d-%02d-%02d-%02d-%02d.log", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

void CZtLog::Open(const std::wstring& folder, const std::wstring& filter, const std::wstring& fileName) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    folder_ = folder;
    filter_ = filter;
    std::wstring dir = folder.empty() || folder.back() == L'/' ? folder : folder + L"/";
    // The first run of a fresh installation has no folder yet; its log must not be lost.
    CreateDirectories(dir);
    // The self-replacing copy and the program it starts can start within one second: each run
    // takes a name nobody holds, so two runs never write into one file.
    for (int suffix = 1; suffix <= kMaxNameSuffix + 1 && !file_; ++suffix) {
        path_ = dir + (suffix == 1 ? fileName : SuffixedName(fileName, suffix));
        int fd = ::open(WidePath(path_).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        file_ = ::fdopen(fd, "wb");
        if (!file_) ::close(fd);
    }
    if (!file_) return;
    std::fwrite("\xFF\xFE", 1, 2, file_);
    RemoveOldRunLogs(WidePath(dir), WidePath(path_));
    if (this == &g_log) kvr::SetDiagnosticSink(WriteDiagnosticToRunLog);
}

void CZtLog::Close() {
    std::lock_guard lock(mutex_);
    if (this == &g_log) kvr::SetDiagnosticSink(nullptr);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::wstring CZtLog::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

bool CZtLog::Passes(const std::wstring& tested) const {
    return filter_.empty() || tested.find(filter_) != std::wstring::npos;
}

void CZtLog::Put(const std::wstring& text, bool flush) {
    if (!file_) return;
    std::string bytes = kvr::WideToUtf16LE(text);
    bytes.append("\r\0\n\0", 4);
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    if (flush && recordDepth_ == 0) std::fflush(file_);
}

void CZtLog::WriteLine(const std::wstring& text) {
    std::lock_guard lock(mutex_);
    if (Passes(text)) Put(text, true);
}

void CZtLog::AppendLine(const std::wstring& text) {
    std::lock_guard lock(mutex_);
    Put(text, false);
}

void CZtLog::WriteFiltered(const std::wstring& prefix, const std::wstring& text) {
    std::lock_guard lock(mutex_);
    if (Passes(prefix)) Put(prefix + text, true);
}

void CZtLog::WriteIntsFiltered(const std::wstring& text, int number) {
    std::lock_guard lock(mutex_);
    if (Passes(text)) Put(text + L" " + std::to_wstring(number), true);
}

void LogResultText(const std::wstring& prefix, const std::wstring& text) {
    g_log.WriteFiltered(prefix, text);
}
