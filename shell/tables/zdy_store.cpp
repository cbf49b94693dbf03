#include "shell/tables/zdy_store.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <system_error>

#include "platform/files/app_dir.h"
#include "platform/files/atomic_file.h"
#include "platform/files/confined_path.h"
#include "platform/files/mapped_text_file.h"
#include "platform/log/zt_log.h"
#include "platform/os/single_instance.h"
#include "platform/settings/registry.h"
#include "platform/text/string_helpers.h"
#include "platform/text/text_codec.h"
#include "platform/ui/prompt_provider.h"
#include "service/calls/call_trace.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/remote/remote_tables.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_cache.h"
#include "shell/app/self_replace.h"

namespace fs = std::filesystem;

ZdyStore* g_zdyStore = nullptr;

ZdyStore::ZdyStore() : ZdyStore(GlobalSoapPool(), GlobalResLib()) {}

ZdyStore::ZdyStore(SoapPool& pool, ZtResLib& lib)
    : writeFile(ReplaceFileAtomically), proxy_(std::make_unique<ServiceProxy>(pool)), lib_(lib) {}

ZdyStore::~ZdyStore() {
    if (proxy_ && !proxy_->keepContext) proxy_->ReleaseContext();
}

ZdyStoreScope::ZdyStoreScope(ZdyStore& store) : previous_(g_zdyStore) {
    g_zdyStore = &store;
}

ZdyStoreScope::~ZdyStoreScope() {
    g_zdyStore = previous_;
}

namespace {

const std::wstring kField = kZdyField;

std::wstring TrimmedEnd(std::wstring text) {
    while (!text.empty() && std::iswspace(text.back())) text.pop_back();
    return text;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The reply's id: the text up to its first "#\t#".
std::wstring ReplyId(const std::wstring& reply) {
    return reply.substr(0, reply.find(kField));
}

std::vector<std::wstring> SplitAtField(const std::wstring& text) {
    std::vector<std::wstring> out;
    for (size_t start = 0;;) {
        const size_t end = text.find(kField, start);
        out.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return out;
        start = end + kField.size();
    }
}

std::string TableFileBytes(const std::wstring& title, const std::wstring& content) {
    return "\xFF\xFE" + kvr::WideToUtf16LE(title + L"\r\n" + content + L"\r\n");
}

bool TypeFolder(const std::wstring& type, fs::path& out) {
    return g_zdyStore != nullptr && !g_zdyStore->userFolder.empty() &&
           ZDY_ConfineName(g_zdyStore->userFolder, type, out);
}

// A folder of its own, not a link that would lead the store's writes and deletions elsewhere.
bool IsRealFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

// The file of a table id within a type folder; false when the id cannot name a file.
bool TableFile(const fs::path& typeFolder, const std::wstring& id, fs::path& out) {
    fs::path checked;
    if (!ZDY_ConfineName(typeFolder, id, checked)) return false;
    out = typeFolder / WidePath(id + L".txt");
    return true;
}

bool IsPlainFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// The folder's table files (regular "*.txt" files, hidden ones left out), by their names in
// ascending order of UTF-16 code units.
std::vector<std::wstring> TableFileNames(const fs::path& folder) {
    std::vector<std::wstring> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = PathToWide(it->path().filename());
        if (name.empty() || name[0] == L'.' || name.size() <= 4 ||
            name.compare(name.size() - 4, 4, L".txt") != 0)
            continue;
        if (IsPlainFile(it->path())) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return kvr::WideToUtf16(a) < kvr::WideToUtf16(b);
    });
    return names;
}

// Where the id's entry starts in a list, npos when the list has none.
size_t EntryOf(const std::wstring& list, const std::wstring& id) {
    const std::wstring key = id + kField;
    for (size_t start = 0; start < list.size();) {
        if (list.compare(start, key.size(), key) == 0) return start;
        const size_t next = list.find(L'\n', start);
        if (next == std::wstring::npos) break;
        start = next + 1;
    }
    return std::wstring::npos;
}

bool ListHasId(const std::wstring& list, const std::wstring& id) {
    return EntryOf(list, id) != std::wstring::npos;
}

// The length of the entry at `start` with its "\n" (to the end of the list when none follows).
size_t EntryLength(const std::wstring& list, size_t start) {
    const size_t next = list.find(L'\n', start);
    return next == std::wstring::npos ? std::wstring::npos : next + 1 - start;
}

// A table file beyond this is no table of the user's (a real one holds at most a few kilobytes):
// it is damaged, and reading it whole would only fill the memory.
constexpr std::uintmax_t kMaxTableFileBytes = 1u << 20;

