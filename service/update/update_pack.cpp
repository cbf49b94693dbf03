/*
 * Turns downloaded update bytes into checked records. Trusted keys come from hex text, KeyToHex
 * writes them back, and VerifyPackSignature tests the raw bytes against them. GunzipPack unpacks
 * within a cap. ParsePackRecords splits the unpacked bytes into records whose data are views into
 * that string, so the string must outlive them. ClassifyRecord then maps each record name to a
 * file, a deletion or the program, or refuses it.
 */
#include "service/update/update_pack.h"

#include <sodium.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/files/confined_path.h"
#include "platform/text/text_codec.h"

namespace {

// Gives the value of one hex digit in either case, or -1 for any other character.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Checks for the two gzip magic bytes at the start.
bool IsGzip(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

}  // namespace

bool ParseTrustedKeys(const std::wstring& text, std::vector<UpdatePublicKey>& keys) {
    keys.clear();
    std::wstring entry;
    // A separator runs this. An empty entry, as between ", " or doubled blanks, is skipped. An
    // entry that is not 64 hex digits returns false without being cleared, so the check after the
    // loop still sees it and refuses the whole text.
    const auto take = [&]() {
        if (entry.empty()) return true;
        if (entry.size() != 64) return false;
        UpdatePublicKey key{};
        for (size_t i = 0; i < key.size(); ++i) {
            const int high = HexDigit(entry[2 * i]);
            const int low = HexDigit(entry[2 * i + 1]);
            if (high < 0 || low < 0) return false;
            key[i] = static_cast<unsigned char>(high * 16 + low);
        }
        keys.push_back(key);
        entry.clear();
        return true;
    };
    for (const wchar_t c : text) {
        if (c == L' ' || c == L',' || c == L'\t' || c == L'\r' || c == L'\n') {
            if (!take()) break;
        } else {
            entry.push_back(c);
        }
    }
    if (!take() || !entry.empty()) {
        keys.clear();
        return false;
    }
    return true;
}

// Lowercase, high nibble first, two digits a byte; ParseTrustedKeys reads this back.
std::string KeyToHex(const UpdatePublicKey& key) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : key) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

bool VerifyPackSignature(std::string_view pack, std::string_view signature,
                         const std::vector<UpdatePublicKey>& keys) {
    // libsodium must be initialised before it verifies. A signature of the wrong size, like an
    // empty key list, never matches.
    if (signature.size() != crypto_sign_BYTES || sodium_init() < 0) return false;
    for (const UpdatePublicKey& key : keys) {
        if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                        reinterpret_cast<const unsigned char*>(pack.data()), pack.size(),
                                        key.data()) == 0) {
            return true;
        }
    }
    return false;
}

bool GunzipPack(std::string_view pack, std::string& out, size_t cap) {
    out.clear();
    if (!IsGzip(pack)) {
        if (pack.size() > cap) return false;
        out.assign(pack);
        return true;
    }
    z_stream stream{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather than a raw zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pack.data()));
    stream.avail_in = static_cast<uInt>(pack.size());
    // Grows with the output rather than by the stream's own size field, which an attacker controls.
    out.resize(std::min(cap, std::max<size_t>(pack.size() * 2, 64 * 1024)));
    size_t produced = 0;
    bool whole = false;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= cap) break;
            out.resize(std::min(cap, out.size() * 2));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        // avail_out is a uInt, so one call is given at most 1 GiB of room.
        stream.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, 1u << 30));
        const uInt room = stream.avail_out;
        const int rc = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (rc == Z_STREAM_END) {
            if (stream.avail_in == 0) {
                whole = true;
                break;
            }
            // A further member follows, as gzip writes for concatenated files; anything else is damage.
            if (!IsGzip({reinterpret_cast<const char*>(stream.next_in), stream.avail_in}) ||
                inflateReset(&stream) != Z_OK) {
                break;
            }
            continue;
        }
        // Input used up before the stream's end: the pack was cut short.
        if (rc != Z_OK || (stream.avail_in == 0 && stream.avail_out > 0)) break;
    }
    inflateEnd(&stream);
    // On any failure, `out` is left empty.
    out.resize(whole ? produced : 0);
    return whole;
}

bool ParsePackRecords(std::string_view bytes, std::vector<PackRecord>& records) {
    records.clear();
    size_t pos = 0;
    while (pos < bytes.size()) {
        // Each record needs its 256 name bytes and a 4-byte length. Empty input gives true with no
        // records.
        if (bytes.size() - pos < kPackNameBytes + 4) return false;
        std::string_view field = bytes.substr(pos, kPackNameBytes);
        // The name ends at the first UTF-16 NUL code unit, looked for only at even offsets.
        for (size_t i = 0; i + 1 < field.size(); i += 2) {
            if (field[i] == 0 && field[i + 1] == 0) {
                field = field.substr(0, i);
                break;
            }
        }
        pos += kPackNameBytes;
        std::uint32_t raw = 0;
        // Little-endian: bytes 05 00 00 00 give 5.
        for (int i = 3; i >= 0; --i)
            raw = (raw << 8) | static_cast<unsigned char>(bytes[pos + static_cast<size_t>(i)]);
        pos += 4;
        // A length of 2^31 or more reads as negative and is refused.
        const auto length = static_cast<std::int32_t>(raw);
        if (length < 0 || static_cast<size_t>(length) > bytes.size() - pos) return false;
        records.push_back({kvr::Utf16LEToWide(field), bytes.substr(pos, static_cast<size_t>(length))});
        pos += static_cast<size_t>(length);
    }
    return true;
}

RecordTarget ClassifyRecord(const std::wstring& name, const std::wstring& programName) {
    RecordTarget target;
    RecordKind kind = RecordKind::File;
    std::wstring path = name;
    // "del_" alone is not a deletion, because the prefix must be followed by more; it is taken as
    // a file named "del_".
    if (name == programName) {
        kind = RecordKind::Program;
    } else if (name.size() > 4 && name.compare(0, 4, L"del_") == 0) {
        kind = RecordKind::Delete;
        path = name.substr(4);
    }
    // "-" stands for a folder separator ("lib-a.so" becomes lib/a.so), so a leading, trailing or
    // doubled "-" would give an absolute path or an empty part.
    if (path.empty() || path.front() == L'-' || path.back() == L'-' ||
        path.find(L"--") != std::wstring::npos) {
        return target;
    }
    if (path.size() >= 2 && path[1] == L':') return target;
    for (const wchar_t c : path) {
        if (c == L'\\' || c == L'/' || c < 0x20 || c == 0x7f || c == 0xfffd) return target;
    }
    for (wchar_t& c : path) {
        if (c == L'-') c = L'/';
    }
    std::filesystem::path inside;
    // The path is confined beneath "/" and then made relative again to get the part inside the
    // program folder.
    if (!ConfineRelativePath(std::filesystem::path("/"), path, inside)) return target;
    const std::filesystem::path relative = inside.relative_path();
    if (relative.empty() || *relative.begin() == "~temp") return target;
    if (kind == RecordKind::Delete && path == programName) return target;
    target.kind = kind;
    target.relative = relative;
    return target;
}
