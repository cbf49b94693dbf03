/*
 * Checks the drawing of math and stroke sheets against recording device contexts, which log every
 * text, polyline, polygon, rectangle and image call. Each fixture test selects the same 16-pixel
 * 宋体 face into the question and answer pages. Expected positions are then derived from that font's
 * real measurements through W and H instead of fixed pixel values. The tests cover how elements
 * flow and advance the flow rectangle's left edge, and how rows wrap and break. They also cover
 * how blanks, signs, fractions and glyph outlines are drawn, and how titles, pictures and page
 * metafiles are set up. The helpers reduce the recorded calls to plain Text and Line values, so
 * whole lists can be compared with ==.
 */
#include "cardgen/pages/math_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cardgen/pages/stroke_questions.h"
#include "platform/files/app_dir.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/pages/page_test_support.h"
#include "tests/cardgen/pages/sample_outline.h"

namespace pelgrum {
namespace {

using kvr::DrawCall;
using Kind = DrawCall::Kind;

// The cell height of the body font; widths and heights come from the real font.
constexpr int32_t kFont = 16;

// Copies of the calls are returned, so the list remains valid after the recording page is cleared.
std::vector<DrawCall> Of(const kvr::RecordingDC& dc, Kind kind) {
    std::vector<DrawCall> calls;
    for (const DrawCall& call : dc.Calls()) {
        if (call.kind == kind) calls.push_back(call);
    }
    return calls;
}

// Only the text and its origin are kept. Font, dx and cell height are dropped, so two texts
// compare equal when their contents and positions match.
struct Text {
    std::wstring text;
    int32_t x, y;
    friend bool operator==(const Text&, const Text&) = default;
};
std::ostream& operator<<(std::ostream& out, const Text& t) {
    return out << kvr::WideToUtf8(t.text) << "@" << t.x << "," << t.y;
}
std::vector<Text> Texts(const kvr::RecordingDC& dc) {
    std::vector<Text> texts;
    for (const DrawCall& call : Of(dc, Kind::Text))
        texts.push_back({call.text.text, call.text.origin.x, call.text.origin.y});
    return texts;
}

// Only the first and last points of the first point list are kept, so a multi-point polyline is
// reduced to a straight segment between its ends.
struct Line {
    int32_t x1, y1, x2, y2;
    friend bool operator==(const Line&, const Line&) = default;
};
std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}
// The helper doubles as a check: every test that collects lines also requires every polyline on
// that page to be drawn with a black pen.
std::vector<Line> Lines(const kvr::RecordingDC& dc) {
    std::vector<Line> lines;
    for (const DrawCall& call : Of(dc, Kind::Polyline)) {
        const auto& p = call.points.at(0);
        lines.push_back({p.front().x, p.front().y, p.back().x, p.back().y});
        // An EXPECT and not an ASSERT, so a coloured line is reported but is still returned.
        EXPECT_EQ(call.pen.color, 0u);
    }
    return lines;
}

// Both pages get the same font in SetUp. This is why widths measured on the question page also
// hold for text drawn on the answer page.
class MathSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        for (MetafilePage* page : {&r_.pages.question, &r_.pages.answer})
            SelectFaceFont(*page, L"宋体", kFont, false);
    }
    // The width is measured with the body font from SetUp, so expected positions follow whatever
    // metrics the real font gives.
    int32_t W(const std::wstring& text) { return TextWidth(r_.pages.question, text); }
    int32_t H() { return TextHeight(r_.pages.question, L"3"); }
    testing::RecordingPages r_;
};

