// Small text helpers every module uses: conversions between the program's string types,
// number text, trimming, splitting and path-text helpers. Wide texts are std::wstring; narrow
// texts are in the ANSI code page (GBK).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Conversions through the ANSI code page; a failed conversion gives the empty text.
std::string WideToAnsi(const wchar_t* text);
std::wstring AnsiToWide(const char* text);
std::string WStringToString(const std::wstring& text);
std::wstring StringToWString(const std::string& text);

// The class library's wide string is std::wstring on this platform; these keep the names the
// card generator and the program share.
inline std::wstring CStringToWString(const std::wstring& text) {
    return text;
}
inline std::wstring WStringToCString(const std::wstring& text) {
    return text;
}

std::wstring IntToWString(int value);

// A C0 or C1 control character (U+0000 to U+001F, U+007F to U+009F), which no name or title holds.
bool IsControlChar(wchar_t c);

// Blanks are U+0020 and tab only; line breaks are kept.
std::wstring TrimBlanks(std::wstring_view text);
// TrimBlanks, then one pair of equal enclosing quotes (' or ") removed.
std::wstring TrimQuotes(std::wstring_view text);

// Pieces between line feeds; empty pieces are dropped, carriage returns stay.
void SplitLines(std::wstring_view text, std::vector<std::wstring>& out);
// Pieces between any character of `separators` (a set of single characters: "#\t#" means '#' or
// tab); empty pieces are dropped. Stored files and the service's lists rely on exactly this.
void SplitByChars(std::wstring_view text, std::vector<std::wstring>& out, std::wstring_view separators);

int FindLastSlash(std::wstring_view text);
int FindLastBackslash(std::wstring_view text);
void DashToBackslash(std::wstring& text);
// The text after the last "\", the whole text when there is none.
std::wstring GetLastPathPart(std::wstring_view path);
