// The card catalogue, the question library and the attention library: process-wide tables filled
// lazily from the files under "<program folder>/lib/", their lookups, and the readers of keyed
// text sections that the generators use.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cardgen/library/library_records.h"

namespace pelgrum {

extern std::map<std::wstring, CardInfo> g_cardInfoMap;
extern std::map<std::wstring, std::vector<QuestionTemplate>> g_templateLib;  // newest line first
extern std::map<std::wstring, AttentionItem> g_attentionLib;

inline constexpr wchar_t kCardCatalogueFile[] = L"\\lib\\TiKaInfor.txt";
inline constexpr wchar_t kQuestionLibraryFile[] = L"\\lib\\TikaLib.txt";
inline constexpr wchar_t kAttentionLibraryFile[] = L"\\lib\\ConcentrationLib.txt";
inline constexpr wchar_t kRulesFile[] = L"\\lib\\TiXingShuoMing.txt";
inline constexpr wchar_t kCharTableFile[] = L"\\lib\\ShengZiBiao.txt";
inline constexpr wchar_t kIdiomFile[] = L"\\lib\\成语.txt";

// Each loads while its table is empty or was read from another folder (emptying it first); true
// when the table was filled from this folder already or the file opened. Callers serialise them.
bool LoadTiKaInfor(const std::wstring& baseDir);
bool LoadTikaLib(const std::wstring& baseDir);
bool LoadConcentrationLib(const std::wstring& baseDir);
// Empties the three tables (a host that changes the library files, and tests).
void ClearLibraryTables();
// One record line of the card catalogue, the question library or the attention library into its
// table, as the loaders read every line of their file.
void ReadCardLine(std::wstring rest);
void ReadTemplateLine(std::wstring rest);
void ReadAttentionLine(std::wstring rest);

bool FindTemplates(const std::wstring& key, std::vector<QuestionTemplate>& out);
bool FindAttentionItem(const std::wstring& key, AttentionItem& out);

// The lines after the first line containing `key`, up to a line containing "$". False when the
// file cannot be opened.
bool ReadKeyedSection(const std::wstring& baseDir, const std::wstring& relativePath, const std::wstring& key,
                      std::vector<std::wstring>& out);
// As ReadKeyedSection, each line split into its bracketed readings and its text.
bool ReadCharTable(const std::wstring& baseDir, const std::wstring& relativePath, const std::wstring& key,
                   std::vector<std::wstring>& readings, std::vector<std::wstring>& texts);
void SplitReadings(std::wstring line, std::wstring& readings, std::wstring& text);

// The file path of a library file: `relativePath` may use "\" or "/"; a path with a part that could
// leave the program folder (see ConfineRelativePath) gives the empty path, which opens nothing.
std::wstring LibraryFilePath(const std::wstring& baseDir, const std::wstring& relativePath);

// Field reading of record lines: each field ends with ";"; a rest without ";" gives empty fields.
std::wstring TakeField(std::wstring& rest);
int32_t TakeIntField(std::wstring& rest);
float TakeRealField(std::wstring& rest);

// Hands every non-empty line of a library file to `visit`, in order (read as UTF-8, the first three
// bytes taken as the byte-order mark). False when the file cannot be opened.
bool ForEachLibraryLine(const std::wstring& path, const std::function<void(const std::wstring&)>& visit);

}  // namespace pelgrum
