/*
 * Fills and reads the three process-wide library tables. Each loader goes through LoadTable, which
 * rereads a file only when the table is empty or was read from another folder. ForEachLibraryLine
 * hands every non-empty line to a line reader, and the reader takes its ";"-ended fields in a
 * fixed order with TakeField. FindTemplates and FindAttentionItem copy entries out, so the loaders
 * must run first. ReadSection serves keyed text files, which are read anew on each call and not
 * kept.
 */
#include "cardgen/library/library_files.h"

#include <filesystem>

#include "cardgen/runtime/cs_math.h"
#include "platform/files/app_dir.h"
#include "platform/files/confined_path.h"
#include "platform/files/mapped_text_file.h"

namespace pelgrum {

std::map<std::wstring, CardInfo> g_cardInfoMap;
std::map<std::wstring, std::vector<QuestionTemplate>> g_templateLib;
std::map<std::wstring, AttentionItem> g_attentionLib;

namespace {

constexpr int kReadMode = 0;
constexpr int kUtf8 = 3;

// The program folder each table was last read from.
std::wstring g_cardInfoFolder;
std::wstring g_templateFolder;
std::wstring g_attentionFolder;

}  // namespace

void ReadCardLine(std::wstring rest) {
    CardInfo card;
    std::wstring name = TakeField(rest);
    card.integer[0] = TakeIntField(rest);
    card.integer[1] = TakeIntField(rest);
    card.columns = TakeIntField(rest);
    card.questionCount = TakeIntField(rest);
    card.text[0] = TakeField(rest);
    card.text[1] = TakeField(rest);
    card.real[0] = TakeRealField(rest);
    card.real[1] = TakeRealField(rest);
    card.text[2] = TakeField(rest);
    card.text[3] = TakeField(rest);
    card.keyCount = TakeIntField(rest);
    // A key count of 1 or less still reads one key field.
    if (card.keyCount <= 1) {
        card.templateKeys.push_back(TakeField(rest));
    } else {
        // Keys past the end of the line would all be empty; the driver rejects such a card.
        for (int32_t i = 0; i < card.keyCount && rest.find(L';') != std::wstring::npos; ++i)
            card.templateKeys.push_back(TakeField(rest));
    }
    // try_emplace keeps the first line of a name; a later line with the same name is dropped.
    g_cardInfoMap.try_emplace(std::move(name), std::move(card));
}

void ReadTemplateLine(std::wstring rest) {
    QuestionTemplate t;
    std::wstring key = TakeField(rest);
    // Integer 14 comes first in the line, and text 13 comes last, after texts 14 to 31.
    t.integer[14] = TakeIntField(rest);
    for (int i = 0; i <= 13; ++i) t.integer[i] = TakeIntField(rest);
    for (int i = 0; i <= 12; ++i) t.text[i] = TakeField(rest);
    for (int i = 14; i <= 31; ++i) t.text[i] = TakeField(rest);
    t.text[13] = TakeField(rest);
    std::vector<QuestionTemplate>& list = g_templateLib[key];
    // Inserting at the front puts the newest line of a key first; every line of a key is kept.
    list.insert(list.begin(), std::move(t));
}

void ReadAttentionLine(std::wstring rest) {
    AttentionItem item;
    std::wstring key = TakeField(rest);
    item.integer[0] = TakeIntField(rest);
    item.text[0] = TakeField(rest);
    item.integer[1] = TakeIntField(rest);
    item.text[1] = TakeField(rest);
    item.integer[2] = TakeIntField(rest);
    item.integer[3] = TakeIntField(rest);
    item.text[2] = TakeField(rest);
    item.text[3] = TakeField(rest);
    g_attentionLib.try_emplace(std::move(key), std::move(item));
}

namespace {

// A table is read once per folder: a call naming another folder reads that folder's file, and
// one whose file cannot be read leaves the table empty rather than keeping another folder's.
template <typename Table>
bool LoadTable(Table& table, std::wstring& readFrom, const std::wstring& baseDir, const wchar_t* file,
               void (*readLine)(std::wstring)) {
    // The early return needs a non-empty table, so a file that gave no records is read again on
    // every call.
    if (!table.empty() && readFrom == baseDir) return true;
    table.clear();
    readFrom = baseDir;
    return ForEachLibraryLine(LibraryFilePath(baseDir, file),
                              [readLine](const std::wstring& line) { readLine(line); });
}

// Shared walk of the two section readers: hands each line of the section to `store`.
bool ReadSection(const std::wstring& baseDir, const std::wstring& relativePath, const std::wstring& key,
                 const std::function<void(std::wstring)>& store) {
    std::wstring path = LibraryFilePath(baseDir, relativePath);
    std::error_code error;
    // A missing file, or a path that LibraryFilePath refused, gives false before any line is read.
    if (path.empty() || !std::filesystem::is_regular_file(WidePath(path), error)) return false;
    bool inSection = false;
    bool ended = false;
    return ForEachLibraryLine(path, [&](const std::wstring& line) {
        if (ended) return;
        // The key may appear anywhere in a line. The key line itself is not stored, and a later
        // key line inside the section is skipped too.
        if (line.find(key) != std::wstring::npos) {
            inSection = true;
        } else if (inSection) {
            // The "$" line ends the section; the rest of the file is still read but ignored.
            if (line.find(L'$') != std::wstring::npos)
                ended = true;
            else
                store(line.find(L'*') != std::wstring::npos ? line.substr(1) : line);
        }
    });
}

}  // namespace

QuestionTemplate::QuestionTemplate(const std::wstring& baseDir) {
    // Defaults of a template that no file line fills. Text 31, the character-table path, is made
    // by joining baseDir and the file name directly.
    integer[4] = 2;
    integer[7] = 3;
    text[4] = L"直接填空";
    text[19] = L"从大到小";
    text[20] = L"真分数";
    text[21] = L"无括号";
    text[31] = baseDir + kCharTableFile;
}

std::wstring LibraryFilePath(const std::wstring& baseDir, const std::wstring& relativePath) {
    std::filesystem::path path;
    // A relative path that ConfineRelativePath rejects gives the empty string, which the readers
    // here treat as a file that cannot be opened.
    if (!ConfineRelativePath(WidePath(baseDir), relativePath, path)) return std::wstring();
    return PathToWide(path);
}

bool ForEachLibraryLine(const std::wstring& path, const std::function<void(const std::wstring&)>& visit) {
    if (path.empty()) return false;
    MappedTextFile file;
    if (!file.Open(kReadMode, path, kUtf8)) return false;
    std::wstring line;
    while (file.ReadLine(line))
        if (!line.empty()) visit(line);
    file.Close();
    return true;
}

std::wstring TakeField(std::wstring& rest) {
    size_t end = rest.find(L';');
    // Without ";" the rest is left unchanged, so every later field of the line is empty too.
    // Example: rest "ab;12;" gives "ab" and leaves "12;"; the next call gives "12" and leaves "".
    if (end == std::wstring::npos) return std::wstring();
    std::wstring field = rest.substr(0, end);
    rest.erase(0, end + 1);
    return field;
}

int32_t TakeIntField(std::wstring& rest) {
    return ParseLeadingInt(TakeField(rest));
}

float TakeRealField(std::wstring& rest) {
    return static_cast<float>(ParseLeadingDouble(TakeField(rest)));
}

bool LoadTiKaInfor(const std::wstring& baseDir) {
    return LoadTable(g_cardInfoMap, g_cardInfoFolder, baseDir, kCardCatalogueFile, ReadCardLine);
}

bool LoadTikaLib(const std::wstring& baseDir) {
    return LoadTable(g_templateLib, g_templateFolder, baseDir, kQuestionLibraryFile, ReadTemplateLine);
}

bool LoadConcentrationLib(const std::wstring& baseDir) {
    return LoadTable(g_attentionLib, g_attentionFolder, baseDir, kAttentionLibraryFile, ReadAttentionLine);
}

void ClearLibraryTables() {
    g_cardInfoMap.clear();
    g_templateLib.clear();
    g_attentionLib.clear();
    // Clearing the folders as well makes the next load reread even the folder it read last.
    g_cardInfoFolder.clear();
    g_templateFolder.clear();
    g_attentionFolder.clear();
}

bool FindTemplates(const std::wstring& key, std::vector<QuestionTemplate>& out) {
    // Cleared first, so a missing key leaves `out` empty; a found key copies its whole list,
    // newest line first.
    out.clear();
    auto found = g_templateLib.find(key);
    if (found == g_templateLib.end()) return false;
    out = found->second;
    return true;
}

bool FindAttentionItem(const std::wstring& key, AttentionItem& out) {
    auto found = g_attentionLib.find(key);
    // On a missing key `out` is left as it was.
    if (found == g_attentionLib.end()) return false;
    out = found->second;
    return true;
}

bool ReadKeyedSection(const std::wstring& baseDir, const std::wstring& relativePath, const std::wstring& key,
                      std::vector<std::wstring>& out) {
    out.clear();
    return ReadSection(baseDir, relativePath, key,
                       [&out](std::wstring line) { out.push_back(std::move(line)); });
}

bool ReadCharTable(const std::wstring& baseDir, const std::wstring& relativePath, const std::wstring& key,
                   std::vector<std::wstring>& readings, std::vector<std::wstring>& texts) {
    readings.clear();
    texts.clear();
    return ReadSection(baseDir, relativePath, key, [&](std::wstring line) {
        std::wstring lineReadings;
        std::wstring lineText;
        SplitReadings(std::move(line), lineReadings, lineText);
        readings.push_back(std::move(lineReadings));
        texts.push_back(std::move(lineText));
    });
}

// Each "(...)" goes to `readings` followed by a space, and the text around it goes to `text`; both
// are appended to. Example: "中(zhong)国(guo)" gives text "中国" and readings "zhong guo ". A "("
// without ")" is dropped and what follows it stays in the text: "a(b" gives "ab".
void SplitReadings(std::wstring line, std::wstring& readings, std::wstring& text) {
    size_t open;
    while ((open = line.find(L'(')) != std::wstring::npos) {
        text += line.substr(0, open);
        line.erase(0, open + 1);
        size_t close = line.find(L')');
        if (close != std::wstring::npos) {
            readings += line.substr(0, close);
            readings += L' ';
            line.erase(0, close + 1);
        }
    }
    text += line;
}

}  // namespace pelgrum
