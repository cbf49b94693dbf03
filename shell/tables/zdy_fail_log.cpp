// The retry log of table operations: one record per line in the user folder's OperateFailLog.txt,
// kept until the operation is known to be done, replayed in order at every login.
#include "shell/tables/zdy_store.h"

#include <cstdio>
#include <system_error>

#include "platform/files/app_dir.h"
#include "platform/files/atomic_file.h"
#include "platform/files/shell_file_ops.h"
#include "platform/text/text_codec.h"
#include "service/calls/service_proxy.h"
#include "service/remote/remote_tables.h"

namespace fs = std::filesystem;

namespace {

const std::wstring kField = kZdyField;
const std::string kMark = "\xFF\xFE";

fs::path LogPath() {
    if (g_zdyStore == nullptr || g_zdyStore->userFolder.empty()) return {};
    return g_zdyStore->userFolder / WidePath(kZdyFailLogName);
}

// A field stays on its line and never holds the separator: line breaks and tabs (a table's
// content may hold them) are written as escapes.
std::wstring EscapeField(const std::wstring& field) {
    std::wstring out;
    for (const wchar_t c : field) {
        switch (c) {
            case L'\\':
                out += L"\\\\";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\t':
                out += L"\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::wstring UnescapeField(const std::wstring& field) {
    std::wstring out;
    for (size_t i = 0; i < field.size(); ++i) {
        const wchar_t next = i + 1 < field.size() ? field[i + 1] : L'\0';
        if (field[i] == L'\\' && (next == L'\\' || next == L'n' || next == L'r' || next == L't')) {
            out += next == L'n' ? L'\n' : next == L'r' ? L'\r' : next == L't' ? L'\t' : L'\\';
            ++i;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::wstring RecordLine(const std::vector<std::wstring>& fields) {
    std::wstring line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? L"" : kField) + EscapeField(fields[i]);
    return line;
}

// Every occurrence of the separator splits; empty fields stay.
std::vector<std::wstring> SplitFields(const std::wstring& line) {
    std::vector<std::wstring> fields;
    for (size_t start = 0;;) {
        const size_t end = line.find(kField, start);
        fields.push_back(line.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return fields;
        start = end + kField.size();
    }
}

std::vector<std::wstring> SplitRecord(const std::wstring& line) {
    std::vector<std::wstring> fields = SplitFields(line);
    for (std::wstring& field : fields) field = UnescapeField(field);
    return fields;
}

std::vector<std::wstring> ReadLogLines(const fs::path& path) {
    std::vector<std::wstring> lines;
    std::string bytes;
    {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return lines;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return lines;
        char buffer[8192];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        std::fclose(file);
    }
    if (bytes.compare(0, kMark.size(), kMark) == 0) bytes.erase(0, kMark.size());
    const std::wstring text = kvr::Utf16LEToWide(bytes);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        // An empty line (the file of an emptied log holds one) is no record.
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool WriteLogLines(const fs::path& path, const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\r\n";
    // With nothing kept the file still exists, holding its mark and one empty line.
    if (lines.empty()) text = L"\r\n";
    return ReplaceFileAtomically(path, kMark + kvr::WideToUtf16LE(text));
}

bool ZDY_MoveFile(const fs::path& from, const fs::path& to) {
    return ShellRenamePath(PathToWide(from), PathToWide(to));
}

bool LocalTableFile(const std::wstring& type, const std::wstring& id, fs::path& out) {
    fs::path folder;
    return g_zdyStore != nullptr && !g_zdyStore->userFolder.empty() &&
           ZDY_ConfineName(g_zdyStore->userFolder, type, folder) && ZDY_ConfineName(folder, id, out) &&
           (out = folder / WidePath(id + L".txt"), true);
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Whether the service's list of the user's tables (of the dialogs' type) still holds one of the
// ids; true also when the list cannot be had, so the record is kept.
bool ServiceStillHolds(const std::vector<std::wstring>& ids) {
    std::wstring list;
    if (Remote_GetZDYResources(kCategoryCustomTable, g_zdyStore->Proxy(), list) != 1) return true;
    for (const std::wstring& id : ids) {
        const std::wstring key = id + kField;
        if (list.compare(0, key.size(), key) == 0 || list.find(L"\n" + key) != std::wstring::npos)
            return true;
    }
    return false;
}

// The id of a table of the service with this title, type and characters that has no file here:
// the save whose answer was lost. Empty when there is none; false when the service cannot say.
bool FindSavedTable(const std::vector<std::wstring>& fields, std::wstring& foundId) {
    const std::wstring& title = fields[1];
    const std::wstring& type = fields[3];
    std::wstring list;
    if (Remote_GetZDYResources(type, g_zdyStore->Proxy(), list) != 1) return false;
    std::wstring expected, unused;
    std::vector<std::wstring> annotations;
    SplitAnnotatedChars(L"\n" + fields[2], expected, annotations);
    foundId.clear();
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L'\n', start);
        if (end == std::wstring::npos) end = list.size();
        const std::vector<std::wstring> entry = SplitFields(list.substr(start, end - start));
        start = end + 1;
        fs::path file;
        if (entry.size() != 3 || entry[1] != title || entry[2] != type) continue;
        if (!LocalTableFile(type, entry[0], file) || Exists(file)) continue;
        std::wstring chars;
        if (Remote_GetZDYContent(entry[0], g_zdyStore->Proxy(), chars, annotations, true) != 1) return false;
        if (chars == expected) foundId = entry[0];
    }
    return true;
}

// Each retry answers whether its record stays in the log.
bool ZDY_RetryDeleteWeb(const std::vector<std::wstring>& fields) {
    if (fields.size() != 2) return false;
    if (g_zdyStore->Proxy() == nullptr) return true;
    const int result = Remote_DeleteZDYResources(fields[1], g_zdyStore->Proxy());
    if (result > 0) return false;
    if (result < 0) return true;
    // 0 is a failed call or nothing deleted: done only once the service lists none of the ids.
    return ServiceStillHolds(ZDY_SplitIds(fields[1]));
}

bool ZDY_RetryDeleteLocal(const std::vector<std::wstring>& fields) {
    if (fields.size() != 2) return false;
    const std::vector<std::wstring> ids = ZDY_SplitIds(fields[1]);
    std::vector<std::wstring> unused;
    ZDY_DeleteLocalResources(ids, unused, false);
    for (const std::wstring& id : ids) {
        fs::path file;
        if (LocalTableFile(kCategoryCustomTable, id, file) && Exists(file)) return true;
    }
    return false;
}

bool ZDY_RetrySaveWeb(std::vector<std::wstring>& fields) {
    if (fields.size() != 5) return false;
    const std::wstring& title = fields[1];
    const std::wstring& type = fields[3];
    fs::path localFile;
    // The table was deleted here meanwhile (or never written): nothing is left to save.
    if (!LocalTableFile(type, kZdyLocalPrefix + title, localFile) || !Exists(localFile)) return false;
    if (g_zdyStore->Proxy() == nullptr) return true;
    std::wstring newId;
    if (fields[4] == kZdyOutcomeUnknownMark) {
        if (!FindSavedTable(fields, newId)) return true;
    }
    if (newId.empty()) {
        std::wstring reply;
        const int result = Remote_SaveZiDingYiRes(g_zdyStore->Proxy(), title, fields[2], type, reply);
        if (result == kCallOutcomeUnknown) fields[4] = kZdyOutcomeUnknownMark;
        if (result != kCallSucceeded || reply.empty()) return true;
        newId = reply.substr(0, reply.find(kField));
    }
    fs::path target;
    if (LocalTableFile(type, newId, target)) ZDY_MoveFile(localFile, target);
    return false;
}

bool ZDY_RetrySaveLocal(const std::vector<std::wstring>& fields) {
    if (fields.size() != 6) return false;
    std::wstring reply = fields[4] + kField + fields[5];
    return ZDY_SaveResourceToLocal(fields[1], fields[2], fields[3], reply, false) == kZdyNotWritten;
}

}  // namespace

bool ZDY_AppendFailRecord(const std::vector<std::wstring>& fields) {
    const fs::path path = LogPath();
    if (path.empty()) return false;
    std::vector<std::wstring> lines = ReadLogLines(path);
    lines.push_back(RecordLine(fields));
    return WriteLogLines(path, lines);
}

std::vector<std::vector<std::wstring>> ZDY_ReadFailLog() {
    std::vector<std::vector<std::wstring>> records;
    for (const std::wstring& line : ReadLogLines(LogPath())) records.push_back(SplitRecord(line));
    return records;
}

void ZDY_ReplayFailLog() {
    const fs::path path = LogPath();
    if (path.empty()) return;
    std::vector<std::wstring> kept;
    for (const std::wstring& line : ReadLogLines(path)) {
        std::vector<std::wstring> fields = SplitRecord(line);
        if (fields.size() < 2) continue;
        const std::wstring& kind = fields[0];
        bool keep = false;
        if (kind == L"DELETE_WEB") {
            keep = ZDY_RetryDeleteWeb(fields);
        } else if (kind == L"DELETE_LOCAL") {
            keep = ZDY_RetryDeleteLocal(fields);
        } else if (kind == L"SAVE_WEB") {
            keep = ZDY_RetrySaveWeb(fields);
        } else if (kind == L"SAVE_LOCAL") {
            keep = ZDY_RetrySaveLocal(fields);
        }
        if (keep) kept.push_back(RecordLine(fields));
    }
    WriteLogLines(path, kept);
}