// A row wider than its cell continues on further lines: a text longer than a line breaks between
// characters, and every line keeps to its share of the cell.
TEST_F(MathSheet, WrappedRowsKeepEveryLineInsideTheCell) {
    const std::wstring list = L"2的倍数有(2,4,6,8,10,12,14,16,18,20,22,24,26,28,30)。";
    const ElementList row = {{L"123456", L"数字"}, {L"等号", L"符号"}, {list, L"汉字答案"}};
    // Two thirds of the list's width is certain to be too narrow for one line, which forces at
    // least two lines.
    const int32_t width = W(list) * 2 / 3;
    const kvr::RECT cell{10, 20, 10 + width, 20 + 3 * H()};
    // Only the wrap is computed here; nothing is drawn yet. Joining the 汉字答案 pieces afterwards
    // proves that no character was lost or repeated.
    const std::vector<ElementList> lines = WrapElements(width, row, r_.pages, r_.pages.answer, L"填空");
    ASSERT_GE(lines.size(), 2u);
    std::wstring joined;
    size_t pieces = 0;
    for (const ElementList& line : lines) {
        for (const DisplayElement& e : line) {
            if (e.kind != L"汉字答案") continue;
            joined += e.text;
            ++pieces;
        }
    }
    // The number and the sign fit on the first line, so every piece counted here belongs to the
    // long list.
    EXPECT_EQ(joined, list);

    DrawElementRow(cell, row, r_.pages, r_.pages.answer, L"填空", true);
    const std::vector<DrawCall> texts = Of(*r_.answer, Kind::Text);
    // The two extra texts are "123456" and the equals sign, which is drawn as text. The answer's
    // pieces follow at index 2 onward.
    ASSERT_EQ(texts.size(), 2 + pieces);
    for (const DrawCall& call : texts) {
        const kvr::TextRun& run = call.text;
        int32_t advance = 0;
        for (int32_t dx : run.dx) advance += dx;
        EXPECT_LE(run.origin.x + advance, cell.right) << kvr::WideToUtf8(run.text);
        EXPECT_GE(run.origin.y, cell.top);
        EXPECT_LE(run.origin.y + run.cellHeight, cell.bottom);
    }
    // Each piece of the list lies below the one before.
    for (size_t i = 3; i < texts.size(); ++i)
        EXPECT_GE(texts[i].text.origin.y, texts[i - 1].text.origin.y + H());
}

// Where a wrapped text parts: the widths leave the marked piece just too wide for the first line.
TEST_F(MathSheet, WrappedTextsPartOnlyWhereALineMayEnd) {
    const std::wstring blanks(40, L' ');
    const struct {
        std::wstring text;
        std::wstring firstLine;  // just wider than the line
        std::wstring expected;   // the first line
    } cases[] = {
        // Never inside a number: "56" goes on below whole.
        {L"2的倍数有(52,54,56,58,60)。", L"2的倍数有(52,54,56", L"2的倍数有(52,54,"},
        {L"3.75和12.5的和", L"3.75和12.", L"3.75和"},
        // A closing bracket keeps room to write in before it, and a full stop its bracket.
        {L"2的倍数有(" + blanks + L")。", L"2的倍数有(" + blanks + L")",
         L"2的倍数有(" + std::wstring(18, L' ')},
        {L"6的倍数有(6,12)。", L"6的倍数有(6,12)", L"6的倍数有(6,"},
        // Chinese characters part anywhere.
        {L"认真审题仔细计算", L"认真审题仔", L"认真审题"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kvr::WideToUtf8(c.text));
        // A width 1 below firstLine's width leaves that text just too wide, so the break lands at
        // the last permitted point before it.
        const std::vector<ElementList> lines =
            WrapElements(W(c.firstLine) - 1, {{c.text, L"汉字答案"}}, r_.pages, r_.pages.answer, L"填空");
        ASSERT_EQ(lines.size(), 2u);
        ASSERT_EQ(lines[0].size(), 1u);
        EXPECT_EQ(lines[0][0].text, c.expected);
        EXPECT_EQ(lines[0][0].text + lines[1].at(0).text, c.text);
    }
}

