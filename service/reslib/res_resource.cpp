/*
 * Implements the base resource. The default entry operations refuse everything. It also keeps the
 * out-of-date list and its round trip through the registry, and the locked store that replaces a
 * marked key. The list is read in the constructor and written by SaveOutOfDate and the destructor.
 * FormatOutOfDateList and ParseOutOfDateList undo each other for distinct, non-empty keys without
 * commas. Every access to the list or the closed flag takes m_lock. The lock is recursive, so
 * StoreWith can call IsOutOfDate, Delete and ClearOutOfDate while holding it.
 */
#include "service/reslib/res_resource.h"

#include <algorithm>

#include "platform/settings/registry.h"

namespace {

const std::wstring kNoRecord = L"no record";

std::wstring RegistryValueName(const std::wstring& resourceName) {
    return L"kvrUpdate_" + resourceName;
}

}  // namespace

std::wstring FormatOutOfDateList(const std::vector<std::wstring>& keys) {
    if (keys.empty()) return kNoRecord;
    std::wstring text;
    for (const std::wstring& key : keys) {
        text += key;
        text += L',';
    }
    return text;
}

std::vector<std::wstring> ParseOutOfDateList(const std::wstring& text) {
    std::vector<std::wstring> keys;
    size_t start = 0;
    // For "a,,a,b," the pieces are "a", "", "a" and "b". The empty one and the second "a" are
    // dropped, giving {"a", "b"}.
    for (size_t comma = text.find(L','); comma != std::wstring::npos; comma = text.find(L',', start)) {
        std::wstring piece = text.substr(start, comma - start);
        if (!piece.empty() && std::find(keys.begin(), keys.end(), piece) == keys.end()) {
            keys.push_back(std::move(piece));
        }
        start = comma + 1;
    }
    return keys;
}

ZtResource::ZtResource(std::wstring name) : m_name(std::move(name)) {
    LoadOutOfDate();
}

ZtResource::~ZtResource() {
    // Writes nothing once Close has run, because SaveOutOfDate returns early for a closed
    // resource.
    SaveOutOfDate();
}

bool ZtResource::SyncData() {
    // A kind with no data file has nothing to flush, so SaveResource goes on to write the index.
    return true;
}

bool ZtResource::SaveIndex(std::ostream&) {
    // False makes SaveResource remove the index file instead of writing one.
    return false;
}
bool ZtResource::LoadIndex(std::istream&) {
    return false;
}
bool ZtResource::PutText(const std::wstring&, const std::wstring&) {
    return false;
}
bool ZtResource::GetText(const std::wstring&, std::wstring&) {
    return false;
}
bool ZtResource::PutData(const std::wstring&, const unsigned char*, size_t) {
    return false;
}
std::unique_ptr<unsigned char[]> ZtResource::GetData(const std::wstring&, size_t& length) {
    // Zeroed so a caller never pairs the null buffer with a stale size.
    length = 0;
    return nullptr;
}
bool ZtResource::Delete(const std::wstring&) {
    return false;
}
bool ZtResource::Rename(const std::wstring&, const std::wstring&) {
    return false;
}

// The test, the delete, the put and the clear run under one hold of the lock, so a reader on
// another thread never sees the key gone while its mark is still set.
template <typename Put>
bool ZtResource::StoreWith(const std::wstring& key, Put put) {
    std::lock_guard guard(m_lock);
    if (!IsOutOfDate(key)) return put();
    // The old entry goes first and its result is not checked. If the put then fails, the entry is
    // gone and the mark stays, so a later store takes this path again.
    Delete(key);
    if (!put()) return false;
    ClearOutOfDate(key);
    return true;
}

bool ZtResource::StoreText(const std::wstring& key, const std::wstring& text) {
    return StoreWith(key, [&] { return PutText(key, text); });
}

bool ZtResource::StoreData(const std::wstring& key, const unsigned char* bytes, size_t length) {
    return StoreWith(key, [&] { return PutData(key, bytes, length); });
}

bool ZtResource::IsOutOfDate(const std::wstring& key) {
    std::lock_guard guard(m_lock);
    // A linear scan; MarkOutOfDate keeps repeats out of the list.
    return std::find(m_outOfDate.begin(), m_outOfDate.end(), key) != m_outOfDate.end();
}

void ZtResource::ClearOutOfDate(const std::wstring& key) {
    std::lock_guard guard(m_lock);
    std::erase(m_outOfDate, key);
}

void ZtResource::MarkOutOfDate(const std::wstring& key) {
    std::lock_guard guard(m_lock);
    if (std::find(m_outOfDate.begin(), m_outOfDate.end(), key) == m_outOfDate.end())
        m_outOfDate.push_back(key);
}

std::vector<std::wstring> ZtResource::OutOfDateKeys() {
    std::lock_guard guard(m_lock);
    return m_outOfDate;
}

void ZtResource::SaveOutOfDate() {
    std::wstring text;
    {
        std::lock_guard guard(m_lock);
        if (m_closed) return;
        // Formatted under the lock, while the registry write happens after the lock is released.
        text = FormatOutOfDateList(m_outOfDate);
    }
    // The key exists once start-up wrote its defaults; a library used before that makes it.
    if (!WriteRegString(g_regKeyPath, text, RegistryValueName(m_name)) && CreateRegKey(g_regKeyPath)) {
        WriteRegString(g_regKeyPath, text, RegistryValueName(m_name));
    }
}

void ZtResource::LoadOutOfDate() {
    std::wstring text;
    // A failed read leaves the list as it was, which is empty in the constructor.
    if (!ReadRegString(g_regKeyPath, RegistryValueName(m_name), text)) return;
    std::lock_guard guard(m_lock);
    m_outOfDate = ParseOutOfDateList(text);
}

void ZtResource::Close() {
    std::lock_guard guard(m_lock);
    m_closed = true;
}

bool ZtResource::IsClosed() {
    std::lock_guard guard(m_lock);
    return m_closed;
}
