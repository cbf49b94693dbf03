// Geometry and content rules of the idiom fill-in, Schulte table and arithmetic drill sheets on the
// recording backend, at 600 and 300 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cardgen/runtime/cs_random.h"
#include "platform/gdi/recording_dc.h"
#include "sheets/puzzle_item.h"
#include "sheets/shuerte_item.h"
#include "sheets/shuxueti_item.h"
#include "tests/sheets/print/sheet_test_support.h"

using namespace kvr;

namespace {

// Answers every fetch with the given texts, in turn; fails when told to.
ContentTextsFetcher FixedTexts(std::vector<std::wstring> texts, bool succeed = true) {
    // Each call ignores the id, the third int and the target, clears `out`, and hands back `count`
    // texts cycling through `texts`. With two texts and a count of 3 it gives texts[0], texts[1],
    // texts[0]. `out` is filled even when `succeed` is false, so a failed fetch still leaves texts
    // behind.
    return [texts, succeed](const std::wstring&, int count, int, const MsgTarget&,
                            std::vector<std::wstring>& out) {
        out.clear();
        for (int i = 0; i < count; ++i) out.push_back(texts[i % texts.size()]);
        return succeed;
    };
}

// Top-left corners of the square outlines of side `side`, drawn as closed five-point polylines.
std::vector<POINT> Boxes(const RecordingDC& dc, int side) {
    std::vector<POINT> found;
    for (const DrawCall& c : dc.Calls()) {
        // Only polylines whose first point list has exactly five points can be a box outline.
        // Every other draw call, text included, is skipped.
        if (c.kind != DrawCall::Kind::Polyline || c.points.empty() || c.points.front().size() != 5) continue;
        const auto& p = c.points.front();
        // Only the top edge's width, the next edge's height and the closing point are checked. The
        // corners come back in the order the item drew them.
        if (p[1].x - p[0].x == side && p[2].y - p[1].y == side && p[4] == p[0]) found.push_back(p[0]);
    }
    return found;
}

// Every text draw call is kept, in recorded order and with duplicates, so callers can count how
// often a string was drawn.
std::vector<std::wstring> TextsDrawn(const RecordingDC& dc) {
    std::vector<std::wstring> found;
    for (const DrawCall& c : dc.Calls()) {
        if (c.kind == DrawCall::Kind::Text) found.push_back(c.text.text);
    }
    return found;
}

// Each 300 dpi row below is its 600 dpi row halved. Fields left uncommented are the item's own
// measures in printer pixels.
struct Dpi {
    int dpi;
    int left;        // left margin after the device setup
    int bodyTop;     // top of the body once the title moved the margin
    int cell;        // the item's box or line measure
    int pageHeight;  // VERTRES
    int pageWidth;   // HORZRES
};

// ---- idiom fill-in ----

const std::wstring kTwoIdioms = L"一X三四,五六X八\n一二三四,五六七八";

// Each fetched text is a question line, where X hides a character, then a newline and the full
// answer. Commas split the idioms. Three pages of puzzles with comma answers give six pages: a
// question page, then its answer page.
TEST(PuzzleItem, CommaAnswersGiveAnAnswerPageAfterEveryQuestionPage) {
    PuzzleItem item(FixedTexts({kTwoIdioms}));
    item.SetPages(3);
    ASSERT_EQ(item.Prepare(L"小学成语填空练习题/成语填空", L"成语填空"), 1);
    EXPECT_TRUE(item.HasAnswerPages());
    EXPECT_EQ(item.PageCount(), 6);
    EXPECT_EQ(item.Answers(), std::vector<std::wstring>(3, L"一二三四,五六七八"));
    // Prepared again (a second preview): still three puzzles, not six.
    ASSERT_EQ(item.Prepare(L"小学成语填空练习题/成语填空", L"成语填空"), 1);
    EXPECT_EQ(item.Texts().size(), 3u);
    EXPECT_EQ(item.PageCount(), 6);

    FixedMetrics metrics;
    // Odd pages are questions and even pages answers. Each shows two four-character idioms, so
    // eight boxes. 二 and 七 sit under the X marks, so they appear only on answer pages, while 一 is
    // on every page.
    for (int page = 1; page <= 6; ++page) {
        RecordingDC dc(PrinterPage(600), &metrics);
        item.SetupDevice(dc);
        item.DrawPage(dc, page);
        const auto texts = TextsDrawn(dc);
        auto has = [&](const std::wstring& t) { return std::count(texts.begin(), texts.end(), t); };
        EXPECT_EQ(Boxes(dc, item.Cell()).size(), 8u) << page;
        // Question pages leave the two hidden boxes empty; answer pages fill all eight.
        EXPECT_EQ(has(L"二") + has(L"七"), page % 2 == 1 ? 0 : 2) << page;
        EXPECT_EQ(has(L"一"), 1) << page;
        EXPECT_EQ(has(L"第 " + std::to_wstring(page) + L" 页"), 1);
        // The foot answer line is absent here because the answers have pages of their own.
        EXPECT_TRUE(
            std::none_of(texts.begin(), texts.end(), [](auto& t) { return t.starts_with(L"答案见："); }));
    }
}

TEST(PuzzleItem, GeometryAt600And300Dpi) {
    const Dpi cases[] = {
        {600, 372, 726, 236, 6814, 4760},
        {300, 186, 363, 118, 3407, 2380},
    };
    for (const Dpi& c : cases) {
        SCOPED_TRACE(c.dpi);
        // The blank after 三 leaves a box-sized gap, so 四 takes the fifth place. The answer has no
        // comma, so there are no answer pages and it goes to the foot instead.
        PuzzleItem item(FixedTexts({L"一X三 四,五\n一二三四"}));
        item.SetPages(1);
        ASSERT_EQ(item.Prepare(L"id", L"成语填空"), 1);
        EXPECT_FALSE(item.HasAnswerPages());
        FixedMetrics metrics;
        RecordingDC dc(PrinterPage(c.dpi), &metrics);
        item.SetupDevice(dc);
        item.DrawPage(dc, 1);
        ASSERT_EQ(item.Cell(), c.cell);
        // At 600 dpi the step is 236 + 20 = 256 and the font is 160. At 300 dpi they are 118 + 10
        // = 128 and 80.
        const int step = c.cell + 20 * c.dpi / 600;
        const int font = 160 * c.dpi / 600;
        // A blank leaves a place without a box; a comma starts the next row.
        EXPECT_EQ(Boxes(dc, c.cell), (std::vector<POINT>{{c.left, c.bodyTop},
                                                         {c.left + step, c.bodyTop},
                                                         {c.left + 2 * step, c.bodyTop},
                                                         {c.left + 4 * step, c.bodyTop},
                                                         {c.left, c.bodyTop + step}}));
        // The character's clip starts (cell − font) / 2 below the box top, 38 pixels at 600 dpi,
        // and ends at the box bottom. At 600 dpi 三 is clipped from x = 372 + 2 × 256 = 884.
        const int offset = (c.cell - font) / 2;
        EXPECT_EQ(ClipOf(dc, L"三"), (RECT{c.left + 2 * step, c.bodyTop + offset, c.left + 2 * step + c.cell,
                                           c.bodyTop + c.cell}));
        EXPECT_EQ(TextsOf(dc, L"三").front()->text.font.height, font);
        // The short answer at the foot, right-aligned above the page number.
        const int numberLine = c.dpi == 600 ? 537 : 268;
        ASSERT_FALSE(TextsOf(dc, L"答案见：一二三四").empty());
        EXPECT_EQ(ClipOf(dc, L"答案见：一二三四"),
                  (RECT{c.left, c.pageHeight - c.cell - numberLine, c.pageWidth - c.left, c.pageHeight}));
        EXPECT_EQ(ClipOf(dc, L"第 1 页"),
                  (RECT{c.left, c.pageHeight - numberLine, c.pageWidth - c.left, c.pageHeight}));
    }
}

// A text without a newline has no answer. With page numbers off, neither the foot answer nor the
// page label is drawn.
TEST(PuzzleItem, TextsWithoutAnswersAndFailedFetches) {
    PuzzleItem plain(FixedTexts({L"一X三四"}));
    plain.SetPages(2);
    plain.SetPageNumbers(false);
    ASSERT_EQ(plain.Prepare(L"id", L"t"), 1);
    EXPECT_EQ(plain.PageCount(), 2);
    FixedMetrics metrics;
    RecordingDC dc(PrinterPage(600), &metrics);
    plain.SetupDevice(dc);
    plain.DrawPage(dc, 1);
    for (const auto& t : TextsDrawn(dc)) {
        EXPECT_FALSE(t.starts_with(L"答案见") || t.starts_with(L"第 ")) << testing::PrintToString(t);
    }

    // The fetcher fills the texts yet reports failure. Prepare then returns 0, and the texts it
    // received must not be drawn.
    PuzzleItem failing(FixedTexts({kTwoIdioms}, false));
    failing.SetPages(2);
    EXPECT_EQ(failing.Prepare(L"id", L"t"), 0);
    // Drawn anyway (a bound book draws what it has): the texts kept from the failed fetch stay off
    // the page.
    RecordingDC after(PrinterPage(600), &metrics);
    failing.SetupDevice(after);
    failing.DrawPage(after, 1);
    EXPECT_TRUE(Boxes(after, failing.Cell()).empty());
}

// 21 pixels hold three 6-pixel boxes. A fourth would start at 28 and end at 34, past the right
// edge at 31, so 四 gets no box and the comma starts the second row at x = 10. Only the text before
// the newline is drawn.
TEST(PuzzleItem, PreviewDrawsSixPixelBoxesInsideItsRectangle) {
    PuzzleItem item;
    FixedMetrics metrics;
    RecordingDC dc(DeviceFacts::Screen(200, 200), &metrics);
    item.DrawPreview(dc, RECT{10, 20, 31, 200}, L"一二三四,五X\n答案");
    // Four boxes fit across 21 pixels only three times; the hidden box is an empty box.
    EXPECT_EQ(Boxes(dc, 6), (std::vector<POINT>{{10, 20}, {16, 20}, {22, 20}, {10, 26}, {16, 26}}));
    EXPECT_EQ(TextsOf(dc, L"五").front()->text.font.height, 4);
    EXPECT_TRUE(TextsOf(dc, L"答").empty());
}

// ---- Schulte tables ----

std::vector<int> TableNumbers(const ShuErTeItem& item, size_t table) {
    // The numbers of all tables lie in one flat vector. Table t takes the n² entries starting at t
    // × n²; for size 5, table 2 is entries 50 to 74.
    const size_t n2 = static_cast<size_t>(item.TableSize() * item.TableSize());
    return {item.Numbers().begin() + table * n2, item.Numbers().begin() + (table + 1) * n2};
}

// The reader only confirms that the resource is there. The text it sets is never checked; the
// return value decides whether Prepare succeeds.
ContentReader Available(bool yes = true) {
    return [yes](const std::wstring&, std::wstring& text) {
        text = L"x";
        return yes ? 1 : 0;
    };
}

// Two pages of 3 × 3 tables of size 5 give 18 tables of 25 numbers, 450 in all.
TEST(ShuErTeItem, EveryTableHoldsEachNumberOnceAndTwoPreparationsDiffer) {
    // A stopped clock: preparations in the same second must still differ.
    pelgrum::SetRandomClock([]() -> int64_t { return 1000; });
    ShuErTeItem item(Available());
    item.SetPages(2);
    item.SetTableSize(5);
    ASSERT_EQ(item.Prepare(L"益智—提高注意力/舒尔特表", L"舒尔特表"), 1);
    ASSERT_EQ(item.Numbers().size(), 18u * 25u);
    std::vector<int> sorted(25);
    for (int i = 0; i < 25; ++i) sorted[i] = i + 1;
    std::set<std::vector<int>> distinct;
    for (size_t t = 0; t < 18; ++t) {
        std::vector<int> table = TableNumbers(item, t);
        distinct.insert(table);
        std::sort(table.begin(), table.end());
        EXPECT_EQ(table, sorted) << t;
    }
    // All 18 tables are different arrangements, not one shuffle repeated.
    EXPECT_EQ(distinct.size(), 18u);
    const std::vector<int> first = item.Numbers();
    ASSERT_EQ(item.Prepare(L"益智—提高注意力/舒尔特表", L"舒尔特表"), 1);
    EXPECT_NE(item.Numbers(), first);
    // The clock is handed back so later tests draw from their own clock again.
    pelgrum::SetRandomClock(nullptr);

    // Page 2 starts at number 225: its first box shows the 226th number.
    FixedMetrics metrics;
    RecordingDC dc(PrinterPage(600), &metrics);
    item.SetupDevice(dc);
    item.DrawPage(dc, 2);
    const auto boxes = Boxes(dc, item.NumberCell());
    ASSERT_EQ(boxes.size(), 225u);
    const auto texts = TextsDrawn(dc);
    // The first text beginning with a digit is taken as the first number drawn, so headings must
    // not start with a digit.
    const auto firstNumber = std::find_if(
        texts.begin(), texts.end(), [](const std::wstring& t) { return !t.empty() && std::iswdigit(t[0]); });
    ASSERT_NE(firstNumber, texts.end());
    EXPECT_EQ(*firstNumber, std::to_wstring(item.Numbers()[225]));
}

TEST(ShuErTeItem, SizesAreClampedAndAFailedFetchGeneratesNothing) {
    // Sizes below 3, including negatives, become 3; sizes above 10 become 10; sizes from 3 to 10
    // stay as asked.
    const std::pair<int, int> sizes[] = {{0, 3}, {2, 3}, {3, 3}, {7, 7}, {10, 10}, {11, 10}, {-5, 3}};
    for (auto [asked, used] : sizes) {
        ShuErTeItem item(Available());
        item.SetTableSize(asked);
        item.SetPages(1);
        ASSERT_EQ(item.Prepare(L"id", L"t"), 1);
        EXPECT_EQ(item.TableSize(), used) << asked;
        // One page holds size² numbers for each table across and down.
        EXPECT_EQ(item.Numbers().size(),
                  static_cast<size_t>(used * used * item.TablesAcross() * item.TablesDown()));
    }
    // When the reader reports the resource missing, Prepare returns 0 and generates no numbers.
    ShuErTeItem offline(Available(false));
    EXPECT_EQ(offline.Prepare(L"id", L"t"), 0);
    EXPECT_TRUE(offline.Numbers().empty());
}

TEST(ShuErTeItem, GeometryAt600And300Dpi) {
    struct Case {
        int dpi;
        int size;
        int across, down;
        POINT first, second, below;  // tables 0, 1 and the first of the second row (x < 0: none)
        RECT timeLine;               // under table 0
    };
    // Rows are dpi, table size, tables across and down, then box corners and the time-line clip in
    // printer pixels. In the size 3 row, 708 is the table side, with 377 across and 590 down
    // between tables.
    const Case cases[] = {
        {600, 5, 3, 3, {372, 844}, {1789, 844}, {372, 2615}, {372, 2203, 1553, 2379}},
        {300, 5, 3, 3, {186, 422}, {894, 422}, {186, 1307}, {186, 1101, 776, 1189}},
        {600, 3, 4, 4, {372, 844}, {372 + 708 + 377, 844}, {372, 844 + 708 + 590}, {372, 1730, 1080, 1906}},
        {600, 10, 1, 1, {608 + 590, 844 + 708}, {-1, -1}, {-1, -1}, {1198, 4092, 1198 + 2362, 4268}},
        {300, 10, 1, 1, {304 + 295, 422 + 354}, {-1, -1}, {-1, -1}, {599, 2046, 599 + 1181, 2134}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, size " + std::to_string(c.size));
        ShuErTeItem item(Available());
        item.SetTableSize(c.size);
        item.SetPages(1);
        ASSERT_EQ(item.Prepare(L"id", L"舒尔特表"), 1);
        EXPECT_EQ(item.TablesAcross(), c.across);
        EXPECT_EQ(item.TablesDown(), c.down);
        FixedMetrics metrics;
        RecordingDC dc(PrinterPage(c.dpi), &metrics);
        item.SetupDevice(dc);
        item.DrawPage(dc, 1);
        const auto boxes = Boxes(dc, item.NumberCell());
        ASSERT_EQ(boxes.size(), static_cast<size_t>(c.size * c.size * c.across * c.down));
        const size_t n2 = static_cast<size_t>(c.size * c.size);
        EXPECT_EQ(boxes[0], c.first);
        // Rows of boxes: the n-th box starts the table's second line.
        EXPECT_EQ(boxes[c.size], (POINT{c.first.x, c.first.y + item.NumberCell()}));
        if (c.second.x >= 0) {
            EXPECT_EQ(boxes[n2], c.second);
        }
        if (c.below.x >= 0) {
            // Table 0 covers boxes 0 to n² − 1. Tables are drawn across a row before the next row,
            // so box n² × across is the first box of the first table in the second row.
            EXPECT_EQ(boxes[n2 * c.across], c.below);
        }
        const auto lines = TextsOf(dc, ShuErTeItem::kTimeLine);
        // Each table has its own time line, while the online line appears once per page.
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.across * c.down));
        EXPECT_EQ(lines.front()->text.clip, c.timeLine);
        ASSERT_EQ(TextsOf(dc, ShuErTeItem::kOnlineLine).size(), 1u);
        // No page number on this sheet.
        for (const auto& t : TextsDrawn(dc)) EXPECT_FALSE(t.starts_with(L"第 "));
    }
}

