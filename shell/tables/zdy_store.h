// The store of the user's own character tables: one file per table in a folder per user and type
// beside the program, an index of them in memory, and the store's own service proxy. The ZDY_
// functions work on the installed store (g_zdyStore); without one they change nothing and fail.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/sheet_categories.h"
class ServiceProxy;
class SoapPool;
class ZtResLib;

inline constexpr wchar_t kZdyLocalPrefix[] = L"local_";
inline constexpr wchar_t kZdyField[] = L"#\t#";

// Results of a save besides 1 (written) and 0 (not written): the service knows the table but its
// file could not be written, a duplicate local title, and a title, id or type that cannot name a
// file (nothing is written then).
inline constexpr int kZdyNotWritten = -1;
inline constexpr int kZdyDuplicateTitle = -2;
inline constexpr int kZdyRefusedName = -3;

class ZdyStore {
  public:
    // Writes a table file's bytes in place of the old ones; false leaves the old file whole.
    using FileWriter = std::function<bool(const std::filesystem::path& path, std::string_view bytes)>;

    // On the program's pool and resource library.
    ZdyStore();
    ZdyStore(SoapPool& pool, ZtResLib& lib);
    ~ZdyStore();
    ZdyStore(const ZdyStore&) = delete;
    ZdyStore& operator=(const ZdyStore&) = delete;

    ServiceProxy* Proxy() const { return proxy_.get(); }
    ZtResLib& Library() const { return lib_; }

    // The program folder + user name; empty until a login prepared it.
    std::filesystem::path userFolder;
    // The type whose list was read last (ZDY_GetLocalList); empty until then.
    std::wstring currentType;
    // Type -> its list: per table id "#\t#" title "#\t#" type "\n".
    std::map<std::wstring, std::wstring> lists;
    // Table id -> its content text.
    std::map<std::wstring, std::wstring> contents;
    // Atomic replacement by default; tests fail it to stand for a crash before the rename.
    FileWriter writeFile;

  private:
    std::unique_ptr<ServiceProxy> proxy_;
    ZtResLib& lib_;
};

// The installed store; null before the first login of the program and in tests without one.
extern ZdyStore* g_zdyStore;

// Installs a store for a scope (tests), restoring the previous one afterwards.
class ZdyStoreScope {
  public:
    explicit ZdyStoreScope(ZdyStore& store);
    ~ZdyStoreScope();
    ZdyStoreScope(const ZdyStoreScope&) = delete;
    ZdyStoreScope& operator=(const ZdyStoreScope&) = delete;

  private:
    ZdyStore* previous_;
};

// The one test of a title, id, type or user name that becomes a file or folder name: not empty,
// no separator, no "..", no control character, no leading dot. True and `out` = folder/name.
bool ZDY_ConfineName(const std::filesystem::path& folder, const std::wstring& name,
                     std::filesystem::path& out);
bool ZDY_IsValidName(const std::wstring& name);
// Whether a user name is one of the names the program gives to its own folder's entries (TMP,
// KVRResLib, lib, data, ...), in any letter case: such a user's folder is kept apart.
bool ZDY_IsProgramFolderName(const std::wstring& name);
// The folder apart in the program folder for users named like one of its entries. No user folder
// has this name: a user name with a leading dot names no folder.
inline constexpr wchar_t kZdyApartUsersFolder[] = L".users";
// The user's folder of tables: program folder + user name, or program folder + the folder apart +
// user name for a name of the program's own entries; false when the name cannot name a folder.
bool ZDY_UserFolder(const std::filesystem::path& programFolder, const std::wstring& user,
                    std::filesystem::path& out);
inline constexpr wchar_t kZdyDamagedFileText[] = L"生字表文件已损坏，无法读取：";
inline constexpr wchar_t kZdyRefusedNameText[] =
    L"生字表的标题不能含有“/”、“\\”或控制字符，也不能以“.”开头，请修改后再保存！";

