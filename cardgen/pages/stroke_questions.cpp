#include "cardgen/pages/stroke_questions.h"

#include "cardgen/library/host_callbacks.h"
#include "cardgen/library/library_files.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_random.h"

namespace pelgrum {

const wchar_t kBuiltInOutline[] =
    L"#人#0:(22,625) (35,621) (60,610) (97,590) (146,557) (203,503) (260,439) (306,374) (343,308) "
    L"(372,240) (392,187) (400,161) (399,149) (390,137) (375,127) (357,117) (341,111) (331,112) "
    L"(328,118) (332,127) (337,147) (332,185) (317,241) (288,310) (244,388) (182,468) (118,537) "
    L"(65,581) (30,608) (18,621)1:(730,593) (659,566) (576,531) (515,491) (464,444) (409,386) "
    L"(358,327) (315,276) (306,299) (410,442) (487,539) (538,597) (565,621) (582,627) (603,629) "
    L"(637,627) (690,621) (737,614) (753,607)";

namespace {

const wchar_t kFallbackStrokes[] = L":hspdz;";

// Items of a host reply separated by runs of spaces, each without surrounding spaces and ";".
int32_t CountStrokeItems(const std::wstring& reply) {
    int32_t count = 0;
    size_t start = 0;
    while (start < reply.size()) {
        size_t end = reply.find(L' ', start);
        if (end == std::wstring::npos) end = reply.size();
        const std::wstring token = reply.substr(start, end - start);
        if (token.find_first_not_of(L" ;") != std::wstring::npos) ++count;
        start = end + 1;
    }
    return count;
}

void AppendBoth(Question& question, const DisplayElement& element) {
    AppendElement(element, question.questionSide);
    AppendElement(element, question.answerSide);
}

}  // namespace

bool LoadStrokeCharacters(const std::wstring& sectionKey, const std::wstring& tableFile,
                          const std::wstring& baseDir, std::vector<std::wstring>& readings,
                          std::vector<std::wstring>& texts) {
    return ReadCharTable(baseDir, tableFile, sectionKey, readings, texts);
}

std::wstring GetStrokeKinds(const std::wstring& text) {
    if (!g_strokeKindsCallback) return {};
    std::wstring kinds;
    for (wchar_t ch : text) {
        const std::wstring request(1, ch);
        std::wstring reply;
        if (!g_strokeKindsCallback(&request, &reply)) {
            std::wstring fallback;
            for (wchar_t each : text) fallback += std::wstring(1, each) + kFallbackStrokes;
            return fallback;
        }
        kinds += request + L":" + std::wstring(static_cast<size_t>(CountStrokeItems(reply)), L'a') + L";";
    }
    return kinds;
}

std::wstring GetGlyphOutline(const std::wstring& character) {
    std::wstring reply;
    if (g_glyphOutlineCallback && g_glyphOutlineCallback(&character, &reply)) return reply;
    return kBuiltInOutline;
}

std::unique_ptr<Question> GenerateStrokeQuestion(const QuestionTemplate& t, int32_t count,
                                                 const std::wstring& baseDir) {
    auto question = std::make_unique<Question>();
    std::vector<std::wstring> readings;
    std::vector<std::wstring> texts;
    if (!LoadStrokeCharacters(t.text[30], t.text[31], baseDir, readings, texts) || texts.empty())
        return nullptr;
    std::wstring pool;
    for (const std::wstring& text : texts) pool += StripWhiteSpace(text);

    // Each draw takes its character out of the pool, so the choice ends when the pool runs dry.
    std::wstring chosen;
    for (int32_t i = 0; i < count && !pool.empty(); ++i) {
        while (!pool.empty()) {
            const size_t at = static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(pool.size())));
            const wchar_t ch = pool[at];
            pool.erase(at, 1);
            if (chosen.find(ch) == std::wstring::npos) {
                chosen += ch;
                break;
            }
        }
    }

    std::wstring kinds = GetStrokeKinds(chosen);
    for (int32_t i = 0; i < count; ++i) {
        if (kinds.find(L';') == std::wstring::npos || kinds.find(L':') == std::wstring::npos) break;
        const size_t end = kinds.find(L';');
        const std::wstring entry = kinds.substr(0, end);
        kinds.erase(0, end + 1);
        const size_t colon = entry.find(L':');
        const std::wstring character = entry.substr(0, colon);
        const int32_t strokes =
            colon == std::wstring::npos ? 0 : static_cast<int32_t>(entry.size() - colon - 1);
        const int32_t highlighted = CSRandom::Next(0, strokes);
        const std::wstring outline = GetGlyphOutline(character);
        if (outline.empty()) return nullptr;

        AppendBoth(*question, {L"\"" + character + L"\" 共", L"汉字"});
        AppendElement({L"下划线", L"填空"}, question->questionSide);
        AppendElement({std::to_wstring(strokes), L"数字答案"}, question->answerSide);
        AppendBoth(*question, {L"画，第" + std::to_wstring(highlighted + 1) + L"画是", L"数字"});
        AppendBoth(*question, {outline + L";" + std::to_wstring(highlighted), L"笔画答案"});
        AppendBoth(*question, {L"。", L"汉字"});
    }
    return question;
}

}  // namespace pelgrum
