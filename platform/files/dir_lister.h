// Lists the files and sub-folders of one folder whose names match a wildcard pattern as Windows
// matches them, optionally descending into sub-folders, each folder's names in order without
// regard to case. Hidden entries (names starting with ".") are left out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DirFileEntry {
    uint64_t size = 0;
    int64_t lastAccessTime = 0;  // seconds since the epoch
    std::wstring fullPath;
};

// '*' and '?' as Windows wildcards, without regard to case: "*.*" matches every name, "*.txt"
// matches "A.TXT".
bool MatchesWildcard(const std::wstring& pattern, const std::wstring& name);

class CDirLister {
  public:
    CDirLister() = default;
    CDirLister(const std::wstring& folder, const std::wstring& pattern);
    virtual ~CDirLister() = default;

    void List(const std::wstring& folder, const std::wstring& pattern);
    void Scan(const std::wstring& folder, const std::wstring& pattern);
    bool GetFirstFile(std::wstring& out) const;
    bool GetFirstSubDir(std::wstring& out) const;

    int recursive = 0;
    int useSecondList = 0;
    std::vector<std::wstring> files;
    std::vector<std::wstring> secondList;
    std::vector<std::wstring> subDirs;
    std::wstring root;
    // Keyed by the path relative to the root folder.
    std::map<std::wstring, DirFileEntry> fileTable;
};