TEST_F(MathSheet, ElementsFlowWithTheirGap) {
    Question q;
    q.questionSide = {
        {L"3", L"数字"}, {L"加号", L"符号"}, {L"4", L"数字"}, {L"等号", L"符号"}, {L"填空", L"填空"}};
    q.answerSide = {
        {L"3", L"数字"}, {L"加号", L"符号"}, {L"4", L"数字"}, {L"等号", L"符号"}, {L"7", L"数字答案"}};
    DrawQuestion({10, 20, 300, 40, 0}, q, r_.pages, L"填空", false);

    // Single line, vertically centred; each element starts 5 pixels after the measured end of the
    // one before it, so none runs into the next.
    const int32_t y = 20 + (40 - H()) / 2;
    // The expected run starts at the cell's left edge. Each step adds the measured width plus the
    // page's 5-pixel gap.
    std::vector<Text> question;
    int32_t x = 10;
    for (const wchar_t* text : {L"3", L"+", L"4", L"=", L"□"}) {
        question.push_back({text, x, y});
        // For example, if W("3") were 8, "+" would start at 10 + 8 + 5 = 23.
        x += W(text) + 5;
    }
    EXPECT_EQ(Texts(*r_.question), question);
    // The question side draws no lines: its blank is the □ character, not an underline.
    EXPECT_TRUE(Lines(*r_.question).empty());
    // The box is a full-width sign: as wide as a Chinese character, not half of one.
    EXPECT_GE(W(L"□"), W(L"汉") * 3 / 4);

    std::vector<Text> answer = question;
    answer.back().text = L"7";
    EXPECT_EQ(Texts(*r_.answer), answer);
    // 5 pixels below the centred text, 2 wider each side.
    const int32_t d = (40 - H()) / 2 - 5;
    // The answer 7 takes the blank's place, so it starts where □ started.
    const int32_t at = answer.back().x;
    // The underline sits d above the cell bottom at 60. For instance, with H = 16, d = 12 - 5 = 7,
    // so the line lies at y 53, 5 below text that ends at 48.
    EXPECT_EQ(Lines(*r_.answer), (std::vector<Line>{{at - 2, 60 - d, at + W(L"7") + 2, 60 - d}}));
}

TEST_F(MathSheet, BlanksBySymbolAndStyle) {
    const struct {
        const wchar_t* text;
        const wchar_t* style;
        const wchar_t* mark;
    } cases[] = {
        {L"括号", L"填空", L"(   )"}, {L"括号", L"比较", L"○"},       {L"填空", L"填空", L"□"},
        {L"填空", L"比较", L"○"},     {L"下划线", L"比较", L"_____"}, {L"填空", L"挖空", L""},
    };
    for (const auto& c : cases) {
        r_.question->Clear();
        kvr::RECT flow{0, 0, 200, 40};
        DrawBlank(r_.pages, r_.pages.question, c.style, {c.text, L"填空"}, flow);
        const std::vector<Text> texts = Texts(*r_.question);
        // An empty mark means the 挖空 style, which leaves the space without drawing anything.
        if (*c.mark == 0) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, c.mark);
        }
        // The left edge advances by the mark's width plus the 5-pixel gap, even when the mark is
        // empty and only the gap remains.
        EXPECT_EQ(flow.left, 5 + TextWidth(r_.pages.question, c.mark));
    }
}