// ---- arithmetic drills ----

std::wstring Lines(const std::wstring& prefix, int count) {
    // Lines(L"A", 3) gives "A1\nA2\nA3\n", ending with a newline.
    std::wstring text;
    for (int i = 1; i <= count; ++i) text += prefix + std::to_wstring(i) + L"\n";
    return text;
}

TEST(ShuXueTiItem, TextsSplitIntoLines) {
    // A trailing newline adds no line, while an inner empty line is kept. A carriage return stays
    // in its line. An empty text has no lines, and a lone newline gives one empty line.
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L"a\nb\n", {L"a", L"b"}},
        {L"a\n\nb", {L"a", L"", L"b"}},
        {L"a\r\nb", {L"a\r", L"b"}},
        {L"", {}},
        {L"\n", {L""}},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(ShuXueTiItem::SplitLines(text), lines) << testing::PrintToString(text);
    }
}

TEST(ShuXueTiItem, PageNPrintsTheFirstThirtyLinesOfSetN) {
    // A set of 31 lines does not shift the next page; a set of 29 prints its 29.
    std::vector<std::wstring> sets = {Lines(L"A", 31), Lines(L"B", 29)};
    size_t next = 0;
    ShuXueTiItem item(
        [&](const std::wstring&, int count, int, const MsgTarget&, std::vector<std::wstring>& out) {
            out.clear();
            for (int i = 0; i < count; ++i) out.push_back(sets[next++ % sets.size()]);
            return true;
        });
    item.SetSets(2);
    ASSERT_EQ(item.Prepare(L"幼儿算术题/十以内加减法", L"十以内加减法"), 1);
    EXPECT_EQ(item.PageCount(), 2);
    FixedMetrics metrics;
    const std::pair<int, std::wstring> pages[] = {{1, L"A"}, {2, L"B"}};
    for (const auto& [page, prefix] : pages) {
        RecordingDC dc(PrinterPage(600), &metrics);
        item.SetupDevice(dc);
        item.DrawPage(dc, page);
        int lines = 0;
        // Texts of one character are not counted, so only the drill lines of set A or B are
        // counted.
        for (const auto& t : TextsDrawn(dc)) lines += t.size() > 1 && (t[0] == L'A' || t[0] == L'B');
        EXPECT_EQ(lines, page == 1 ? 30 : 29);
        EXPECT_FALSE(TextsOf(dc, prefix + L"1").empty());
        // A31 appears on neither page: the 31st line is dropped, not carried over to the next
        // set's page.
        EXPECT_TRUE(TextsOf(dc, L"A31").empty());
    }
}

