/*
 * Text helpers for the account pages: trimming over a fixed set of space characters, and a
 * single-placeholder number format.
 */
#include "shell/account/account_common.h"

#include "platform/text/string_helpers.h"

namespace {

bool IsSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r') || c == L'\x3000';
}

}  // namespace

std::wstring TrimSpace(std::wstring_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return std::wstring(text.substr(begin, end - begin));
}

std::wstring FormatNumber(std::wstring_view format, int number) {
    std::wstring out(format);
    const size_t at = out.find(L"%d");
    // Only the first "%d" is replaced, and a format without one comes back unchanged; "%d点" with 5
    // gives "5点".
    if (at != std::wstring::npos) out.replace(at, 2, IntToWString(number));
    return out;
}
