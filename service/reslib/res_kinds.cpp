/*
 * Implements the three resource-library stores that sit behind ZtResource. ZtTextResource keeps
 * each text in its in-memory IndexMap. ZtDiscResouce appends UTF-16LE texts to "<name>Data.kvr"
 * and maps each key to an "offset#length" entry. ZtFileResource keeps one scrambled file per key
 * inside its folder. Every public method takes m_lock. Methods that change data give up once
 * IsClosed is true, and the key "all" deletes everything. Indexes move through WriteIndexMap and
 * ReadIndexMap, and LoadIndex reports stream damage through SetDamaged. Pictures pass through
 * ScramblePicBytes both when written and when read.
 */
#include "service/reslib/res_kinds.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwctype>
#include <fstream>
#include <system_error>

#include "platform/files/app_dir.h"
#include "platform/files/atomic_file.h"
#include "platform/files/confined_path.h"
#include "platform/text/text_codec.h"

namespace fs = std::filesystem;

namespace {

// Decimal value of the leading digits after optional blanks and sign, saturating; 0 without digits.
long long LeadingNumber(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // The check runs before multiplying, so the value sticks at LLONG_MAX instead of
        // overflowing. A negative number then saturates to -LLONG_MAX.
        value = value > (LLONG_MAX - 9) / 10 ? LLONG_MAX : value * 10 + (text[i] - L'0');
    }
    // " -12x" gives -12; "#5" or an empty text gives 0.
    return negative ? -value : value;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        // Both sides are lowered, so "A.KVR" matches the tail ".kvr".
        if (std::towlower(text[text.size() - tail.size() + i]) != std::towlower(tail[i])) return false;
    }
    return true;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    // The error_code form means a missing or unreadable path reports false instead of throwing.
    return fs::is_regular_file(path, ec);
}

}  // namespace

// ---- text resource ----

ZtTextResource::ZtTextResource(std::wstring name) : ZtResource(std::move(name)) {}

ZtTextResource::~ZtTextResource() = default;

bool ZtTextResource::SaveIndex(std::ostream& out) {
    std::lock_guard guard(m_lock);
    return WriteIndexMap(m_entries, out);
}

bool ZtTextResource::LoadIndex(std::istream& in) {
    std::lock_guard guard(m_lock);
    bool damaged = false;
    // Loaded entries are merged over those already in memory, and damage is recorded even when
    // some entries were read.
    const bool any = ReadIndexMap(in, m_entries, damaged);
    SetDamaged(damaged);
    return any;
}

bool ZtTextResource::PutText(const std::wstring& key, const std::wstring& text) {
    std::lock_guard guard(m_lock);
    if (IsClosed()) return false;
    m_entries[key] = text;
    return true;
}

bool ZtTextResource::GetText(const std::wstring& key, std::wstring& text) {
    std::lock_guard guard(m_lock);
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return false;
    text = it->second;
    return true;
}

bool ZtTextResource::Delete(const std::wstring& key) {
    std::lock_guard guard(m_lock);
    if (IsClosed()) return false;
    // The key "all" empties the whole store; it can never name a single entry.
    if (key == L"all") {
        m_entries.clear();
    } else {
        // Erasing a missing key still reports success.
        m_entries.erase(key);
    }
    return true;
}

namespace {

bool RenameEntry(IndexMap& map, const std::wstring& oldKey, const std::wstring& newKey) {
    auto it = map.find(oldKey);
    if (it == map.end() || map.count(newKey) != 0) return false;
    // Moving the node keeps the stored value without copying it. The check above means an existing
    // newKey entry is never overwritten.
    auto node = map.extract(it);
    node.key() = newKey;
    map.insert(std::move(node));
    return true;
}

}  // namespace

bool ZtTextResource::Rename(const std::wstring& oldKey, const std::wstring& newKey) {
    std::lock_guard guard(m_lock);
    if (IsClosed()) return false;
    return RenameEntry(m_entries, oldKey, newKey);
}

// ---- disc resource ----

ZtDiscResouce::ZtDiscResouce(std::wstring name, const std::wstring& folder)
    : ZtResource(std::move(name)), m_dataPath(WidePath(folder + Name() + L"Data.kvr")) {
    // An empty data file is created if none exists yet; opening with append never truncates one
    // that is already there.
    if (!IsRegularFile(m_dataPath)) std::ofstream create(m_dataPath, std::ios::binary | std::ios::app);
}

ZtDiscResouce::~ZtDiscResouce() {
    CloseReader();
}

bool ZtDiscResouce::SaveIndex(std::ostream& out) {
    std::lock_guard guard(m_lock);
    return WriteIndexMap(m_index, out);
}

bool ZtDiscResouce::LoadIndex(std::istream& in) {
    std::lock_guard guard(m_lock);
    bool damaged = false;
    const bool any = ReadIndexMap(in, m_index, damaged);
    SetDamaged(damaged);
    return any;
}

