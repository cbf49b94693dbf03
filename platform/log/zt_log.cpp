#include "platform/log/zt_log.h"

#include <ctime>

#include "platform/files/app_dir.h"
#include "platform/files/shell_file_ops.h"
#include "platform/text/text_codec.h"

CZtLog g_log;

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

void CZtLog::Open(const std::wstring& folder, const std::wstring& filter) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    folder_ = folder;
    filter_ = filter;
    std::wstring dir = folder.empty() || folder.back() == L'/' ? folder : folder + L"/";
    // The first run of a fresh installation has no folder yet; its log must not be lost.
    CreateDirectories(dir);
    path_ = dir + MakeFileName();
    file_ = std::fopen(WidePath(path_).c_str(), "wb");
    if (file_) std::fwrite("\xFF\xFE", 1, 2, file_);
}

void CZtLog::Close() {
    std::lock_guard lock(mutex_);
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
