/*
 * Implements the shared text helpers: the ANSI conversions hand off to the GBK codec, while
 * trimming, splitting and path helpers work on blanks, chosen separator characters and the last
 * slash or backslash.
 */
#include "platform/text/string_helpers.h"

#include "platform/text/text_codec.h"

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

template <typename IsSeparator>
void SplitWhere(std::wstring_view text, std::vector<std::wstring>& out, IsSeparator isSeparator) {
    // Separators only end a non-empty piece, so runs of separators and leading or trailing ones
    // give no empty pieces: "a##b#" split on "#" gives "a" and "b".
    out.clear();
    std::wstring piece;
    for (wchar_t c : text) {
        if (!isSeparator(c)) {
            piece += c;
        } else if (!piece.empty()) {
            out.push_back(std::move(piece));
            piece.clear();
        }
    }
    if (!piece.empty()) out.push_back(std::move(piece));
}

}  // namespace

std::string WideToAnsi(const wchar_t* text) {
    // A null pointer gives the empty text without reaching the codec.
    return text ? kvr::WideToGbk(text) : std::string();
}

std::wstring AnsiToWide(const char* text) {
    return text ? kvr::GbkToWide(text) : std::wstring();
}

std::string WStringToString(const std::wstring& text) {
    return kvr::WideToGbk(text);
}

std::wstring StringToWString(const std::string& text) {
    return kvr::GbkToWide(text);
}

std::wstring IntToWString(int value) {
    return std::to_wstring(value);
}

bool IsControlChar(wchar_t c) {
    const auto code = static_cast<char32_t>(c);
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

std::wstring TrimBlanks(std::wstring_view text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1])) --last;
    // An all-blank text gives the empty text, because `last` stops at `first`.
    return std::wstring(text.substr(first, last - first));
}

std::wstring TrimQuotes(std::wstring_view text) {
    std::wstring trimmed = TrimBlanks(text);
    // At least two characters are needed, so a lone quote stays; unequal ends such as "a' are kept
    // whole.
    if (trimmed.size() >= 2 && trimmed.front() == trimmed.back() &&
        (trimmed.front() == L'\'' || trimmed.front() == L'"'))
        return trimmed.substr(1, trimmed.size() - 2);
    return trimmed;
}

void SplitLines(std::wstring_view text, std::vector<std::wstring>& out) {
    SplitWhere(text, out, [](wchar_t c) { return c == L'\n'; });
}

void SplitByChars(std::wstring_view text, std::vector<std::wstring>& out, std::wstring_view separators) {
    SplitWhere(text, out, [separators](wchar_t c) { return separators.find(c) != std::wstring_view::npos; });
}

int FindLastSlash(std::wstring_view text) {
    size_t pos = text.rfind(L'/');
    // -1 when there is none, else the index narrowed to int.
    return pos == std::wstring_view::npos ? -1 : static_cast<int>(pos);
}

int FindLastBackslash(std::wstring_view text) {
    size_t pos = text.rfind(L'\\');
    return pos == std::wstring_view::npos ? -1 : static_cast<int>(pos);
}

void DashToBackslash(std::wstring& text) {
    // Every dash is replaced, not only the first.
    for (wchar_t& c : text)
        if (c == L'-') c = L'\\';
}

std::wstring GetLastPathPart(std::wstring_view path) {
    int pos = FindLastBackslash(path);
    // A path ending in "\" gives the empty text.
    return std::wstring(pos < 0 ? path : path.substr(static_cast<size_t>(pos) + 1));
}
