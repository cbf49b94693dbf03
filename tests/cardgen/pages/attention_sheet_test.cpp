#include "cardgen/pages/attention_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cardgen/card_driver.h"
#include "cardgen/pages/page_card_renderer.h"
#include "tests/cardgen/pages/page_test_support.h"

namespace pelgrum {
namespace {

using kvr::DrawCall;
using Kind = DrawCall::Kind;

struct Text {
    std::wstring text;
    int32_t x, y;
};

std::vector<Text> Texts(const kvr::RecordingDC& dc) {
    std::vector<Text> texts;
    for (const DrawCall& call : dc.Calls())
        if (call.kind == Kind::Text)
            texts.push_back({call.text.text, call.text.origin.x, call.text.origin.y});
    return texts;
}

std::vector<const DrawCall*> Lines(const kvr::RecordingDC& dc) {
    std::vector<const DrawCall*> lines;
    for (const DrawCall& call : dc.Calls())
        if (call.kind == Kind::Polyline && call.points.at(0).size() == 2) lines.push_back(&call);
    return lines;
}

size_t CountText(const kvr::RecordingDC& dc, const std::wstring& text) {
    const std::vector<Text> texts = Texts(dc);
    return std::count_if(texts.begin(), texts.end(), [&](const Text& t) { return t.text == text; });
}

bool HasFooter(const kvr::RecordingDC& dc) {
    const std::vector<Text> texts = Texts(dc);
    return std::any_of(texts.begin(), texts.end(),
                       [](const Text& t) { return t.text.rfind(L"所用时间", 0) == 0; });
}

class AttentionSheet : public ::testing::Test {
  protected:
    AttentionSheet() {
        card_.real = {100.0f, 60.0f, 100.0f};
        card_.columns = 1;
        // Title, heading, rules text, then two exercise blocks of 20 x 30 cells.
        regions_ = {{60, 48, 384, 31, 0},
                    {60, 79, 384, 24, 4},
                    {60, 103, 384, 72, 7},
                    {50, 200, 20, 30, 10},
                    {50, 240, 20, 30, 10}};
    }
    void Draw(const std::wstring& kind, const std::vector<AttentionQuestion>& questions) {
        card_.text[3] = kind;
        DrawAttentionSheet(rules_, r_.pages, card_, questions, regions_, 10.0f);
    }
    testing::RecordingPages r_;
    CardInfo card_;
    RegionList regions_;
    std::vector<std::wstring> rules_{L"数独", L"游戏规则", L"第一条"};
};

TEST_F(AttentionSheet, RulesHeadingTakesTheAnswerSuffixUnlessItIsThePlainHeading) {
    Draw(L"没有这种", {});
    EXPECT_EQ(CountText(*r_.answer, L"游戏规则"), 1u);
    rules_[1] = L"怎么玩";
    r_.answer->Clear();
    Draw(L"没有这种", {});
    EXPECT_EQ(CountText(*r_.answer, L"怎么玩答案"), 1u);
    EXPECT_EQ(CountText(*r_.question, L"怎么玩"), 1u);
    // No exercise and no question: rules only, no footer.
    EXPECT_FALSE(HasFooter(*r_.question));
}

TEST_F(AttentionSheet, SudokuRowsAreBlocksAndZerosStayEmpty) {
    AttentionQuestion q;
    for (int i = 0; i < 9; ++i) {
        q.question.push_back(TextBlock(9, L"0"));
        q.answer.push_back(TextBlock(9, std::to_wstring(i + 1)));
    }
    q.question[1][7] = L"5";
    Draw(L"数独", {q});
    const std::vector<Text> given = Texts(*r_.question);
    const auto five = std::find_if(given.begin(), given.end(), [](const Text& t) { return t.text == L"5"; });
    ASSERT_NE(five, given.end());
    // Row 1, column 7 of cells 20 wide and 30 high from (50, 210).
    EXPECT_EQ((five->x - 50) / 20, 7);
    EXPECT_EQ((five->y - 210) / 30, 1);
    EXPECT_EQ(CountText(*r_.question, L"0"), 0u);
    EXPECT_EQ(CountText(*r_.answer, L"9"), 9u);
    int bold = 0, grey = 0;
    for (const DrawCall* line : Lines(*r_.question)) {
        bold += line->pen.width == 2 && line->pen.color == 0;
        grey += line->pen.width == 1 && line->pen.color == kvr::RGB(100, 100, 100);
    }
    EXPECT_EQ(bold, 6);   // rows and columns 0, 3 and 6
    EXPECT_EQ(grey, 12);  // the others
    EXPECT_TRUE(HasFooter(*r_.question));
    EXPECT_FALSE(HasFooter(*r_.answer));
}

TEST_F(AttentionSheet, ArithmeticRowsRepeatTheLastCharacter) {
    card_.integer = {1, 6};
    Draw(L"单行加减法", {AttentionQuestion{{{L"123 "}}, {{L"1234"}}}});
    EXPECT_EQ(CountText(*r_.question, L"1"), 1u);
    EXPECT_EQ(CountText(*r_.question, L" "), 3u);  // the space after the given digits, then repeated
    EXPECT_EQ(CountText(*r_.answer, L"4"), 3u);    // the 4th character fills the last two cells too
}

TEST_F(AttentionSheet, CompareDigitsUnderlinesMarkedCellsAndMovesTheNextRowDown) {
    const AttentionQuestion a{{{L"12—13"}}, {{L"12—13", L"000010"}}};
    const AttentionQuestion b{{{L"45—44"}}, {{L"45—44", L"000010"}}};
    Draw(L"比较数字", {a, b, a});
    // Underlines lie below their row's cells; separators across the middle of theirs.
    std::vector<const DrawCall*> underlines;
    for (const DrawCall* line : Lines(*r_.answer))
        if ((line->points[0][0].y - 200) % 33 > 15) underlines.push_back(line);
    ASSERT_EQ(underlines.size(), 3u);
    // The 5th cell of the first block: x = 50 + 4 * 20.
    EXPECT_EQ(underlines[0]->points[0][0].x, 130);
    const std::vector<Text> answer = Texts(*r_.answer);
    int32_t firstRow = 0, secondRow = 0;
    for (const Text& t : answer) {
        if (t.text == L"1" && !firstRow) firstRow = t.y;
        if (t.text == L"1" && t.y > firstRow && firstRow) secondRow = t.y;
    }
    EXPECT_EQ(secondRow - firstRow, 30 + 3);
}

// The separator is as wide as a digit's cell: it sits on the row, in the middle of its cell, and is
// never text broken onto a line below (where it read as an underline).
TEST_F(AttentionSheet, CompareDigitsSeparatorSitsOnItsRow) {
    const AttentionQuestion a{{{L"12—13"}}, {{L"12—13", L"000000"}}};
    Draw(L"比较数字", {a});
    for (const kvr::RecordingDC* page : {r_.question, r_.answer}) {
        EXPECT_EQ(CountText(*page, L"—"), 0u);
        const std::vector<const DrawCall*> lines = Lines(*page);
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<kvr::POINT>& ends = lines[0]->points[0];
        EXPECT_EQ(ends[0].y, 200 + 15);
        EXPECT_EQ(ends[1].y, ends[0].y);
        EXPECT_GT(ends[0].x, 50 + 2 * 20);
        EXPECT_LT(ends[1].x, 50 + 3 * 20);
    }
}

TEST_F(AttentionSheet, PinyinLinesWrapAfterTheCellsOfARow) {
    card_.integer = {0, 10};
    const std::wstring line = L"\u3000一二三四五六七八九十甲";  // 12 cells
    AttentionQuestion q{{{L"biao ti ", L"jia shi jiu ba qi liu wu si san er yi "}, {L"标题", line}}, {}};
    Draw(L"拼音和汉字", {q});
    const std::vector<Text> texts = Texts(*r_.question);
    const auto at = [&](const std::wstring& s) {
        return std::find_if(texts.begin(), texts.end(), [&](const Text& t) { return t.text == s; });
    };
    ASSERT_NE(at(L"九"), texts.end());
    ASSERT_NE(at(L"十"), texts.end());
    // 九 is the 10th cell and ends the row; 十 starts the next row pair, at the first cell.
    EXPECT_EQ(at(L"十")->y - at(L"九")->y, 60);
    EXPECT_LT(at(L"十")->x, at(L"九")->x);
    // The reversed line takes its syllables from the end of its pinyin line.
    ASSERT_NE(at(L"yi"), texts.end());
    EXPECT_EQ((at(L"yi")->x - 50) / 20, (at(L"一")->x - 50) / 20);
    EXPECT_EQ((at(L"shi")->x - 50) / 20, (at(L"十")->x - 50) / 20);
    EXPECT_TRUE(HasFooter(*r_.question));
}

TEST_F(AttentionSheet, NumberGridsPairUpForTwoQuestionsOnly) {
    card_.integer = {2, 2};
    const AttentionQuestion q{{{L"1", L"2", L"3", L"4"}, {L" ", L" "}}, {{L"5", L"6"}}};
    Draw(L"宫格填数字", {q, q});
    auto boxes = [](const kvr::RecordingDC& dc) {
        return std::count_if(dc.Calls().begin(), dc.Calls().end(), [](const DrawCall& c) {
            return c.kind == Kind::Polyline && c.points.at(0).size() == 5;
        });
    };
    EXPECT_EQ(boxes(*r_.question), 2 * (4 + 2));
    EXPECT_EQ(boxes(*r_.answer), 2 * 2);
    r_.question->Clear();
    Draw(L"宫格填数字", {q, q, q});
    EXPECT_EQ(boxes(*r_.question), 3 * (4 + 2));
}

// A size the layout has no preset for fails the card instead of printing the rules alone.
TEST(AttentionCard, UnlistedSizesFail) {
    PageCardRenderer renderer([](const kvr::RECT&, const kvr::DeviceFacts& facts) {
        return std::make_unique<kvr::RecordingDC>(facts);
    });
    GenerationContext context;
    context.pageWidth = 496;
    context.pageHeight = 702;
    context.scale = 10.0f;
    const std::vector<AttentionQuestion> questions(1, AttentionQuestion{{{L"1"}}, {{L"1"}}});
    const std::vector<std::wstring> rules{L"t", L"h", L"r"};
    const struct {
        const wchar_t* kind;
        int32_t i0, i1;
    } cases[] = {{L"宫格数图形", 7, 7},
                 {L"比较数字", 0, 11},
                 {L"找相同序列", 0, 5},
                 {L"宫格填数字", 6, 6},
                 {L"不知道", 0, 0}};
    for (const auto& c : cases) {
        CardInfo card;
        card.text[3] = c.kind;
        card.integer = {c.i0, c.i1};
        EXPECT_FALSE(renderer.RenderAttentionCard(context, card, rules, questions)) << c.i1;
    }
}

}  // namespace
}  // namespace pelgrum
