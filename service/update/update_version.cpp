/*
 * Parses version texts into number lists, compares them part by part, and tells whether an offer
 * is newer and whether it is mandatory.
 */
#include "service/update/update_version.h"

#include <algorithm>
#include <limits>

bool ParseVersion(const std::wstring& text, std::vector<std::uint32_t>& parts) {
    parts.clear();
    std::uint64_t value = 0;
    bool inNumber = false;
    for (const wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            value = value * 10 + static_cast<std::uint64_t>(c - L'0');
            // The check runs after each digit, so the value never gets far past 2^32 and cannot
            // overflow the 64-bit value.
            if (value > std::numeric_limits<std::uint32_t>::max()) return false;
            inNumber = true;
        } else if (c == L' ' || c == L'\t' || c == L'.') {
            if (inNumber) parts.push_back(static_cast<std::uint32_t>(value));
            value = 0;
            inNumber = false;
        } else {
            return false;
        }
    }
    if (inNumber) parts.push_back(static_cast<std::uint32_t>(value));
    return !parts.empty();
}

int CompareVersions(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    const size_t count = std::max(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        const std::uint32_t x = i < a.size() ? a[i] : 0;
        const std::uint32_t y = i < b.size() ? b[i] : 0;
        // "1 0" equals "1 0 0", because missing parts count as 0.
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

int CompareSoftwareVersion(const std::wstring& installed, const std::wstring& offered, bool& mandatory) {
    mandatory = false;
    std::vector<std::uint32_t> old;
    std::vector<std::uint32_t> fresh;
    if (!ParseVersion(installed, old) || !ParseVersion(offered, fresh)) return 0;
    if (CompareVersions(old, fresh) >= 0) return 0;
    // front() is safe because a parsed version has at least one part. 1 9 to 2 0 is mandatory, and
    // 1 0 3 to 1 0 4 is not.
    mandatory = old.front() < fresh.front();
    return 1;
}

bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered) {
    bool mandatory = false;
    return CompareSoftwareVersion(installed, offered, mandatory) == 1;
}
