// The three kinds of resource of the resource library: texts kept in memory with one index file,
// texts appended to a data file behind an in-memory index, and pictures kept as scrambled files
// of their own. Every entry operation holds the resource's lock for its whole run.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "service/reslib/res_index.h"
#include "service/reslib/res_resource.h"

// Kind numbers of the library's registration table.
enum ResourceKind { kFileResource = 1, kTextResource = 2, kDiscResource = 3 };

// Keys and values in memory, written whole as the index file.
class ZtTextResource : public ZtResource {
  public:
    explicit ZtTextResource(std::wstring name);
    ~ZtTextResource() override;

    bool SaveIndex(std::ostream& out) override;
    bool LoadIndex(std::istream& in) override;
    bool PutText(const std::wstring& key, const std::wstring& text) override;
    bool GetText(const std::wstring& key, std::wstring& text) override;
    bool Delete(const std::wstring& key) override;
    bool Rename(const std::wstring& oldKey, const std::wstring& newKey) override;

  private:
    IndexMap m_entries;
};

// Texts appended to name + "Data.kvr"; the index maps each key to "<offset>#<length>" in bytes.
class ZtDiscResouce : public ZtResource {
  public:
    // Creates an empty data file when there is none.
    ZtDiscResouce(std::wstring name, const std::wstring& folder);
    ~ZtDiscResouce() override;

    bool SaveIndex(std::ostream& out) override;
    bool LoadIndex(std::istream& in) override;
    // False, with nothing recorded, when the text could not be appended whole.
    bool PutText(const std::wstring& key, const std::wstring& text) override;
    bool GetText(const std::wstring& key, std::wstring& text) override;
    bool Delete(const std::wstring& key) override;
    bool Rename(const std::wstring& oldKey, const std::wstring& newKey) override;
    bool SyncData() override;

    const std::filesystem::path& DataPath() const { return m_dataPath; }

    // Offset and length of an index entry (leading decimal digits either side of the first "#");
    // false for an entry without "#".
    static bool ParseIndexEntry(const std::wstring& entry, long long& offset, long long& length);

  private:
    bool AppendText(const std::wstring& text, long long& offset, long long& length);
    void SetIndexEntry(const std::wstring& key, long long offset, long long length);
    bool ReadText(long long offset, long long length, std::wstring& text);
    void CloseReader();

    std::filesystem::path m_dataPath;
    IndexMap m_index;
    // Kept open between lookups (texts are only appended, so it stays valid) until the data file
    // is deleted.
    int m_readFd = -1;
};

// One file per key in the library folder, named by KeyToFileName and MakeSafeFileName, holding
// the bytes scrambled by ScramblePicBytes. Keys whose file name would be one of `reserved` (the
// library's own index and data files) or would leave the folder are refused.
class ZtFileResource : public ZtResource {
  public:
    ZtFileResource(std::wstring name, const std::wstring& folder, std::set<std::wstring> reserved = {});
    ~ZtFileResource() override;

    bool PutData(const std::wstring& key, const unsigned char* bytes, size_t length) override;
    std::unique_ptr<unsigned char[]> GetData(const std::wstring& key, size_t& length) override;
    // "all" deletes the folder's "*.kvr" and "*.wmf" files other than the reserved ones.
    bool Delete(const std::wstring& key) override;
    // Fails, keeping both files, when the new key's file exists.
    bool Rename(const std::wstring& oldKey, const std::wstring& newKey) override;

    // The file of a key, or false when the key is refused.
    bool FilePath(const std::wstring& key, std::filesystem::path& path) const;

  private:
    bool DeleteAllFiles();

    std::filesystem::path m_folder;
    std::set<std::wstring> m_reserved;
};

// Position of the last "." or -1.
int FindLastDot(const std::wstring& text);
// A key longer than 4 characters ending in ".jpg" (exact case) ends in ".kvr" instead.
std::wstring KeyToFileName(const std::wstring& key);
// ':', '/' and '\' become '_'.
std::wstring MakeSafeFileName(const std::wstring& name);
// Byte i of the result is byte length - 1 - i of the input XOR kPicScrambleByte; its own inverse.
inline constexpr unsigned char kPicScrambleByte = 0x5A;
std::unique_ptr<unsigned char[]> ScramblePicBytes(const unsigned char* bytes, size_t length);
