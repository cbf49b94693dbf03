#include "platform/files/app_dir.h"

#include <cstdlib>
#include <system_error>

#include "platform/text/text_codec.h"

std::filesystem::path WidePath(const std::wstring& path) {
    return std::filesystem::path(kvr::WideToUtf8(path));
}

std::wstring PathToWide(const std::filesystem::path& path) {
    return kvr::Utf8ToWide(path.native());
}

bool GetAppDir(std::wstring& out) {
    std::filesystem::path folder;
    if (const char* home = std::getenv("KVR_HOME"); home && *home) {
        folder = home;
    } else {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return false;
        folder = exe.parent_path();
    }
    std::wstring text = PathToWide(folder);
    if (text.empty()) return false;
    if (text.back() != L'/') text += L'/';
    out = text;
    return true;
}

std::wstring GetResLibDir() {
    std::wstring dir;
    GetAppDir(dir);
    return dir + L"KVRResLib/";
}
