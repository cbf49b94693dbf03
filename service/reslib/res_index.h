// The index file shared by the text and disc resources of the resource library: an int32 count,
// then per entry an int32 byte length and the UTF-16LE key, an int32 byte length and the UTF-16LE
// value. Little-endian, no header, entries in ascending UTF-16 code-unit order of their keys.
#pragma once

#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

// Orders wide texts as their UTF-16 forms compare unit by unit, so that characters outside the
// BMP sort where the stored files put them.
struct Utf16Less {
    using is_transparent = void;
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

using IndexMap = std::map<std::wstring, std::wstring, Utf16Less>;

// UTF-16LE bytes up to the first zero unit (an odd last byte is ignored): how the library's files
// end their texts.
std::wstring Utf16LEToWideUpToZero(std::string_view bytes);

// Writes the whole map. True when it holds at least one entry (an empty map writes the count 0
// and reports false, so the caller drops the file); stream errors are left in the stream.
bool WriteIndexMap(const IndexMap& map, std::ostream& out);

// Adds (or replaces) the entries read from the stream; entries already in the map stay. A key or
// value ends at its first U+0000. Reading stops at the first negative count or length and at the
// first read that runs past the end, and then sets `damaged`; memory grows only with bytes that
// were actually read. True when the map then holds at least one entry.
bool ReadIndexMap(std::istream& in, IndexMap& map, bool& damaged);