TEST_F(MathSheet, SignsAndTheWritingLine) {
    const struct {
        const wchar_t* name;
        const wchar_t* sign;
    } signs[] = {{L"加号", L"+"},    {L"减号", L"-"},    {L"等号", L"="},   {L"乘号", L"×"}, {L"除号", L"÷"},
                 {L"大于号", L"＞"}, {L"小于号", L"＜"}, {L"约等号", L"≈"}, {L"问号", L""}};
    for (const auto& s : signs) {
        r_.question->Clear();
        kvr::RECT flow{0, 0, 200, 40};
        DrawSymbol(r_.pages.question, r_.pages, {s.name, L"符号"}, false, flow);
        const std::vector<Text> texts = Texts(*r_.question);
        // 问号 draws no text, yet the check below still expects a 5-pixel advance for it.
        EXPECT_EQ(texts.size(), *s.sign ? 1u : 0u);
        if (!texts.empty()) {
            EXPECT_EQ(texts[0].text, s.sign);
        }
        EXPECT_EQ(flow.left, 5 + TextWidth(r_.pages.question, s.sign));
    }

    // As many underscores as the width holds after the 100 pixels kept free, at most 30.
    r_.question->Clear();
    kvr::RECT wide{0, 0, 400, 40};
    DrawSymbol(r_.pages.question, r_.pages, {L"下划线", L"符号"}, false, wide);
    // 100 of the 400 pixels are kept free, leaving 300 for underscores, with the count capped at
    // 30.
    const int32_t count = std::min(300 / W(L"_"), 30);
    const int32_t length = W(std::wstring(static_cast<size_t>(count), L'_'));
    // The run of underscores is drawn as one black line on the flow's bottom edge, not as text.
    EXPECT_EQ(Lines(*r_.question), (std::vector<Line>{{0, 40, length, 40}}));
    // The advance is the line's length plus the usual 5-pixel gap.
    EXPECT_EQ(wide.left, length + 5);
    EXPECT_TRUE(Texts(*r_.question).empty());

    // An answer sign is underlined first, 2 pixels wider than the sign each side.
    r_.answer->Clear();
    kvr::RECT flow{20, 0, 200, 40};
    DrawElement(flow, {L"大于号", L"符号答案"}, r_.pages, r_.pages.answer, L"比较");
    const int32_t d = (40 - H()) / 2 - 5;
    // The flow starts at x 20, so the line runs from 18 to 2 past the sign's right end.
    EXPECT_EQ(Lines(*r_.answer), (std::vector<Line>{{18, 40 - d, 20 + W(L"＞") + 2, 40 - d}}));
    // The underline comes before the sign in the recording.
    EXPECT_EQ(r_.answer->Calls().front().kind, Kind::Polyline);
}

TEST_F(MathSheet, FractionsStackTheirParts) {
    // The bar gap is 7: mid = (40 - 7) / 2 = 16; the numerator sits on it, the denominator 7 lower,
    // each centred over the wider part; the bar 3 below mid, 2 wider each side.
    const int32_t h = H();
    kvr::RECT flow{0, 0, 100, 40};
    DrawFraction(flow, r_.pages.question, r_.pages, {L"3,4", L"分数"}, false);
    // The stack is as wide as the wider of numerator and denominator, and each part is centred
    // within that width.
    const int32_t w = std::max(W(L"3"), W(L"4"));
    EXPECT_EQ(Texts(*r_.question),
              (std::vector<Text>{{L"3", (w - W(L"3")) / 2, 16 - h}, {L"4", (w - W(L"4")) / 2, 23}}));
    // The bar lies at mid + 3 = 19 and extends 2 pixels past the stack on each side, hence the
    // start at -2.
    EXPECT_EQ(Lines(*r_.question), (std::vector<Line>{{-2, 19, w + 2, 19}}));
    EXPECT_EQ(flow.left, w + 5);

    r_.question->Clear();
    kvr::RECT mixed{0, 0, 100, 40};
    DrawFraction(mixed, r_.pages.question, r_.pages, {L"1,12,13", L"分数"}, false);
    // The whole number, 2 pixels, then the stack as wide as its wider part.
    const int32_t x = W(L"1") + 2;
    // The parts of a mixed fraction are centred over the wider of its two parts, just as in a
    // plain one.
    const int32_t stack = std::max(W(L"12"), W(L"13"));
    EXPECT_EQ(Texts(*r_.question), (std::vector<Text>{{L"1", 0, (40 - h) / 2},
                                                      {L"12", x + (stack - W(L"12")) / 2, 16 - h},
                                                      {L"13", x + (stack - W(L"13")) / 2, 23}}));
    EXPECT_EQ(Lines(*r_.question), (std::vector<Line>{{x - 2, 19, x + stack + 2, 19}}));
    EXPECT_EQ(mixed.left, x + 5 + stack);
    // The whole number ends before the stack begins.
    EXPECT_LT(W(L"1"), x);

    r_.question->Clear();
    kvr::RECT four{0, 0, 100, 40};
    DrawFraction(four, r_.pages.question, r_.pages, {L"1,2,3,4", L"分数"}, false);
    // A value with four comma-separated parts is not drawn, and the flow does not move.
    EXPECT_TRUE(r_.question->Calls().empty());
    EXPECT_EQ(four.left, 0);

    // An answer fraction is underlined below both lines.
    const int32_t d = (40 - 2 * h) / 2 - 5;
    // The answer fraction's underline uses d computed from two text heights, because numerator and
    // denominator stack.
    kvr::RECT answer{0, 0, 100, 40};
    DrawElement(answer, {L"5,6", L"分数答案"}, r_.pages, r_.pages.answer, L"填空");
    // For a plain fraction the underline spans the wider part plus 2 on each side.
    EXPECT_EQ(Lines(*r_.answer).front(), (Line{-2, 40 - d, std::max(W(L"5"), W(L"6")) + 2, 40 - d}));
    kvr::RECT whole{0, 0, 100, 40};
    r_.answer->Clear();
    DrawElement(whole, {L"2,1,3", L"分数答案"}, r_.pages, r_.pages.answer, L"填空");
    const int32_t widest = std::max({W(L"2"), W(L"1"), W(L"3")});
    // For a mixed fraction the underline's right end is 2 * widest + 2, the widest of all three
    // parts taken twice.
    EXPECT_EQ(Lines(*r_.answer).front(), (Line{-2, 40 - d, 2 * widest + 2, 40 - d}));
}