bool ZtDiscResouce::SyncData() {
    std::lock_guard guard(m_lock);
    // A missing data file counts as already synced.
    return !IsRegularFile(m_dataPath) || SyncPath(m_dataPath);
}

bool ZtDiscResouce::AppendText(const std::wstring& text, long long& offset, long long& length) {
    offset = 0;
    length = 0;
    // An empty text writes nothing and gets the entry "0#0", which GetText reads back as an empty
    // text.
    if (text.empty()) return true;
    const std::string bytes = kvr::WideToUtf16LE(text);
    std::ofstream out(m_dataPath, std::ios::binary | std::ios::app);
    if (!out) return false;
    out.seekp(0, std::ios::end);
    const std::streamoff end = out.tellp();
    // The index entry holds 32-bit numbers; a file beyond them cannot address the new text.
    if (end < 0 ||
        static_cast<unsigned long long>(end) + bytes.size() > static_cast<unsigned long long>(INT_MAX)) {
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
        out.close();
        std::error_code ec;
        // A failed write is cut back to the old end, so half-written bytes never stay in the file
        // where a later append would start after them.
        fs::resize_file(m_dataPath, static_cast<uintmax_t>(end), ec);
        return false;
    }
    offset = end;
    length = static_cast<long long>(bytes.size());
    return true;
}

void ZtDiscResouce::SetIndexEntry(const std::wstring& key, long long offset, long long length) {
    // For example, offset 120 and length 8 are stored as "120#8".
    m_index[key] = std::to_wstring(offset) + L"#" + std::to_wstring(length);
}

bool ZtDiscResouce::PutText(const std::wstring& key, const std::wstring& text) {
    std::lock_guard guard(m_lock);
    if (IsClosed()) return false;
    long long offset = 0;
    long long length = 0;
    if (!AppendText(text, offset, length)) return false;
    // The entry is replaced only after the bytes are on disk. A key that is written again leaves
    // its old bytes unreferenced in the data file.
    SetIndexEntry(key, offset, length);
    return true;
}

bool ZtDiscResouce::ParseIndexEntry(const std::wstring& entry, long long& offset, long long& length) {
    const size_t hash = entry.find(L'#');
    if (hash == std::wstring::npos) return false;
    const std::wstring_view view(entry);
    // LeadingNumber ignores trailing junk, so an entry like "12x#8" still parses as offset 12 and
    // length 8.
    offset = LeadingNumber(view.substr(0, hash));
    length = LeadingNumber(view.substr(hash + 1));
    return true;
}

bool ZtDiscResouce::ReadText(long long offset, long long length, std::wstring& text) {
    text.clear();
    if (length == 0) return true;
    if (offset < 0 || length < 0 || length > INT_MAX) return false;
    // The descriptor is opened lazily and reused across reads, and pread leaves no file position
    // to restore.
    if (m_readFd < 0) m_readFd = ::open(m_dataPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_readFd < 0) return false;
    // The entry's numbers come from the index file: memory grows only with bytes actually read.
    std::string bytes;
    size_t got = 0;
    const size_t wanted = static_cast<size_t>(length);
    while (got < wanted) {
        const size_t step = std::min<size_t>(wanted - got, 1 << 16);
        bytes.resize(got + step);
        const ssize_t n = ::pread(m_readFd, bytes.data() + got, step, static_cast<off_t>(offset + got));
        // A read interrupted by a signal is retried without counting any bytes.
        if (n < 0 && errno == EINTR) continue;
        // An entry that reaches beyond the end of the data file reads as not found.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    text = Utf16LEToWideUpToZero(bytes);
    return true;
}

void ZtDiscResouce::CloseReader() {
    if (m_readFd >= 0) ::close(m_readFd);
    m_readFd = -1;
}

bool ZtDiscResouce::GetText(const std::wstring& key, std::wstring& text) {
    std::lock_guard guard(m_lock);
    auto it = m_index.find(key);
    long long offset = 0;
    long long length = 0;
    if (it == m_index.end() || !ParseIndexEntry(it->second, offset, length)) return false;
    return ReadText(offset, length, text);
}

bool ZtDiscResouce::Delete(const std::wstring& key) {
    std::lock_guard guard(m_lock);
    if (IsClosed()) return false;
    if (key == L"all") {
        m_index.clear();
        // The reader is closed before the file is removed, so the next read reopens the file that
        // later appends create.
        CloseReader();
        std::error_code ec;
        fs::remove(m_dataPath, ec);
    } else {
        m_index.erase(key);
    }
    return true;
}

bool ZtDiscResouce::Rename(const std::wstring& oldKey, const std::wstring& newKey) {
    std::lock_guard guard(m_lock);
    if (IsClosed()) return false;
    return RenameEntry(m_index, oldKey, newKey);
}

// ---- file resource ----

ZtFileResource::ZtFileResource(std::wstring name, const std::wstring& folder, std::set<std::wstring> reserved)
    : ZtResource(std::move(name)), m_folder(WidePath(folder)), m_reserved(std::move(reserved)) {}

ZtFileResource::~ZtFileResource() = default;

bool ZtFileResource::FilePath(const std::wstring& key, fs::path& path) const {
    // The key is first turned into a file name, with ".jpg" becoming ".kvr" and separators
    // becoming '_'. Reserved names are refused, and ConfineName settles the final path inside
    // m_folder.
    const std::wstring name = MakeSafeFileName(KeyToFileName(key));
    if (m_reserved.count(name) != 0) return false;
    return ConfineName(m_folder, name, path);
}

bool ZtFileResource::PutData(const std::wstring& key, const unsigned char* bytes, size_t length) {
    std::lock_guard guard(m_lock);
    if (IsClosed()) return false;
    fs::path path;
    if (bytes == nullptr || !FilePath(key, path)) return false;
    // An empty block is never stored and reports false.
    if (length == 0) {
        if (IsRegularFile(path)) Delete(key);
        return false;
    }
    const auto scrambled = ScramblePicBytes(bytes, length);
    // Never in place: a torn picture would be served as fresh for ever.
    return ReplaceFileAtomically(path,
                                 std::string_view(reinterpret_cast<const char*>(scrambled.get()), length));
}

std::unique_ptr<unsigned char[]> ZtFileResource::GetData(const std::wstring& key, size_t& length) {
    std::lock_guard guard(m_lock);
    length = 0;
    fs::path path;
    // A missing file, or one of size 0, reads as not found with length 0.
    if (!FilePath(key, path) || !IsRegularFile(path)) return nullptr;
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size == 0) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto raw = std::make_unique<unsigned char[]>(size);
    if (!in.read(reinterpret_cast<char*>(raw.get()), static_cast<std::streamsize>(size))) return nullptr;
    length = static_cast<size_t>(size);
    // Scrambling is its own inverse, so running it again on the stored bytes gives back the
    // picture.
    return ScramblePicBytes(raw.get(), length);
}

