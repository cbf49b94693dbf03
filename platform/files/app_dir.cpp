#include "platform/files/app_dir.h"

#include <cstdlib>
#include <system_error>

#include "platform/files/atomic_file.h"
#include "platform/text/text_codec.h"

std::filesystem::path WidePath(const std::wstring& path) {
    return std::filesystem::path(kvr::WideToUtf8(path));
}

std::wstring PathToWide(const std::filesystem::path& path) {
    return kvr::Utf8ToWide(path.native());
}

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

bool GetAppDir(std::wstring& out) {
    std::filesystem::path folder;
    if (const char* home = std::getenv("KVR_HOME"); home && *home) {
        folder = home;
    } else {
        folder = ExecutableDir();
        if (folder.empty()) return false;
    }
    std::wstring text = PathToWide(folder);
    if (text.empty()) return false;
    if (text.back() != L'/') text += L'/';
    out = text;
    return true;
}

bool CheckAppDirWritable(std::wstring& message) {
    std::wstring dir;
    if (!GetAppDir(dir)) {
        message = L"找不到程序文件夹，程序无法运行。";
        return false;
    }
    if (MakeWritableFolder(WidePath(dir))) return true;
    dir.pop_back();
    message = L"程序文件夹“" + dir + L"”不能写入，程序无法运行。";
    return false;
}

std::filesystem::path AppSubDir(const std::wstring& relative) {
    std::wstring dir;
    if (!GetAppDir(dir)) return {};
    return WidePath(dir + relative);
}

std::wstring GetResLibDir() {
    std::wstring dir;
    GetAppDir(dir);
    return dir + L"KVRResLib/";
}