TEST_F(MathSheet, GlyphStrokesWithOneHighlighted) {
    const struct {
        int index;
        std::vector<kvr::COLORREF> colours;
    } cases[] = {
        {1, {kvr::RGB(160, 160, 160), kvr::RGB(80, 80, 80)}},
        {0, {kvr::RGB(160, 160, 160), kvr::RGB(80, 80, 80)}},
        {5, {kvr::RGB(160, 160, 160), kvr::RGB(160, 160, 160)}},
    };
    for (const auto& c : cases) {
        r_.question->Clear();
        kvr::RECT flow{100, 50, 400, 120};
        DrawElement(flow, {std::wstring(kSampleOutline) + L";" + std::to_wstring(c.index), L"笔画答案"},
                    r_.pages, r_.pages.question, L"填空");
        const std::vector<DrawCall> fills = Of(*r_.question, Kind::Polygons);
        // The sample outline has two strokes, and each is filled as one polygon call.
        ASSERT_EQ(fills.size(), 2u);
        // Indices 0 and 1 both darken the second fill. Index 5 is past both strokes and leaves
        // both light.
        for (size_t i = 0; i < fills.size(); ++i) EXPECT_EQ(fills[i].brush.color, c.colours[i]) << c.index;
        // The flow's left edge ends at 140 whichever stroke is highlighted.
        EXPECT_EQ(flow.left, 140);
    }
    // The first stroke of 人: 30 points and 29 midpoints, moved to the flow's corner, 20 units a pixel.
    r_.question->Clear();
    kvr::RECT flow{100, 50, 400, 120};
    DrawGlyphOutline(flow, r_.pages.question, std::wstring(kSampleOutline) + L";1");
    const std::vector<kvr::POINT> polygon = Of(*r_.question, Kind::Polygons).at(0).points.at(0);
    // Each consecutive pair of points gets a midpoint in between, so 30 parsed points give 30 + 29
    // = 59 vertices.
    ASSERT_EQ(polygon.size(), 59u);
    EXPECT_EQ(polygon[0], (kvr::POINT{101, 86}));  // (22, 625)
    EXPECT_EQ(polygon[1], (kvr::POINT{101, 86}));

    // No ";": nothing drawn and no move.
    r_.question->Clear();
    kvr::RECT unmoved{0, 0, 100, 40};
    DrawGlyphOutline(unmoved, r_.pages.question, kSampleOutline);
    // Without the ";index" suffix, nothing is drawn and the flow's left edge stays where it was.
    EXPECT_TRUE(r_.question->Calls().empty());
    EXPECT_EQ(unmoved.left, 0);
}