// Id lists as the service and the retry log hold them: each id in single quotes, separated by
// commas. A quote inside an id is doubled, so no id can end the list early or add another one.
std::wstring ZDY_JoinIds(const std::vector<std::wstring>& ids);
std::vector<std::wstring> ZDY_SplitIds(const std::wstring& text);

// The login steps: user folder, retry log, one-time copy from the service, folder index. Installs
// the program's store first when none is installed.
void ZDY_OnLogin();
bool ZDY_PrepareUserFolder();
void ZDY_MigrateWebTables();
// Writes and indexes the listed tables that the index lacks (those whose deletion the service has
// not yet confirmed excepted); a table whose file cannot be written is indexed all the same.
void ZDY_StoreWebTables(const std::wstring& list);
void ZDY_IndexFolder();
void ZDY_IndexTypeFolder(const std::wstring& type);
// False, with an empty title and content, for a damaged file: too large to be a table, not UTF-16LE
// with its mark, a surrogate unpaired, or a title that is blank or holds a control character. A file
// that cannot be opened reads as an empty table.
bool ZDY_ReadTableFile(const std::filesystem::path& path, std::wstring& content, std::wstring& title);
// 1 and the type's list without its last "\n"; 0 when the index has none.
int ZDY_GetLocalList(const std::wstring& type, std::wstring& list);
// 1 and the table's characters with one annotation (pinyin) each; 0, empty, when not indexed.
int ZDY_GetLocalContent(const std::wstring& id, std::wstring& text, std::vector<std::wstring>& annotations);
// ZDY_GetLocalContent, else the service's copy through the store's proxy (a table listed from the
// service for want of a user folder, a damaged file); the page loader reads tables through it.
int ZDY_GetTableContent(const std::wstring& id, std::wstring& text, std::vector<std::wstring>& annotations);
void ZDY_IndexAdd(const std::wstring& content, const std::wstring& type, const std::wstring& id,
                  const std::wstring& entry);
// Removes the table from the index of the current type (the dialogs' type when none is current).
bool ZDY_IndexRemove(const std::wstring& id);
// 1 and the table file's path and id; kZdyDuplicateTitle, kZdyRefusedName.
int ZDY_CheckLocalTitle(const std::wstring& type, const std::wstring& title, const std::wstring& reply,
                        std::filesystem::path& path, std::wstring& id);
int ZDY_SaveResourceToLocal(const std::wstring& title, const std::wstring& content, const std::wstring& type,
                            std::wstring& reply, bool log);
int ZDY_SaveResourceToWeb(const std::wstring& title, const std::wstring& content, const std::wstring& type,
                          std::wstring& reply, bool log);
// Appends the SAVE_WEB record of a service save that failed (0) or whose answer was lost (-14).
void ZDY_LogFailedWebSave(const std::wstring& title, const std::wstring& content, const std::wstring& type,
                          int result);
// The number of table files deleted; serviceIds gets the ids the service knows.
int ZDY_DeleteLocalResources(const std::vector<std::wstring>& ids, std::vector<std::wstring>& serviceIds,
                             bool log);
int ZDY_DeleteWebResources(const std::vector<std::wstring>& serviceIds, bool log);
int ZDY_DeleteResources(const std::vector<std::wstring>& ids);

// The retry log of failed operations (OperateFailLog.txt in the user folder).
inline constexpr wchar_t kZdyFailLogName[] = L"OperateFailLog.txt";
// Appends one record (the kind and its fields) to the log.
bool ZDY_AppendFailRecord(const std::vector<std::wstring>& fields);
// Tries every record once more, in order, and keeps those not yet done.
void ZDY_ReplayFailLog();
// The records of the log, each split into its fields.
std::vector<std::vector<std::wstring>> ZDY_ReadFailLog();
// The mark in the reply field of a SAVE_WEB record whose save may have reached the service.
inline constexpr wchar_t kZdyOutcomeUnknownMark[] = L"?";
