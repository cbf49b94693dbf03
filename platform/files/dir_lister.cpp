#include "platform/files/dir_lister.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files/app_dir.h"
#include "platform/text/text_codec.h"

namespace {

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    return !folder.empty() && folder.back() == L'/' ? folder + name : folder + L"/" + name;
}

// Case folding of the scripts that have case, fixed so that the user's locale cannot change it.
wchar_t FoldCase(wchar_t c) {
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) ||
        (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A))
        return static_cast<wchar_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<wchar_t>(c + 0x50);
    return c;
}

// '*' any run of characters, '?' one character (or none at the end of the name or before a
// "."), other characters without regard to case. A table of suffix matches keeps the time at
// pattern length times name length whatever the pattern.
bool MatchFrom(std::wstring_view pattern, const std::wstring& name) {
    const size_t columns = name.size() + 1;
    // matches[i * columns + j]: pattern from i matches name from j.
    std::vector<char> matches((pattern.size() + 1) * columns, 0);
    matches[pattern.size() * columns + name.size()] = 1;
    for (size_t i = pattern.size(); i-- > 0;) {
        for (size_t j = columns; j-- > 0;) {
            const bool more = j < name.size();
            const char next = more ? matches[(i + 1) * columns + j + 1] : 0;
            char& cell = matches[i * columns + j];
            if (pattern[i] == L'*')
                cell = matches[(i + 1) * columns + j] || (more && matches[i * columns + j + 1]);
            else if (pattern[i] == L'?')
                cell = next || ((!more || name[j] == L'.') && matches[(i + 1) * columns + j]);
            else
                cell = more && FoldCase(pattern[i]) == FoldCase(name[j]) && next;
        }
    }
    return matches[0] != 0;
}

bool NameLess(const std::wstring& a, const std::wstring& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const wchar_t x = FoldCase(a[i]);
        const wchar_t y = FoldCase(b[i]);
        if (x != y) return x < y;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

bool MatchesWildcard(const std::wstring& pattern, const std::wstring& name) {
    if (MatchFrom(pattern, name)) return true;
    // "name.*" also matches a name without an extension, so "*.*" matches every name; "name."
    // matches only such names.
    const size_t size = pattern.size();
    if (size >= 2 && pattern.compare(size - 2, 2, L".*") == 0 && name.find(L'.') == std::wstring::npos)
        return MatchFrom(std::wstring_view(pattern).substr(0, size - 2), name);
    if (size >= 1 && pattern.back() == L'.' && name.find(L'.') == std::wstring::npos)
        return MatchFrom(std::wstring_view(pattern).substr(0, size - 1), name);
    return false;
}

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
    std::vector<std::filesystem::directory_entry> entries;
    for (std::filesystem::directory_iterator it(WidePath(folder), ec), end; !ec && it != end;
         it.increment(ec))
        entries.push_back(*it);
    // The file system's own order is a hash order; callers show and pick the first of these lists.
    std::vector<std::pair<std::wstring, std::filesystem::directory_entry>> named;
    for (auto& entry : entries) {
        std::wstring name = kvr::Utf8ToWide(entry.path().filename().native());
        if (name.empty() || name[0] == L'.') continue;
        named.emplace_back(std::move(name), std::move(entry));
    }
    std::sort(named.begin(), named.end(),
              [](const auto& a, const auto& b) { return NameLess(a.first, b.first); });
    std::vector<std::wstring> folders;
    for (const auto& [name, entry] : named) {
        std::wstring full = JoinPath(folder, name);
        bool isDir = entry.is_directory(ec);
        if (isDir) folders.push_back(full);
        if (!MatchesWildcard(pattern, name)) continue;
        if (isDir) {
            subDirs.push_back(full);
            continue;
        }
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0) continue;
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
