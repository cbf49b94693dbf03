// Conversions between the program's wide strings and the forms text takes outside memory:
// UTF-8 (the SOAP wire), UTF-16 (files, registry values, counts the formats state in UTF-16
// units) and the ANSI code page GBK (code page 936). wchar_t holds whole code points here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvr {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// One half of a UTF-16 surrogate pair: no character of its own, and in a decoded wide text one that
// could not be paired.
bool IsSurrogate(char32_t cp);

// Invalid or truncated UTF-8 sequences decode to U+FFFD; nothing after them is lost.
std::wstring Utf8ToWide(std::string_view utf8);
// Lone surrogates in the wide text are written as U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// Characters outside the BMP become surrogate pairs and come back whole.
std::u16string WideToUtf16(std::wstring_view wide);
// A lone surrogate unit is kept as it is, so that any UTF-16 text survives a round trip.
std::wstring Utf16ToWide(std::u16string_view utf16);
// Number of UTF-16 code units the text takes.
size_t Utf16Length(std::wstring_view wide);

// UTF-16LE bytes without a byte-order mark.
std::string WideToUtf16LE(std::wstring_view wide);
// An odd last byte is ignored.
std::wstring Utf16LEToWide(std::string_view bytes);

// GBK through iconv, character by character: a character GBK cannot hold becomes "?" (and
// `lossless`, when given, false); a byte that does not decode becomes U+FFFD.
std::string WideToGbk(std::wstring_view wide, bool* lossless = nullptr);
std::wstring GbkToWide(std::string_view gbk);

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t cp);
// Appends the UTF-16 units of one code point.
void AppendUtf16(std::u16string& out, char32_t cp);

}  // namespace kvr
