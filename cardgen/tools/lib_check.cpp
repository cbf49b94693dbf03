#include "cardgen/tools/lib_check.h"

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "cardgen/card_driver.h"
#include "cardgen/library/library_files.h"
#include "cardgen/library/library_limits.h"
#include "cardgen/library/question_registry.h"
#include "cardgen/pages/attention_layout.h"
#include "cardgen/pages/attention_sheet.h"
#include "platform/files/app_dir.h"
#include "platform/text/string_helpers.h"
#include "platform/text/text_codec.h"

namespace pelgrum {

namespace {

struct RecordFile {
    const wchar_t* path;
    size_t fields;  // after the key; catalogue lines add their keys
};

const RecordFile kCatalogue{kCardCatalogueFile, 11};
const RecordFile kTemplates{kQuestionLibraryFile, 47};
const RecordFile kAttention{kAttentionLibraryFile, 8};
constexpr size_t kMinIdioms = 2000;

class Checker {
  public:
    Checker(const std::wstring& baseDir, std::vector<std::string>& problems)
        : base_(baseDir), problems_(problems) {}

    void Report(const std::string& where, const std::string& what) {
        problems_.push_back(where + ": " + what);
    }

    // Byte form shared by every library file; gives the lines (without CR LF) when it is readable.
    bool ReadLines(const wchar_t* relative, std::vector<std::wstring>& lines) {
        const std::string name = Name(relative);
        std::ifstream in(WidePath(LibraryFilePath(base_, relative)), std::ios::binary);
        if (!in) {
            Report(name, "missing");
            return false;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) Report(name, "no UTF-8 byte-order mark");
        if (bytes.size() > 3 && bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
            Report(name, "last line not ended by CR LF");
        std::string body = bytes.size() >= 3 ? bytes.substr(3) : std::string();
        size_t start = 0;
        int number = 0;
        while (start < body.size()) {
            size_t end = body.find("\r\n", start);
            std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? body.size() : end + 2;
            const std::string where = name + ":" + std::to_string(++number);
            if (line.find_first_of("\r\n") != std::string::npos)
                Report(where, "lone CR or LF inside the line");
            std::wstring wide = kvr::Utf8ToWide(line);
            if (wide.find(kvr::kReplacementChar) != std::wstring::npos) Report(where, "not UTF-8");
            if (line.empty()) Report(where, "empty line");
            lines.push_back(std::move(wide));
        }
        return true;
    }

    // Fields of one record line: each ends with ";" and carries no surrounding blanks.
    std::vector<std::wstring> Fields(const std::wstring& line, const std::string& where) {
        std::vector<std::wstring> fields;
        if (line.empty() || line.back() != L';') Report(where, "record not ended by \";\"");
        size_t start = 0;
        size_t end;
        while ((end = line.find(L';', start)) != std::wstring::npos) {
            std::wstring field = line.substr(start, end - start);
            if (!field.empty() && (iswspace(field.front()) || iswspace(field.back())))
                Report(where, "blank around field " + std::to_string(fields.size() + 1));
            fields.push_back(std::move(field));
            start = end + 1;
        }
        return fields;
    }

    // False when the file could not be read.
    bool CheckRecordFile(const RecordFile& file, std::map<std::wstring, int>& keys) {
        std::vector<std::wstring> lines;
        if (!ReadLines(file.path, lines)) return false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string where = Name(file.path) + ":" + std::to_string(i + 1);
            std::vector<std::wstring> fields = Fields(lines[i], where);
            if (fields.empty()) continue;
            size_t expected = file.fields + 1;
            if (&file == &kCatalogue && fields.size() > 11)
                expected += static_cast<size_t>(std::max(1, ParseKeyCount(fields[11])));
            if (fields.size() != expected)
                Report(where,
                       std::to_string(fields.size()) + " fields, expected " + std::to_string(expected));
            if (fields[0].empty()) Report(where, "empty key");
            ++keys[fields[0]];
        }
        return true;
    }

    static int ParseKeyCount(const std::wstring& field) {
        std::wstring rest = field + L";";
        return TakeIntField(rest);
    }