// Whether text read from a table file is whole: the reader hands on a surrogate it could not pair.
bool IsWholeText(const std::wstring& text) {
    return std::none_of(text.begin(), text.end(), kvr::IsSurrogate);
}

// A title as the store writes one: not blank, no control character (the dialogs refuse those, and the
// lists and captions show the title). A content may hold anything the content edit takes.
bool IsTableTitle(const std::wstring& title) {
    return !TrimmedEnd(title).empty() && IsWholeText(title) &&
           std::none_of(title.begin(), title.end(), IsControlChar);
}

// Names the program itself gives to entries of its folder (besides the update folder and the
// instance lock file): a user folder of that name would share the program's files (TMP is emptied
// at every login).
constexpr const wchar_t* kProgramFolderNames[] = {L"TMP", L"KVRResLib", L"lib", L"data", L"update-server"};

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

// The ids of deletions the service has not confirmed yet: their tables are gone here.
std::vector<std::wstring> PendingServiceDeletions() {
    std::vector<std::wstring> ids;
    for (const auto& record : ZDY_ReadFailLog()) {
        if (record.size() != 2 || record[0] != L"DELETE_WEB") continue;
        for (const std::wstring& id : ZDY_SplitIds(record[1])) ids.push_back(id);
    }
    return ids;
}

void InstallProgramStore() {
    // Made at the first login, after the pool it takes its contexts from, so it is destroyed first.
    static std::unique_ptr<ZdyStore> store;
    if (!store) store = std::make_unique<ZdyStore>();
    g_zdyStore = store.get();
}

}  // namespace

bool ZDY_ConfineName(const fs::path& folder, const std::wstring& name, fs::path& out) {
    if (name.empty() || name[0] == L'.') return false;
    return ConfineName(folder, name, out);
}

bool ZDY_IsProgramFolderName(const std::wstring& name) {
    for (const wchar_t* reserved : kProgramFolderNames)
        if (SameIgnoringCase(name, reserved)) return true;
    return SameIgnoringCase(name, kvr::Utf8ToWide(kUpdateFolderName)) ||
           SameIgnoringCase(name, kvr::Utf8ToWide(InstanceLockFileName(kInstanceMutexName)));
}

bool ZDY_IsValidName(const std::wstring& name) {
    fs::path unused;
    return ZDY_ConfineName(fs::path("/"), name, unused);
}

std::wstring ZDY_JoinIds(const std::vector<std::wstring>& ids) {
    std::wstring out;
    for (const std::wstring& id : ids) {
        if (!out.empty()) out += L',';
        out += L'\'';
        for (const wchar_t c : id) {
            if (c == L'\'') out += L'\'';
            out += c;
        }
        out += L'\'';
    }
    return out;
}

std::vector<std::wstring> ZDY_SplitIds(const std::wstring& text) {
    std::vector<std::wstring> ids;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != L'\'') {
            ++i;
            continue;
        }
        std::wstring id;
        ++i;
        for (; i < text.size(); ++i) {
            if (text[i] == L'\'') {
                if (i + 1 < text.size() && text[i + 1] == L'\'') {
                    id += L'\'';
                    ++i;
                    continue;
                }
                break;
            }
            id += text[i];
        }
        ++i;
        if (!id.empty()) ids.push_back(id);
    }
    return ids;
}

void ZDY_OnLogin() {
    if (g_zdyStore == nullptr) InstallProgramStore();
    ZdyStore& store = *g_zdyStore;
    store.lists.clear();
    store.contents.clear();
    store.currentType.clear();
    store.userFolder.clear();
    if (!ZDY_PrepareUserFolder()) return;
    ZDY_ReplayFailLog();
    std::error_code ec;
    if (!fs::is_empty(store.userFolder, ec) && !ec) ZDY_IndexFolder();
    // After the index, so the service's copy fills in exactly the tables the folder lacks.
    ZDY_MigrateWebTables();
}

bool ZDY_UserFolder(const fs::path& programFolder, const std::wstring& user, fs::path& out) {
    fs::path parent = programFolder;
    if (ZDY_IsProgramFolderName(user) && !ConfineName(programFolder, kZdyApartUsersFolder, parent))
        return false;
    return ZDY_ConfineName(parent, user, out);
}

