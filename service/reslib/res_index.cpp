#include "service/reslib/res_index.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/text/text_codec.h"

namespace {

// One value per character that sorts like the character's UTF-16 units: a BMP unit sits in the
// high half, a surrogate pair keeps its lead unit there and its trail unit below.
uint32_t Utf16Weight(wchar_t c) {
    const uint32_t cp = static_cast<uint32_t>(c);
    if (cp < 0x10000) return cp << 16;
    const uint32_t v = cp - 0x10000;
    return ((0xD800 + (v >> 10)) << 16) | (0xDC00 + (v & 0x3FF));
}

// Reading grows the buffer in steps of this size, so a length field that promises more than the
// file holds never allocates more than one step beyond the real bytes.
constexpr size_t kReadStep = 1 << 16;

bool ReadInt32(std::istream& in, int32_t& value) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
}

void WriteInt32(std::ostream& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.write(b, 4);
}

bool ReadBytes(std::istream& in, size_t length, std::string& bytes) {
    bytes.clear();
    while (bytes.size() < length) {
        const size_t step = std::min(kReadStep, length - bytes.size());
        const size_t had = bytes.size();
        bytes.resize(had + step);
        if (!in.read(bytes.data() + had, static_cast<std::streamsize>(step))) return false;
    }
    return true;
}

// A length-prefixed UTF-16LE text, cut at its first zero unit.
bool ReadText(std::istream& in, std::wstring& text, std::string& bytes) {
    int32_t length = 0;
    if (!ReadInt32(in, length) || length < 0) return false;
    if (!ReadBytes(in, static_cast<size_t>(length), bytes)) return false;
    text = Utf16LEToWideUpToZero(bytes);
    return true;
}

void WriteText(std::ostream& out, const std::wstring& text) {
    const std::string bytes = kvr::WideToUtf16LE(text);
    WriteInt32(out, static_cast<int32_t>(bytes.size()));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::wstring Utf16LEToWideUpToZero(std::string_view bytes) {
    size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        if (bytes[2 * i] == 0 && bytes[2 * i + 1] == 0) {
            units = i;
            break;
        }
    }
    return kvr::Utf16LEToWide(bytes.substr(0, units * 2));
}

bool Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return Utf16Weight(x) < Utf16Weight(y); });
}

bool WriteIndexMap(const IndexMap& map, std::ostream& out) {
    WriteInt32(out, static_cast<int32_t>(map.size()));
    for (const auto& [key, value] : map) {
        WriteText(out, key);
        WriteText(out, value);
    }
    return !map.empty();
}

bool ReadIndexMap(std::istream& in, IndexMap& map, bool& damaged) {
    damaged = false;
    int32_t count = 0;
    if (!ReadInt32(in, count)) {
        damaged = true;
        return !map.empty();
    }
    if (count < 0) {
        damaged = true;
        return !map.empty();
    }
    std::string bytes;
    std::wstring key;
    std::wstring value;
    // Every entry takes at least eight bytes, so a count beyond the file ends at the first short read.
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadText(in, key, bytes) || !ReadText(in, value, bytes)) {
            damaged = true;
            break;
        }
        map[key] = std::move(value);
    }
    return !map.empty();
}
