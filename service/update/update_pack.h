// Update packs: a gzip-compressed sequence of records (a 256-byte UTF-16LE name, an int32 length and
// the data), signed with a detached Ed25519 signature by the update server's key. The bytes are
// checked against the trusted keys before anything is unpacked, and every record name is confined
// to the program folder.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kPackNameBytes = 256;
inline constexpr size_t kMaxPackBytes = 512u * 1024 * 1024;  // downloaded and unpacked

using UpdatePublicKey = std::array<unsigned char, 32>;

// The keys of the trusted-key setting: 64 hex digits each, separated by blanks or commas. False
// when any entry is not a key; `keys` then holds none.
bool ParseTrustedKeys(const std::wstring& text, std::vector<UpdatePublicKey>& keys);
std::string KeyToHex(const UpdatePublicKey& key);

// True when `signature` (64 bytes) is a signature of `pack` by one of the keys.
bool VerifyPackSignature(std::string_view pack, std::string_view signature,
                         const std::vector<UpdatePublicKey>& keys);

// Un-gzips the pack into `out`; bytes that are not gzip-compressed are taken as they are. False for
// a damaged or cut gzip stream or more than `cap` bytes.
bool GunzipPack(std::string_view pack, std::string& out, size_t cap = kMaxPackBytes);

struct PackRecord {
    std::wstring name;
    std::string_view data;  // into the unpacked bytes
};

// The records of unpacked bytes; false when a name, length or data runs past the end or a length is
// negative.
bool ParsePackRecords(std::string_view bytes, std::vector<PackRecord>& records);

enum class RecordKind { File, Delete, Program, Refused };

struct RecordTarget {
    RecordKind kind = RecordKind::Refused;
    std::filesystem::path relative;  // inside the program folder ("-" mapped to folders)
};

// What a record does: the record named exactly `programName` is the new program; "del_<path>"
// deletes program folder/<path>; any other name is a file at program folder/<path>. Names with "..",
// ".", empty parts, a leading "-" (absolute), a drive prefix, a backslash, a control or invalid
// character, or a path into "~temp" are refused; so is a deletion of the program itself.
RecordTarget ClassifyRecord(const std::wstring& name, const std::wstring& programName);