bool ZDY_PrepareUserFolder() {
    if (g_zdyStore == nullptr) return false;
    const std::wstring user = g_userName.Get();
    std::wstring appDir;
    fs::path folder;
    if (user.empty() || !GetAppDir(appDir) || !ZDY_UserFolder(WidePath(appDir), user, folder)) return false;
    std::error_code ec;
    if (ZDY_IsProgramFolderName(user)) {
        fs::create_directory(folder.parent_path(), ec);
        if (!IsRealFolder(folder.parent_path())) return false;
    }
    fs::create_directory(folder, ec);
    if (!IsRealFolder(folder)) return false;
    g_zdyStore->userFolder = folder;
    return true;
}

void ZDY_MigrateWebTables() {
    if (g_zdyStore == nullptr) return;
    const std::wstring valueName = L"zdy_" + g_userName.Get();
    CreateRegKey(g_regKeyPath);
    std::wstring copied;
    if (!ReadRegString(g_regKeyPath, valueName, copied)) {
        copied = L"0";
        WriteRegString(g_regKeyPath, copied, valueName);
    }
    if (g_zdyStore->Proxy() == nullptr) return;
    // Asked at every login: a table whose file could not be written (a full disk, a folder that
    // could not be written) is still on the service and must come back.
    std::wstring list;
    if (Remote_GetZDYResources(kCategoryCustomTable, g_zdyStore->Proxy(), list) != 1) return;
    ZDY_StoreWebTables(list);
    if (copied == L"0") WriteRegString(g_regKeyPath, L"1", valueName);
}

void ZDY_StoreWebTables(const std::wstring& list) {
    if (g_zdyStore == nullptr) return;
    ZdyStore& store = *g_zdyStore;
    const std::vector<std::wstring> deleted = PendingServiceDeletions();
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L'\n', start);
        if (end == std::wstring::npos) end = list.size();
        const std::wstring line = list.substr(start, end - start);
        start = end + 1;
        const std::vector<std::wstring> fields = SplitAtField(line);
        if (line.empty() || fields.size() != 3) continue;
        const std::wstring& id = fields[0];
        const std::wstring& title = fields[1];
        const std::wstring& type = fields[2];
        fs::path folder, file;
        if (!TypeFolder(type, folder) || !TableFile(folder, id, file)) continue;
        const auto indexed = store.lists.find(type);
        const size_t entry = indexed == store.lists.end() ? std::wstring::npos : EntryOf(indexed->second, id);
        // A damaged file is listed under its file name without content: the service has its title.
        const bool damaged = entry != std::wstring::npos && store.contents.count(id) == 0;
        if ((entry != std::wstring::npos && !damaged) ||
            std::find(deleted.begin(), deleted.end(), id) != deleted.end())
            continue;
        std::wstring content;
        std::vector<std::wstring> unused;
        if (store.Proxy() == nullptr ||
            Remote_GetZDYContent(id, store.Proxy(), content, unused, false) != 1) {
            if (damaged) continue;
            content.clear();
        }
        if (damaged) indexed->second.replace(entry, EntryLength(indexed->second, entry), line + L"\n");
        // A file that is there but unreadable or not indexed is left as it is. Whether written or
        // not, the table is listed: it is on the service.
        std::error_code ec;
        fs::create_directory(folder, ec);
        if (IsRealFolder(folder) && !fs::exists(fs::symlink_status(file, ec)))
            store.writeFile(file, TableFileBytes(title, content));
        ZDY_IndexAdd(content, type, id, line + L"\n");
    }
}

void ZDY_IndexFolder() {
    if (g_zdyStore == nullptr || g_zdyStore->userFolder.empty()) return;
    std::vector<std::wstring> types;
    std::error_code ec;
    for (fs::directory_iterator it(g_zdyStore->userFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = PathToWide(it->path().filename());
        if (!name.empty() && name[0] != L'.' && IsRealFolder(it->path())) types.push_back(name);
    }
    std::sort(types.begin(), types.end());
    for (const std::wstring& type : types) ZDY_IndexTypeFolder(type);
}

void ZDY_IndexTypeFolder(const std::wstring& type) {
    fs::path folder;
    if (!TypeFolder(type, folder)) return;
    ZdyStore& store = *g_zdyStore;
    // Tables indexed earlier in this login (the replay, the copy from the service) stay; the
    // folder adds the others, so no table is listed twice.
    std::wstring list = store.lists[type];
    std::wstring damaged;
    for (const std::wstring& name : TableFileNames(folder)) {
        const std::wstring id = name.substr(0, name.size() - 4);
        fs::path checked;
        if (!ZDY_ConfineName(folder, id, checked) || ListHasId(list, id)) continue;
        std::wstring content, title;
        // A damaged table is listed all the same, with no content, so that it can be deleted.
        const bool readable = ZDY_ReadTableFile(folder / WidePath(name), content, title);
        if (!readable) damaged += (damaged.empty() ? L"" : L"、") + name;
        list += id + kField + (title.empty() ? name : title) + kField + type + L"\n";
        if (readable) store.contents.emplace(id, content);
    }
    store.lists[type] = list;
    if (!damaged.empty()) KvrMessageBox(kZdyDamagedFileText + damaged, kProgramName);
}

bool ZDY_ReadTableFile(const fs::path& path, std::wstring& content, std::wstring& title) {
    content.clear();
    title.clear();
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxTableFileBytes) {
        g_log.WriteLine(L"A table file is too large to be one, and is not read: " + PathToWide(path));
        return false;
    }
    MappedTextFile file;
    if (!file.Open(MappedTextFile::kRead, PathToWide(path), MappedTextFile::kDetect)) return true;
    // The store writes UTF-16LE with its mark: whole code units, surrogates in pairs, a title.
    bool text = file.encoding() == MappedTextFile::kUtf16LE && !ec && size % 2 == 0;
    std::wstring line;
    if (text && file.ReadLine(line)) title = line;
    while (text && file.ReadLine(line)) {
        content += line;
        text = IsWholeText(line);
    }
    file.Close();
    if (text && IsTableTitle(title)) return true;
    content.clear();
    title.clear();
    g_log.WriteLine(L"A table file holds no table's text, and is not read: " + PathToWide(path));
    return false;
}

