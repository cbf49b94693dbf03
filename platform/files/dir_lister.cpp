#include "platform/files/dir_lister.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/files/app_dir.h"
#include "platform/text/text_codec.h"

namespace {

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    return !folder.empty() && folder.back() == L'/' ? folder + name : folder + L"/" + name;
}

}  // namespace

CDirLister::CDirLister(const std::wstring& folder, const std::wstring& pattern) {
    List(folder, pattern);
}

void CDirLister::List(const std::wstring& folder, const std::wstring& pattern) {
    files.clear();
    root = folder;
    Scan(folder, pattern);
}

void CDirLister::Scan(const std::wstring& folder, const std::wstring& pattern) {
    std::error_code ec;
    std::string patternUtf8 = kvr::WideToUtf8(pattern);
    std::vector<std::wstring> folders;
    for (std::filesystem::directory_iterator it(WidePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().native();
        if (name.empty() || name[0] == '.') continue;
        std::wstring full = JoinPath(folder, kvr::Utf8ToWide(name));
        bool isDir = it->is_directory(ec);
        if (isDir) folders.push_back(full);
        if (::fnmatch(patternUtf8.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
        if (isDir) {
            subDirs.push_back(full);
            continue;
        }
        struct stat st {};
        if (::stat(it->path().c_str(), &st) != 0) continue;
        files.push_back(full);
        std::wstring relative = full.substr(std::min(full.size(), JoinPath(root, L"").size()));
        fileTable[relative] = DirFileEntry{static_cast<uint64_t>(st.st_size), st.st_atime, full};
    }
    if (recursive)
        for (const std::wstring& sub : folders) Scan(sub, pattern);
}

bool CDirLister::GetFirstFile(std::wstring& out) const {
    const auto& list = useSecondList ? secondList : files;
    if (list.empty()) return false;
    out = list.front();
    return true;
}

bool CDirLister::GetFirstSubDir(std::wstring& out) const {
    if (subDirs.empty()) return false;
    out = subDirs.front();
    return true;
}