bool ZtFileResource::DeleteAllFiles() {
    std::error_code ec;
    // The loop stops at the first iterator error. The method still reports true, because single
    // removal failures are ignored.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = PathToWide(it->path().filename());
        if (name.empty() || name[0] == L'.' || m_reserved.count(name) != 0) continue;
        // Only .kvr and .wmf regular files are removed; hidden and reserved names stay.
        if (!EndsWithNoCase(name, L".kvr") && !EndsWithNoCase(name, L".wmf")) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
    return true;
}

bool ZtFileResource::Delete(const std::wstring& key) {
    std::lock_guard guard(m_lock);
    if (IsClosed()) return false;
    if (key == L"all") return DeleteAllFiles();
    fs::path path;
    if (!FilePath(key, path)) return false;
    // A key that has no file counts as already deleted.
    if (!IsRegularFile(path)) return true;
    std::error_code ec;
    return fs::remove(path, ec);
}

bool ZtFileResource::Rename(const std::wstring& oldKey, const std::wstring& newKey) {
    std::lock_guard guard(m_lock);
    if (IsClosed()) return false;
    fs::path from;
    fs::path to;
    if (!FilePath(oldKey, from) || !FilePath(newKey, to) || !IsRegularFile(from)) return false;
    std::error_code ec;
    // An existing target, or an error while checking for one, refuses the rename, so no file is
    // ever replaced.
    if (fs::exists(to, ec) || ec) return false;
    fs::rename(from, to, ec);
    return !ec;
}

// ---- file names and scrambling ----

int FindLastDot(const std::wstring& text) {
    const size_t pos = text.rfind(L'.');
    // Returns -1 when the text has no dot.
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

std::wstring KeyToFileName(const std::wstring& key) {
    const int dot = FindLastDot(key);
    // The comparison is case-sensitive, and the text must be longer than ".jpg" alone. "a.b.jpg"
    // becomes "a.b.kvr", while "x.JPG" and ".jpg" stay unchanged.
    if (key.size() > 4 && dot >= 0 &&
        key.compare(static_cast<size_t>(dot), std::wstring::npos, L".jpg") == 0) {
        return key.substr(0, key.size() - 4) + L".kvr";
    }
    return key;
}

std::wstring MakeSafeFileName(const std::wstring& name) {
    std::wstring safe = name;
    for (wchar_t& c : safe) {
        // Only ':', '/' and '\\' are replaced; other characters pass through.
        if (c == L':' || c == L'/' || c == L'\\') c = L'_';
    }
    return safe;
}

std::unique_ptr<unsigned char[]> ScramblePicBytes(const unsigned char* bytes, size_t length) {
    auto out = std::make_unique<unsigned char[]>(length);
    // The bytes are reversed and each is XORed with kPicScrambleByte. For example, {1,2,3} becomes
    // {3^k,2^k,1^k}, and applying the function again gives {1,2,3}.
    for (size_t i = 0; i < length; ++i) out[i] = bytes[length - 1 - i] ^ kPicScrambleByte;
    return out;
}