    // Section files: a key line, its lines, then a line "$". The reader starts a section at the
    // first line that contains the key anywhere, so a key must be unique and must not occur in
    // any earlier line, nor in its own lines (they would be skipped).
    void CheckSections(const wchar_t* relative) {
        std::vector<std::wstring> lines;
        if (!ReadLines(relative, lines)) return;
        auto where = [&](size_t i) { return Name(relative) + ":" + std::to_string(i + 1); };
        std::set<std::wstring> keys;
        bool atKey = true;
        size_t keyLine = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::wstring& line = lines[i];
            if (!line.empty() && (iswspace(line.front()) || iswspace(line.back())))
                Report(where(i), "blank at the start or end of the line");
            if (atKey) {
                if (line.empty() || line.find(L'$') != std::wstring::npos) {
                    Report(where(i), "section without a key");
                    continue;
                }
                if (!keys.insert(line).second) Report(where(i), "section key listed twice");
                for (size_t j = 0; j < i; ++j)
                    if (lines[j].find(line) != std::wstring::npos) {
                        Report(where(i), "section key found earlier, at line " + std::to_string(j + 1));
                        break;
                    }
                keyLine = i;
                atKey = false;
            } else if (line.find(L'$') != std::wstring::npos) {
                atKey = true;
            } else if (line.find(lines[keyLine]) != std::wstring::npos) {
                Report(where(i), "line holds its section key and would be skipped");
            }
        }
        if (!atKey) Report(Name(relative), "last section not ended by a \"$\" line");
    }

    // The idiom fill-in lays four-character idioms across each other; it needs a good supply.
    void CheckIdioms() {
        std::vector<std::wstring> lines;
        if (!ReadLines(kIdiomFile, lines)) return;
        std::set<std::wstring> seen;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::wstring& idiom = lines[i];
            const std::string where = Name(kIdiomFile) + ":" + std::to_string(i + 1);
            bool chinese = idiom.size() == 4;
            for (wchar_t c : idiom) chinese = chinese && c >= 0x4E00 && c <= 0x9FFF;
            if (!chinese) Report(where, "not four Chinese characters");
            if (!seen.insert(idiom).second) Report(where, "idiom listed twice");
        }
        if (seen.size() < kMinIdioms)
            Report(Name(kIdiomFile), "fewer than " + std::to_string(kMinIdioms) + " idioms");
    }

    void CheckCards() {
        const std::map<std::wstring, int> noCards;
        for (const auto& [name, card] : g_cardInfoMap) {
            const std::string where = Name(kCardCatalogueFile) + " " + kvr::WideToUtf8(name);
            const CardCategory category = CardCategoryOf(name);
            if (name.empty() || name[0] != L'$') Report(where, "card name does not start with \"$\"");
            if (category == CardCategory::kNone) Report(where, "no category word in the card name");
            const std::string limit = CardLimitProblem(card, category == CardCategory::kAttention);
            if (!limit.empty()) Report(where, limit);
            if (card.keyCount < 1 || card.keyCount != static_cast<int32_t>(card.templateKeys.size()))
                Report(where, "key count differs from the keys written");
            if (card.text[2].empty()) Report(where, "no title or rules key (text 2)");
            if (card.text[3].empty()) Report(where, "no blank style or layout kind (text 3)");
            // A blank of any other style is drawn as nothing; a body size of 0 prints at no chosen size.
            if (category != CardCategory::kAttention && category != CardCategory::kNone &&
                card.text[3] != L"填空" && card.text[3] != L"比较")
                Report(where, "blank style (text 3) is neither 填空 nor 比较");
            if (card.real[0] <= 0.0f) Report(where, "no body text size (real 0)");
            if (category == CardCategory::kAttention)
                CheckAttentionCard(card, where);
            else if (category != CardCategory::kNone)
                CheckTemplateKeys(card, category, where);
        }
    }

    void CheckAttentionCard(const CardInfo& card, const std::string& where) {
        for (const std::wstring& key : card.templateKeys) {
            AttentionItem item;
            if (!FindAttentionItem(key, item))
                Report(where, "attention key not in the library: " + kvr::WideToUtf8(key));
            else if (!IsExerciseType(item.text[1]))
                Report(where, "unknown exercise type: " + kvr::WideToUtf8(item.text[1]));
            // Counts beyond the card's grid; those beyond any page are named with the exercise.
            else if (AttentionItemLimitProblem(item).empty()) {
                const std::string limit = AttentionItemLimitProblem(item, &card);
                if (!limit.empty()) Report(where, kvr::WideToUtf8(key) + ": " + limit);
            }
        }
        std::vector<std::wstring> rules;
        ReadKeyedSection(base_, kRulesFile, card.text[2], rules);
        if (rules.empty()) Report(where, "no rules section: " + kvr::WideToUtf8(card.text[2]));
        // Such a card fails at every generation.
        RegionList regions;
        PageLayout layout;
        LayoutAttentionPage(regions, layout, static_cast<int32_t>(rules.size()), card, 10.0f);
        if (!IsAttentionLayoutKind(card.text[3]))
            Report(where, "unknown layout kind: " + kvr::WideToUtf8(card.text[3]));
        else if (regions.size() < 3 + AttentionExerciseBlocks(card.text[3]))
            Report(where, "no layout for the card's size (integer 0, integer 1)");
    }