int ZDY_GetLocalList(const std::wstring& type, std::wstring& list) {
    if (g_zdyStore == nullptr) return 0;
    const auto found = g_zdyStore->lists.find(type);
    if (found == g_zdyStore->lists.end()) return 0;
    list = TrimmedEnd(found->second);
    g_zdyStore->currentType = type;
    return 1;
}

int ZDY_GetLocalContent(const std::wstring& id, std::wstring& text, std::vector<std::wstring>& annotations) {
    CallTrace trace(L"ZDY_GetLocalContent");
    trace.AddParam(L"id", id);
    int result = 0;
    text.clear();
    if (g_zdyStore != nullptr) {
        const auto found = g_zdyStore->contents.find(id);
        if (found != g_zdyStore->contents.end()) {
            text = found->second;
            result = 1;
        }
    }
    const std::wstring content = text;
    SplitAnnotatedChars(content, text, annotations);
    return result;
}

int ZDY_GetTableContent(const std::wstring& id, std::wstring& text, std::vector<std::wstring>& annotations) {
    if (ZDY_GetLocalContent(id, text, annotations) == 1) return 1;
    // The service does not know a local table.
    if (g_zdyStore == nullptr || g_zdyStore->Proxy() == nullptr || StartsWith(id, kZdyLocalPrefix)) return 0;
    return Remote_GetZDYContent(id, g_zdyStore->Proxy(), text, annotations, true);
}

void ZDY_IndexAdd(const std::wstring& content, const std::wstring& type, const std::wstring& id,
                  const std::wstring& entry) {
    if (g_zdyStore == nullptr) return;
    g_zdyStore->contents.emplace(id, content);
    std::wstring& list = g_zdyStore->lists[type];
    if (!ListHasId(list, id)) list += entry;
}

bool ZDY_IndexRemove(const std::wstring& id) {
    if (g_zdyStore == nullptr) return false;
    const std::wstring type =
        g_zdyStore->currentType.empty() ? kCategoryCustomTable : g_zdyStore->currentType;
    const auto found = g_zdyStore->lists.find(type);
    if (found == g_zdyStore->lists.end()) return false;
    std::wstring& list = found->second;
    const size_t start = EntryOf(list, id);
    if (start == std::wstring::npos) return false;
    list.erase(start, EntryLength(list, start));
    g_zdyStore->contents.erase(id);
    return true;
}

int ZDY_CheckLocalTitle(const std::wstring& type, const std::wstring& title, const std::wstring& reply,
                        fs::path& path, std::wstring& id) {
    id = reply.empty() ? kZdyLocalPrefix + title : ReplyId(reply);
    if (!ZDY_IsValidName(type) || !ZDY_IsValidName(id) || (reply.empty() && !ZDY_IsValidName(title)))
        return kZdyRefusedName;
    path.clear();
    fs::path folder;
    // Without a user folder there is no file to name; the save reports it as not written.
    if (!TypeFolder(type, folder)) return 1;
    TableFile(folder, id, path);
    std::error_code ec;
    return reply.empty() && fs::exists(fs::symlink_status(path, ec)) ? kZdyDuplicateTitle : 1;
}