TEST_F(MathSheet, PicturesFollowTheirFlags) {
    TempDir dir;
    testing::WritePicture(dir.path() / "lib" / "pictureFile" / "head.wmf", 362, 31);
    testing::WritePicture(dir.path() / "lib" / "pictureFile" / "bottom.wmf", 323, 24);
    PageLayout layout;
    layout.head = {59, 59, 378, 32, 0};
    layout.bottom = {59, 646, 378, 28, 0};
    CardInfo card;
    card.real[0] = 50;
    const struct {
        bool head, bottom;
        std::vector<int32_t> tops;
    } cases[] = {{true, true, {59, 646}}, {false, true, {646}}, {true, false, {59}}, {false, false, {}}};
    // Both pictures are written, so only the head and bottom flags decide which ones are played.
    for (const auto& c : cases) {
        r_.question->Clear();
        r_.answer->Clear();
        // No regions and no questions are passed, so the only rectangles recorded come from played
        // pictures.
        DrawMathSheet(r_.pages, layout, PathToWide(dir.path()), card, {}, {}, c.head, c.bottom,
                      CardBodyText(card));
        for (const kvr::RecordingDC* page : {r_.question, r_.answer}) {
            std::vector<int32_t> tops;
            // Each played picture is recognised by a rectangle whose top matches the layout's head
            // or bottom y, on both pages.
            for (const DrawCall& call : Of(*page, Kind::Rectangle)) tops.push_back(call.rect.top);
            EXPECT_EQ(tops, c.tops) << c.head << c.bottom;
        }
    }
}

