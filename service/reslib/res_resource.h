// One named resource of the resource library: the entry operations every kind implements, and
// the list of keys the update server marked out of date, kept in the registry value
// "kvrUpdate_" + name.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// Text of an out-of-date list: each key followed by ","; "no record" when the list is empty.
std::wstring FormatOutOfDateList(const std::vector<std::wstring>& keys);
// Keys in front of each ","; empty pieces and repeats are skipped, text after the last "," is
// ignored (so "no record" gives nothing).
std::vector<std::wstring> ParseOutOfDateList(const std::wstring& text);

class ZtResource {
  public:
    // Loads the out-of-date list from the registry.
    explicit ZtResource(std::wstring name);
    // Saves the out-of-date list to the registry.
    virtual ~ZtResource();
    ZtResource(const ZtResource&) = delete;
    ZtResource& operator=(const ZtResource&) = delete;

    // The kinds override what they support; everything else reports false or null. A closed resource
    // refuses every change.
    virtual bool SaveIndex(std::ostream& out);
    // Puts the data the index points into on the disk; the library calls it before writing the index.
    virtual bool SyncData();
    virtual bool LoadIndex(std::istream& in);
    virtual bool PutText(const std::wstring& key, const std::wstring& text);
    virtual bool GetText(const std::wstring& key, std::wstring& text);
    virtual bool PutData(const std::wstring& key, const unsigned char* bytes, size_t length);
    // A new buffer the caller owns, or null.
    virtual std::unique_ptr<unsigned char[]> GetData(const std::wstring& key, size_t& length);
    // The key "all" deletes every entry.
    virtual bool Delete(const std::wstring& key);
    virtual bool Rename(const std::wstring& oldKey, const std::wstring& newKey);

    // Put that replaces a key marked out of date and clears its mark once the new value is in.
    bool StoreText(const std::wstring& key, const std::wstring& text);
    bool StoreData(const std::wstring& key, const unsigned char* bytes, size_t length);

    bool IsOutOfDate(const std::wstring& key);
    void ClearOutOfDate(const std::wstring& key);
    // Appends the key unless it is listed already.
    void MarkOutOfDate(const std::wstring& key);
    std::vector<std::wstring> OutOfDateKeys();
    // Refused once closed.
    void SaveOutOfDate();
    void LoadOutOfDate();

    // From now on every put, delete, rename and save of the out-of-date list is refused and writes
    // nothing; reads go on. Call it with the lock held to keep a change from slipping in after a
    // last save.
    void Close();
    bool IsClosed();

    const std::wstring& Name() const { return m_name; }
    // Set when the last LoadIndex stopped at an implausible field; the entries before it are kept.
    bool IsDamaged() const { return m_damaged; }

    // Held by every entry operation for its whole run; recursive so that one may call another.
    std::recursive_mutex& Lock() { return m_lock; }

  protected:
    void SetDamaged(bool damaged) { m_damaged = damaged; }
    std::recursive_mutex m_lock;

  private:
    template <typename Put>
    bool StoreWith(const std::wstring& key, Put put);

    const std::wstring m_name;
    std::vector<std::wstring> m_outOfDate;
    bool m_damaged = false;
    bool m_closed = false;  // under m_lock
};
