#include "platform/files/shell_file_ops.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/files/app_dir.h"

bool CreateDirectories(const std::wstring& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != L'/' || i == 0) continue;
        std::filesystem::path prefix = WidePath(path.substr(0, i + 1));
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST && errno != EACCES) return false;
    }
    return true;
}

bool ShellDeletePath(const std::wstring& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::uintmax_t removed = std::filesystem::remove_all(WidePath(path), ec);
    return !ec && removed > 0;
}

bool ShellRenamePath(const std::wstring& from, const std::wstring& to) {
    if (from.empty() || to.empty()) return false;
    std::error_code ec;
    std::filesystem::path target = WidePath(to);
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return false;
    std::filesystem::rename(WidePath(from), target, ec);
    return !ec;
}
