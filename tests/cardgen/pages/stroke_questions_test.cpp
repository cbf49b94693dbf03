#include "cardgen/pages/stroke_questions.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "cardgen/library/host_callbacks.h"
#include "cardgen/runtime/cs_random.h"
#include "tests/cardgen/lib_fixture.h"
#include "tests/cardgen/pages/sample_outline.h"

namespace pelgrum {
namespace {

// What the test host knows: stroke items per character and outlines per character.
std::map<std::wstring, std::wstring> g_strokes;
std::map<std::wstring, std::wstring> g_outlines;

bool LookupStrokes(const std::wstring* request, std::wstring* reply) {
    auto found = g_strokes.find(*request);
    *reply = (found == g_strokes.end() ? L"" : found->second) + L";";
    return found != g_strokes.end();
}

bool LookupOutline(const std::wstring* request, std::wstring* reply) {
    reply->clear();
    auto found = g_outlines.find(*request);
    if (found == g_outlines.end()) return false;
    *reply = found->second;
    return true;
}

class StrokeQuestions : public LibFolder {
  protected:
    void SetUp() override {
        LibFolder::SetUp();
        WriteLib("chars.txt", {"一年级", "天(tian)地(di) ", " 人(ren)", "$", "重复", "天天", "$"});
        g_strokes = {{L"天", L"横 横 撇 捺"}, {L"地", L"横  竖 提 横折钩 竖 竖弯钩 "}, {L"人", L"撇 捺"}};
        g_outlines = {{L"天", Outline(L"天")}, {L"地", Outline(L"地")}, {L"人", kSampleOutline}};
        g_strokeKindsCallback = LookupStrokes;
        g_glyphOutlineCallback = LookupOutline;
    }
    void TearDown() override {
        g_strokeKindsCallback = nullptr;
        g_glyphOutlineCallback = nullptr;
        LibFolder::TearDown();
    }
    static std::wstring Outline(const std::wstring& character) {
        return L"#" + character + L"#0:(1,2) (3,4)";
    }
    static QuestionTemplate Template(const wchar_t* section) {
        QuestionTemplate t;
        t.text[0] = L"汉字笔画";
        t.text[30] = section;
        t.text[31] = L"\\lib\\chars.txt";
        return t;
    }
    // The characters a question asks about, in order.
    static std::wstring Characters(const Question& q) {
        std::wstring chars;
        for (size_t i = 0; i < q.questionSide.size(); i += 5) chars += q.questionSide[i].text.substr(1, 1);
        return chars;
    }
};

TEST_F(StrokeQuestions, DistinctCharactersWithTheirStrokeCounts) {
    const std::map<wchar_t, int> counts = {{L'天', 4}, {L'地', 6}, {L'人', 2}};
    std::set<std::wstring> seenPairs;
    for (uint32_t i = 0; i < 200; ++i) {
        CSRandom::Seed(7919u * i + 1u);
        std::unique_ptr<Question> q = GenerateStrokeQuestion(Template(L"一年级"), 2, BaseDir());
        ASSERT_TRUE(q);
        ASSERT_EQ(q->questionSide.size(), 10u);
        ASSERT_EQ(q->answerSide.size(), 10u);
        const std::wstring chars = Characters(*q);
        ASSERT_EQ(chars.size(), 2u);
        EXPECT_NE(chars[0], chars[1]);
        seenPairs.insert(chars);
        for (size_t c = 0; c < 2; ++c) {
            const DisplayElement* qs = &q->questionSide[c * 5];
            const DisplayElement* as = &q->answerSide[c * 5];
            const int strokes = counts.at(chars[c]);
            EXPECT_EQ(qs[0].text, L"\"" + chars.substr(c, 1) + L"\" 共");
            EXPECT_EQ(qs[0].kind, L"汉字");
            EXPECT_EQ(qs[1].text, L"下划线");
            EXPECT_EQ(qs[1].kind, L"填空");
            EXPECT_EQ(as[1].text, std::to_wstring(strokes));
            EXPECT_EQ(as[1].kind, L"数字答案");
            // The highlighted stroke k + 1 is one of the character's strokes.
            const std::wstring& sentence = qs[2].text;
            ASSERT_EQ(sentence.rfind(L"画，第", 0), 0u);
            const int k = std::stoi(sentence.substr(3));
            EXPECT_GE(k, 1);
            EXPECT_LE(k, strokes);
            EXPECT_EQ(qs[3].text, g_outlines.at(chars.substr(c, 1)) + L";" + std::to_wstring(k - 1));
            EXPECT_EQ(qs[3].kind, L"笔画答案");
            EXPECT_EQ(qs[4].text, L"。");
            for (size_t e : {0u, 2u, 3u, 4u}) EXPECT_EQ(qs[e].text, as[e].text);
        }
    }
    EXPECT_GE(seenPairs.size(), 4u);
}

TEST_F(StrokeQuestions, StrokeKindsAndOutlinesOnlyFromTheHost) {
    EXPECT_EQ(GetStrokeKinds(L"天地"), L"天:aaaa;地:aaaaaa;");
    // A character the host lacks is left out, never counted as some fixed number of strokes.
    EXPECT_EQ(GetStrokeKinds(L"天马人"), L"天:aaaa;人:aa;");
    g_strokes[L"空"] = L" ; ";
    EXPECT_EQ(GetStrokeKinds(L"空"), L"");
    EXPECT_EQ(GetStrokeKinds(L""), L"");
    g_strokeKindsCallback = nullptr;
    EXPECT_EQ(GetStrokeKinds(L"天"), L"");

    EXPECT_EQ(GetGlyphOutline(L"天"), Outline(L"天"));
    // No outline from the host: nothing, never another character's glyph.
    EXPECT_EQ(GetGlyphOutline(L"马"), L"");
    g_glyphOutlineCallback = nullptr;
    EXPECT_EQ(GetGlyphOutline(L"天"), L"");
}

TEST_F(StrokeQuestions, OnlyCharactersWithTheHostsStrokesAndOutlineAreAsked) {
    // 人 has no strokes and 地 no outline: only 天 can be asked about, whatever the draw.
    g_strokes.erase(L"人");
    g_outlines.erase(L"地");
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        CSRandom::Seed(seed);
        std::unique_ptr<Question> q = GenerateStrokeQuestion(Template(L"一年级"), 3, BaseDir());
        ASSERT_TRUE(q);
        EXPECT_EQ(Characters(*q), L"天");
        ASSERT_EQ(q->answerSide.size(), 5u);
        EXPECT_EQ(q->answerSide[1].text, L"4");
        EXPECT_EQ(q->answerSide[3].text.rfind(Outline(L"天") + L";", 0), 0u);
    }