int ZDY_SaveResourceToLocal(const std::wstring& title, const std::wstring& content, const std::wstring& type,
                            std::wstring& reply, bool log) {
    CallTrace trace(L"ZDY_SaveResourceToLocal");
    trace.AddParam(L"title", title);
    trace.AddParam(L"content", content);
    trace.AddParam(L"type", type);
    if (g_zdyStore == nullptr) return 0;
    fs::path path;
    std::wstring id;
    const int check = ZDY_CheckLocalTitle(type, title, reply, path, id);
    if (check != 1) return check;
    std::error_code ec;
    if (!path.empty()) fs::create_directory(path.parent_path(), ec);
    if (!path.empty() && !IsRealFolder(path.parent_path())) path.clear();
    std::wstring annotated;
    GetPinyinAnnotated(g_zdyStore->Library(), annotated, content);
    const std::wstring contentLine = L"\n" + annotated;
    int result = 1;
    if (!path.empty() && g_zdyStore->writeFile(path, TableFileBytes(title, contentLine))) {
        if (reply.empty()) reply = id + kField + title;
    } else if (reply.empty()) {
        return 0;
    } else {
        const size_t split = reply.find(kField);
        const std::wstring replyTitle =
            split == std::wstring::npos ? std::wstring() : reply.substr(split + 3);
        if (log) ZDY_AppendFailRecord({L"SAVE_LOCAL", title, content, type, id, replyTitle});
        result = kZdyNotWritten;
    }
    ZDY_IndexAdd(contentLine, type, id, reply + kField + type + L"\n");
    return result;
}

int ZDY_SaveResourceToWeb(const std::wstring& title, const std::wstring& content, const std::wstring& type,
                          std::wstring& reply, bool log) {
    if (g_zdyStore == nullptr || g_zdyStore->Proxy() == nullptr) return 0;
    const int result = Remote_SaveZiDingYiRes(g_zdyStore->Proxy(), title, content, type, reply);
    if (log) ZDY_LogFailedWebSave(title, content, type, result);
    return result;
}

void ZDY_LogFailedWebSave(const std::wstring& title, const std::wstring& content, const std::wstring& type,
                          int result) {
    // A save whose answer was lost may have made the table: its record says so, and the replay
    // looks for it on the service before saving again.
    if (result == kCallFailed) ZDY_AppendFailRecord({L"SAVE_WEB", title, content, type, L""});
    if (result == kCallOutcomeUnknown)
        ZDY_AppendFailRecord({L"SAVE_WEB", title, content, type, kZdyOutcomeUnknownMark});
}

int ZDY_DeleteLocalResources(const std::vector<std::wstring>& ids, std::vector<std::wstring>& serviceIds,
                             bool log) {
    CallTrace trace(L"ZDY_DeleteLocalResources");
    const std::wstring idText = ZDY_JoinIds(ids);
    trace.AddParam(L"ids", idText);
    serviceIds.clear();
    if (g_zdyStore == nullptr) return 0;
    const std::wstring type =
        g_zdyStore->currentType.empty() ? kCategoryCustomTable : g_zdyStore->currentType;
    fs::path folder;
    const bool haveFolder = TypeFolder(type, folder) && IsRealFolder(folder);
    int count = 0;
    for (const std::wstring& id : ids) {
        if (!StartsWith(id, kZdyLocalPrefix)) serviceIds.push_back(id);
        ZDY_IndexRemove(id);
        fs::path file;
        // Only a plain table file of the store's own folder is ever deleted.
        std::error_code ec;
        if (haveFolder && TableFile(folder, id, file) && IsPlainFile(file) && fs::remove(file, ec)) {
            ++count;
        } else if (log) {
            ZDY_AppendFailRecord({L"DELETE_LOCAL", idText});
        }
    }
    return count;
}

int ZDY_DeleteWebResources(const std::vector<std::wstring>& serviceIds, bool log) {
    if (g_zdyStore == nullptr || g_zdyStore->Proxy() == nullptr || serviceIds.empty()) return 0;
    // The service's form keeps its closing empty id.
    const std::wstring idText = ZDY_JoinIds(serviceIds) + L",''";
    const int result = Remote_DeleteZDYResources(idText, g_zdyStore->Proxy());
    if (log && (result == kCallFailed || result == kCallOutcomeUnknown))
        ZDY_AppendFailRecord({L"DELETE_WEB", idText});
    return result;
}

int ZDY_DeleteResources(const std::vector<std::wstring>& ids) {
    std::vector<std::wstring> serviceIds;
    const int count = ZDY_DeleteLocalResources(ids, serviceIds, true);
    if (count != 0) ZDY_DeleteWebResources(serviceIds, true);
    return count;
}