TEST(SheetTextHelpers, SplittingAndParsing) {
    EXPECT_EQ(SplitByComma(L"1,2,3"), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_EQ(SplitByComma(L"7"), (std::vector<std::wstring>{L"7"}));
    // Empty fields at either end are kept, so a field count always equals the comma count plus
    // one.
    EXPECT_EQ(SplitByComma(L",a,"), (std::vector<std::wstring>{L"", L"a", L""}));
    EXPECT_EQ(RepeatText(3, L"_"), L"___");
    EXPECT_EQ(RepeatText(-1, L"_"), L"");
    EXPECT_EQ(RemoveSpaces(L" a b  c "), L"abc");

    // Text before the first index marker is dropped, and spaces inside a stroke are removed, so
    // "(1,2) (3,4)" becomes one string.
    EXPECT_EQ(SplitStrokes(L"#x#0:(1,2) (3,4)1:(5,6)"), (std::vector<std::wstring>{L"(1,2)(3,4)", L"(5,6)"}));
    EXPECT_EQ(SplitStrokes(L"no strokes"), std::vector<std::wstring>{});
    // Empty strokes are still returned in order, one for each marker.
    EXPECT_EQ(SplitStrokes(L"0::"), (std::vector<std::wstring>{L"", L""}));
    EXPECT_EQ(SplitStrokes(kSampleOutline).size(), 2u);

    const struct {
        const wchar_t* stroke;
        std::vector<kvr::POINT> points;
    } cases[] = {
        {L"(0,0)(40,20)", {{10, 25}, {11, 25}, {12, 26}}},
        {L"(20,40)", {{11, 27}}},
        {L"", {}},
        // A point without its "," or ")" ends the outline: no endless search.
        {L"(20,40)(60", {{11, 27}}},
        {L"(20,40)(60,80", {{11, 27}}},
        {L"((((", {}},
        {L"(1e300,5)", {}},
    };
    for (const auto& c : cases) {
        // Points are scaled by 1/20 and moved by the given origin. For example, (20,40) becomes x
        // = 10 + 20 / 20 = 11. An unreadable point or a number out of range ends the list but
        // keeps the points parsed before it.
        EXPECT_EQ(ParseOutlinePoints(c.stroke, {10, 20}, 20), c.points) << kvr::WideToUtf8(c.stroke);
    }
}

TEST_F(MathSheet, TextInRectBreaksOnlyWhenTooWide) {
    // Lines that fit, one below the other, holding the whole text in order.
    auto expectBroken = [&](const std::wstring& text, int32_t width, size_t minLines) {
        const std::vector<Text> lines = Texts(*r_.question);
        ASSERT_GE(lines.size(), minLines);
        std::wstring joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(W(lines[i].text), width) << testing::Narrow(lines[i].text);
            EXPECT_EQ(lines[i].x, 0);
            EXPECT_EQ(lines[i].y, static_cast<int32_t>(i) * H());
            joined += lines[i].text;
        }
        std::wstring expected = text;
        std::erase(expected, L'\n');
        EXPECT_EQ(joined, expected);
    };
    // The rectangle is exactly as wide as "abcd", so one line must hold it without a break.
    const int32_t width = W(L"abcd");
    DrawTextInRect(L"abcd", r_.pages.question, {0, 0, width, 40}, 0);
    EXPECT_EQ(Texts(*r_.question), (std::vector<Text>{{L"abcd", 0, 0}}));

    r_.question->Clear();
    // One pixel narrower than "abcd" must force at least one break.
    DrawTextInRect(L"abcd", r_.pages.question, {0, 0, width - 1, 40}, 0);
    expectBroken(L"abcd", width - 1, 2);

    r_.question->Clear();
    DrawTextInRect(L"ab\ncdef", r_.pages.question, {0, 0, width - 1, 80}, 0);
    expectBroken(L"ab\ncdef", width - 1, 2);
    // A newline forces a break at its place and is itself never drawn.
    EXPECT_EQ(Texts(*r_.question).front().text, L"ab");

    // A closed page draws nothing and measures nothing.
    MetafilePage closed;
    // A default MetafilePage has no device context, so both drawing and measuring are expected to
    // be no-ops.
    DrawTextInRect(L"abcd", closed, {0, 0, 10, 40}, 0);
    EXPECT_EQ(TextWidth(closed, L"abcd"), 0);
}

TEST_F(MathSheet, TitlesOfBothPages) {
    CardInfo card;
    card.text[2] = L"加法练习";
    card.real[0] = 50;
    const RegionList regions = {{59, 59, 248, 40, 0}, {59, 99, 243, 144, 0}};
    const Question q{{{L"1", L"数字"}}, {{L"1", L"数字"}}};
    DrawMathSheet(r_.pages, PageLayout{}, L"/nonexistent", card, {q}, regions, true, true,
                  CardBodyText(card));
    // Title font 100 / 7.6 = 13 bold, body 50 / 7.6 = 6; no pictures where the library has none.
    const std::vector<Text> title = Texts(*r_.question);
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[0].text, L"加法练习");
    // The title font is 100 / 7.6 = 13.2, which truncates to 13.
    EXPECT_EQ(Of(*r_.question, Kind::Text)[0].text.font.height, 13);
    EXPECT_EQ(Of(*r_.question, Kind::Text)[0].text.font.weight, 600);
    EXPECT_EQ(Of(*r_.question, Kind::Text)[1].text.font.height, 6);
    EXPECT_EQ(Of(*r_.question, Kind::Text)[1].text.font.weight, 200);
    // The body text is drawn in charset 134.
    EXPECT_EQ(Of(*r_.question, Kind::Text)[1].text.font.charSet, 134);
    // The answer page's title is the card's title with 答案 appended.
    EXPECT_EQ(Texts(*r_.answer)[0].text, L"加法练习答案");
    EXPECT_TRUE(Of(*r_.question, Kind::StretchImage).empty());

    CardInfo stroke = card;
    stroke.text[2] = L"数笔画";
    r_.question->Clear();
    r_.answer->Clear();
    DrawStrokeSheet(r_.pages, stroke, regions, 0.1f, {});
    // A 20-pixel cell centred in the title region {59, 59, 248, 40}.
    EXPECT_EQ(Texts(*r_.question), (std::vector<Text>{{L"数笔画", 59, 69}}));
    // The stroke sheet also appends 答案 to its answer title.
    EXPECT_EQ(Texts(*r_.answer)[0].text, L"数笔画答案");
    // The stroke title uses a fixed 20-pixel font, which is why it lands at 59 + (40 - 20) / 2 =
    // 69.
    EXPECT_EQ(Of(*r_.answer, Kind::Text)[0].text.font.height, 20);
}

