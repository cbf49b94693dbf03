#include "cardgen/pages/stroke_questions.h"

#include "cardgen/library/host_callbacks.h"
#include "cardgen/library/library_files.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_random.h"

namespace pelgrum {

namespace {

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
        if (!g_strokeKindsCallback(&request, &reply)) continue;
        const int32_t strokes = CountStrokeItems(reply);
        if (strokes > 0) kinds += request + L":" + std::wstring(static_cast<size_t>(strokes), L'a') + L";";
    }
    return kinds;
}

std::wstring GetGlyphOutline(const std::wstring& character) {
    std::wstring reply;
    if (g_glyphOutlineCallback && g_glyphOutlineCallback(&character, &reply)) return reply;
    return {};
}

std::unique_ptr<Question> GenerateStrokeQuestion(const QuestionTemplate& t, int32_t count,
                                                 const std::wstring& baseDir) {
    std::vector<std::wstring> readings;
    std::vector<std::wstring> texts;
    if (!LoadStrokeCharacters(t.text[30], t.text[31], baseDir, readings, texts) || texts.empty())
        return nullptr;
    std::wstring pool;
    for (const std::wstring& text : texts) pool += StripWhiteSpace(text);

    // Each draw takes its character out of the pool, so the choice ends when the pool runs dry. A
    // character is asked about only when the host knows both its strokes and its outline: a
    // stand-in glyph or stroke count would put a wrong answer on the child's sheet.
    auto question = std::make_unique<Question>();
    std::wstring chosen;
    int32_t made = 0;
    while (made < count && !pool.empty()) {
        const size_t at = static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(pool.size())));
        const std::wstring character(1, pool[at]);
        pool.erase(at, 1);
        if (chosen.find(character) != std::wstring::npos) continue;
        chosen += character;
        const std::wstring kinds = GetStrokeKinds(character);
        const size_t colon = kinds.find(L':');
        const size_t end = kinds.find(L';');
        if (colon == std::wstring::npos || end == std::wstring::npos || end <= colon + 1) continue;
        const std::wstring outline = GetGlyphOutline(character);
        if (outline.empty()) continue;
        const int32_t strokes = static_cast<int32_t>(end - colon - 1);
        const int32_t highlighted = CSRandom::Next(0, strokes);

        AppendBoth(*question, {L"\"" + character + L"\" 共", L"汉字"});
        AppendElement({L"下划线", L"填空"}, question->questionSide);
        AppendElement({std::to_wstring(strokes), L"数字答案"}, question->answerSide);
        AppendBoth(*question, {L"画，第" + std::to_wstring(highlighted + 1) + L"画是", L"数字"});
        AppendBoth(*question, {outline + L";" + std::to_wstring(highlighted), L"笔画答案"});
        AppendBoth(*question, {L"。", L"汉字"});
        ++made;
    }
    // No character with data: the card fails, so the program asks the service for it instead.
    if (made == 0) return nullptr;
    return question;
}

}  // namespace pelgrum