    // No character with data: no question, so the card fails and the program asks the service.
    g_outlines.clear();
    EXPECT_EQ(GenerateStrokeQuestion(Template(L"一年级"), 1, BaseDir()), nullptr);
    g_outlines = {{L"天", L""}, {L"地", L""}, {L"人", L""}};
    EXPECT_EQ(GenerateStrokeQuestion(Template(L"一年级"), 1, BaseDir()), nullptr);
    g_glyphOutlineCallback = nullptr;
    EXPECT_EQ(GenerateStrokeQuestion(Template(L"一年级"), 2, BaseDir()), nullptr);
    g_glyphOutlineCallback = LookupOutline;
    g_outlines = {{L"天", Outline(L"天")}};
    g_strokeKindsCallback = nullptr;
    EXPECT_EQ(GenerateStrokeQuestion(Template(L"一年级"), 2, BaseDir()), nullptr);
}

TEST_F(StrokeQuestions, ShortPoolsAndMissingTables) {
    // Two entries of the same character cannot give three different ones: the choice ends.
    CSRandom::Seed(5);
    std::unique_ptr<Question> repeated = GenerateStrokeQuestion(Template(L"重复"), 3, BaseDir());
    ASSERT_TRUE(repeated);
    EXPECT_EQ(Characters(*repeated), L"天");

    EXPECT_EQ(GenerateStrokeQuestion(Template(L"没有这一节"), 2, BaseDir()), nullptr);
    QuestionTemplate missing = Template(L"一年级");
    missing.text[31] = L"\\lib\\none.txt";
    EXPECT_EQ(GenerateStrokeQuestion(missing, 2, BaseDir()), nullptr);
}

}  // namespace
}  // namespace pelgrum