TEST(PageMetafiles, FramesFromTheReferenceScreen) {
    std::vector<kvr::RECT> frames;
    kvr::FixedMetrics metrics;
    std::unique_ptr<PageMetafiles> pages = CreatePageMetafiles(
        {0, 0, 496, 702}, L"q", L"a", [&](const kvr::RECT& frame, const kvr::DeviceFacts& facts) {
            frames.push_back(frame);
            return std::make_unique<kvr::RecordingDC>(facts, &metrics);
        });
    // Each frame is the page rectangle times 25, so 496 * 25 = 12400 and 702 * 25 = 17550.
    EXPECT_EQ(frames, (std::vector<kvr::RECT>{{0, 0, 12400, 17550}, {0, 0, 12400, 17550}}));
    // The same factor of 25 is stored on each page as xFactor and yFactor.
    EXPECT_FLOAT_EQ(pages->question.xFactor, 25.0f);
    EXPECT_FLOAT_EQ(pages->answer.yFactor, 25.0f);
    EXPECT_EQ(pages->elementGap, 5);

    SelectFaceFont(pages->question, L"宋体", 20, true);
    SelectFaceFont(pages->question, L"楷体", 30, false);
    EXPECT_EQ(pages->question.dc->GetFont().faceName, L"楷体");
    EXPECT_EQ(pages->question.font->GetLogFont().weight, 200);
    // A face name too long for the face field is refused; the page keeps drawing in the last font.
    SelectFaceFont(pages->question, std::wstring(40, L'x'), 12, false);
    // After the refusal the page holds no font object. Text drawn next still uses the font last
    // selected into the DC.
    EXPECT_EQ(pages->question.font, nullptr);
    EXPECT_EQ(pages->question.dc->GetFont().faceName, L"楷体");

    // Recording pages are not files: closing writes nothing and says so.
    EXPECT_FALSE(ClosePageMetafiles(*pages));
    // The page's DC is released even though closing reports failure.
    EXPECT_EQ(pages->question.dc, nullptr);
}

TEST(PageMetafiles, PicturesPlayIntoBothPagesOrNotAtAll) {
    TempDir dir;
    testing::RecordingPages r;
    PageLayout layout;
    layout.head = {59, 59, 378, 32, 0};
    layout.bottom = {59, 646, 378, 28, 0};
    // The directory has no picture files yet, so both calls must leave both pages untouched.
    PlayHeadPicture(r.pages, layout, PathToWide(dir.path()));
    PlayBottomPicture(r.pages, layout, PathToWide(dir.path()));
    // Neither page receives anything, so a missing picture never reaches just one page.
    EXPECT_TRUE(r.question->Calls().empty());
    EXPECT_TRUE(r.answer->Calls().empty());

    testing::WritePicture(dir.path() / "lib" / "pictureFile" / "bottom.wmf", 323, 24);
    PlayBottomPicture(r.pages, layout, PathToWide(dir.path()));
    // The played bottom picture is recorded as a rectangle at the layout's bottom corner (59,
    // 646).
    const auto drawn = Of(*r.question, Kind::Rectangle);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect.left, 59);
    EXPECT_EQ(drawn[0].rect.top, 646);
    // The answer page receives exactly the same calls as the question page.
    EXPECT_EQ(r.answer->Calls(), r.question->Calls());
}

}  // namespace
}  // namespace pelgrum