    void CheckTemplateKeys(const CardInfo& card, CardCategory category, const std::string& where) {
        for (const std::wstring& key : card.templateKeys) {
            std::vector<QuestionTemplate> templates;
            if (!FindTemplates(key, templates)) {
                Report(where, "template key not in the library: " + kvr::WideToUtf8(key));
                continue;
            }
            const QuestionTemplate& first = templates.back();
            if (templates.size() > 2) Report(where, "more than two templates under " + kvr::WideToUtf8(key));
            if (!IsQuestionType(first.text[0]))
                Report(where, "unknown question type: " + kvr::WideToUtf8(first.text[0]));
            const bool isStroke = first.text[0] == L"汉字笔画";
            if (isStroke != (category == CardCategory::kStrokes))
                Report(where, "question type does not fit the card: " + kvr::WideToUtf8(first.text[0]));
            if (isStroke) {
                std::vector<std::wstring> readings;
                std::vector<std::wstring> texts;
                ReadCharTable(base_, first.text[31], first.text[30], readings, texts);
                if (texts.empty())
                    Report(where, "no characters in section " + kvr::WideToUtf8(first.text[30]));
            }
        }
    }

    // Counts beyond a page: the generator rejects such records, so their cards always fail.
    void CheckLimits() {
        for (const auto& [key, templates] : g_templateLib) {
            for (const QuestionTemplate& t : templates) {
                const std::string limit = TemplateLimitProblem(t);
                if (!limit.empty()) Report(Name(kQuestionLibraryFile) + " " + kvr::WideToUtf8(key), limit);
            }
        }
        for (const auto& [key, item] : g_attentionLib) {
            const std::string limit = AttentionItemLimitProblem(item);
            if (!limit.empty()) Report(Name(kAttentionLibraryFile) + " " + kvr::WideToUtf8(key), limit);
        }
    }

    void Run() {
        std::map<std::wstring, int> cards;
        std::map<std::wstring, int> templates;
        std::map<std::wstring, int> attention;
        // Every card name a host asks for would fail.
        if (CheckRecordFile(kCatalogue, cards) && cards.empty()) Report(Name(kCardCatalogueFile), "no cards");
        CheckRecordFile(kTemplates, templates);
        CheckRecordFile(kAttention, attention);
        CheckSections(kRulesFile);
        CheckSections(kCharTableFile);
        CheckIdioms();
        for (const auto& [key, count] : cards)
            if (count > 1) Report(Name(kCardCatalogueFile), "card listed twice: " + kvr::WideToUtf8(key));
        for (const auto& [key, count] : attention)
            if (count > 1) Report(Name(kAttentionLibraryFile), "key listed twice: " + kvr::WideToUtf8(key));
        for (const auto& [key, count] : templates)
            if (count > 2)
                Report(Name(kQuestionLibraryFile), "more than two lines under " + kvr::WideToUtf8(key));

        ClearLibraryTables();
        LoadTiKaInfor(base_);
        LoadTikaLib(base_);
        LoadConcentrationLib(base_);
        if (g_cardInfoMap.size() != cards.size())
            Report(Name(kCardCatalogueFile), "reader found a different number of cards");
        CheckCards();
        CheckLimits();
        ClearLibraryTables();
    }

  private:
    static std::string Name(const wchar_t* relative) { return kvr::WideToUtf8(GetLastPathPart(relative)); }

    std::wstring base_;
    std::vector<std::string>& problems_;
};

}  // namespace

bool CheckLibraryFolder(const std::wstring& baseDir, std::vector<std::string>& problems) {
    const size_t before = problems.size();
    Checker(baseDir, problems).Run();
    return problems.size() == before;
}

}  // namespace pelgrum
