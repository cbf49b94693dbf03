#include "platform/files/confined_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/app_dir.h"
#include "platform/text/string_helpers.h"
#include "platform/text/text_codec.h"

namespace {

bool IsAcceptedChar(wchar_t c) {
    if (IsControlChar(c) || kvr::IsSurrogate(c)) return false;
    return static_cast<char32_t>(c) <= 0x10FFFF && c != L'/' && c != L'\\';
}

bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const std::filesystem::path base = folder.lexically_normal();
    const std::filesystem::path rel = path.lexically_normal().lexically_relative(base);
    if (rel.empty() || rel.is_absolute()) return false;
    const auto first = *rel.begin();
    return first != ".." && first != ".";
}

}  // namespace

bool ConfineName(const std::filesystem::path& folder, const std::wstring& name, std::filesystem::path& out) {
    if (name.empty() || name == L"." || name == L"..") return false;
    for (wchar_t c : name)
        if (!IsAcceptedChar(c)) return false;
    const std::filesystem::path part = WidePath(name);
    if (part.is_absolute() || part.has_root_name()) return false;
    std::filesystem::path result = folder / part;
    if (!IsInside(folder, result)) return false;
    out = std::move(result);
    return true;
}

bool ConfineRelativePath(const std::filesystem::path& folder, const std::wstring& relative,
                         std::filesystem::path& out) {
    std::filesystem::path result = folder;
    bool any = false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) end = relative.size();
        if (end > start) {
            if (!ConfineName(result, relative.substr(start, end - start), result)) return false;
            any = true;
        }
        start = end + 1;
    }
    if (!any) return false;
    out = std::move(result);
    return true;
}

bool HasPlainFolders(const std::filesystem::path& folder, const std::filesystem::path& relative) {
    // Folder by folder through descriptors: no part can be swapped for a link between two checks.
    int current = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) return false;
    bool plain = true;
    for (const std::filesystem::path& part : relative.parent_path()) {
        const int next = ::openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // A missing part ends the walk: everything below it is made fresh.
            plain = errno == ENOENT;
            break;
        }
        ::close(current);
        current = next;
    }
    ::close(current);
    return plain;
}