TEST(ShuXueTiItem, GeometryAt600And300Dpi) {
    struct Case {
        Dpi d;
        int header;        // top of the header line
        int secondColumn;  // PHYSICALOFFSETX + page width / 2
        int gap;
        int numberLine;
    };
    const Case cases[] = {
        {{600, 490, 1198, 200, 6814, 4760}, 844, 2480, 118, 821},
        {{300, 245, 599, 100, 3407, 2380}, 422, 1240, 59, 410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d.dpi);
        ShuXueTiItem item(FixedTexts({Lines(L"L", 30)}));
        item.SetSets(1);
        ASSERT_EQ(item.Prepare(L"id", L"十以内加减法"), 1);
        FixedMetrics metrics;
        RecordingDC dc(PrinterPage(c.d.dpi), &metrics);
        item.SetupDevice(dc);
        item.DrawPage(dc, 1);
        EXPECT_EQ(item.LineGap(), c.gap);
        EXPECT_EQ(TextsOf(dc, L"时间:").front()->text.origin, (POINT{c.d.left, c.header}));
        EXPECT_EQ(TextsOf(dc, L"分数:").front()->text.origin, (POINT{c.secondColumn, c.header}));
        const int h = c.d.cell;
        const int top = c.d.bodyTop;
        // A line's clip runs from its column's left edge to the page width. Line k of a column
        // starts at top + (k − 1)(h + gap); at 600 dpi L15 starts at 1198 + 14 × 318 = 5650.
        EXPECT_EQ(ClipOf(dc, L"L1"), (RECT{c.d.left, top, c.d.pageWidth, top + h}));
        const int y15 = top + 14 * (h + c.gap);
        EXPECT_EQ(ClipOf(dc, L"L15"), (RECT{c.d.left, y15, c.d.pageWidth, y15 + h}));
        // Fifteen lines fill the first column, so L16 starts the second column at the body top.
        // Two columns give the 30 lines a page prints.
        EXPECT_EQ(ClipOf(dc, L"L16"), (RECT{c.secondColumn, top, c.d.pageWidth, top + h}));
        // The drill font is as tall as the line measure, 200 pixels at 600 dpi.
        EXPECT_EQ(TextsOf(dc, L"L16").front()->text.font.height, h);
        EXPECT_EQ(ClipOf(dc, L"第 1 页"),
                  (RECT{c.d.left, c.d.pageHeight - c.numberLine, c.d.pageWidth - c.d.left, c.d.pageHeight}));
    }
}

}  // namespace
