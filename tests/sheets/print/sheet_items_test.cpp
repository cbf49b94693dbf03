// Geometry of the page frame and of the lesson, character-table and plain text sheets on the
// recording backend, at 600 and 300 dpi.
#include <climits>

#include <gtest/gtest.h>

#include "platform/gdi/recording_dc.h"
#include "service/remote/remote_content.h"
#include "sheets/kewen_item.h"
#include "sheets/szb_item.h"
#include "sheets/wenben_item.h"
#include "tests/sheets/print/sheet_test_support.h"

using namespace kvr;

namespace {

// At 600 dpi with a physical offset of 100: 20 mm is trunc(20 × 600 / 25.4) = 472, less the offset
// gives a margin of 372; 15 mm gives a plain length of 354. A five-character title of 300-wide
// cells starts at (4760 − 1500 − 100) / 2 = 1580.
TEST(PageFrame, MillimetresTitleAndOutlinesFollowTheDevice) {
    FixedMetrics metrics;
    RecordingDC dc(DeviceFacts::Page(600, 4960, 7016, 100, 100, 4760, 6814), &metrics);
    EXPECT_EQ(MarginX(dc, 20), 372);
    EXPECT_EQ(LengthX(dc, 15), 354);
    EXPECT_EQ(TitleStartX(dc, PageFrame{}, 5, 300), 1580);

    PageFrame frame;
    frame.topMargin = 300;
    DrawTitleLine(dc, frame, SheetFont(L"仿宋"), 1.0, L"春天", 300);
    // With the same centring, two 300-wide cells start at (4760 − 600 − 100) / 2 = 2030. Each clip
    // is one cell wide and runs 300 down from the top margin.
    EXPECT_EQ(ClipOf(dc, L"春"), (RECT{2030, 300, 2330, 600}));
    EXPECT_EQ(ClipOf(dc, L"天"), (RECT{2330, 300, 2630, 600}));
    EXPECT_EQ(TextsOf(dc, L"春").front()->text.font.height, 160);
}

// Millimetres times the resolution is worked out wide: a margin of 3579140 mm at 600 dpi passes 32
// bits in the product though the result fits.
TEST(PageFrame, MillimetresDoNotOverflowInTheProduct) {
    // One row per input. X and Y must agree because the page is built with the same offset on both
    // axes.
    struct Case {
        int mm;
        int dpi;
        int offset;
        int margin;  // trunc(mm × dpi / 25.4 − offset)
        int length;  // trunc(mm × dpi / 25.4)
    };
    // 3579140 × 600 = 2147484000, just past INT_MAX, yet /25.4 gives 84546614. Negative
    // millimetres truncate toward zero (−472, then −572 after the offset). INT_MAX millimetres is
    // expected to come back as INT_MAX, not wrap.
    const Case cases[] = {
        {20, 600, 100, 372, 472},    {3579140, 600, 100, 84546514, 84546614}, {297, 9600, 0, 112251, 112251},
        {-20, 600, 100, -572, -472}, {INT_MAX, 600, 0, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mm) + " mm at " + std::to_string(c.dpi) + " dpi");
        // No metrics are passed here, because only the unit conversions are exercised.
        RecordingDC dc(DeviceFacts::Page(c.dpi, 4960, 7016, c.offset, c.offset, 4760, 6814));
        EXPECT_EQ(MarginX(dc, c.mm), c.margin);
        EXPECT_EQ(MarginY(dc, c.mm), c.margin);
        EXPECT_EQ(LengthX(dc, c.mm), c.length);
        EXPECT_EQ(LengthY(dc, c.mm), c.length);
    }
}

// CR or CR LF ends a polygon. A terminator at the very end adds no empty polygon, but an empty
// line in the middle does (sizes 1, 0, 1). Text after the last terminator still forms a polygon.
// Malformed points are dropped one by one, so in the last case only (2,3) survives.
TEST(PageFrame, OutlineTextsParseIntoPolygons) {
    struct Case {
        const wchar_t* text;
        std::vector<size_t> pointsPerPolygon;
    };
    const Case cases[] = {
        {L"(0,0)(768,0)(768,768)\r(10,10)(20,10)(20,20)\r", {3, 3}},
        {L"0:(0,0) (768,0) (768,768)\r\n1:(10,10) (20,10) (20,20)\r\n", {3, 3}},  // CR LF ends after it
        {L"(1,2)\r\r(3,4)", {1, 0, 1}},                                           // an empty line
        {L"", {}},
        {L"(1,)(2,3)(x,4)(5,6", {1}},  // broken points are skipped, the rest kept
    };
    for (const Case& c : cases) {
        const GlyphOutline outline = ParseOutlineCoords(c.text);
        std::vector<size_t> sizes;
        for (const auto& polygon : outline) sizes.push_back(polygon.size());
        EXPECT_EQ(sizes, c.pointsPerPolygon) << testing::PrintToString(std::wstring(c.text));
    }

    FixedMetrics metrics;
    RecordingDC dc(DeviceFacts::Page(600, 4960, 7016, 0, 0, 4960, 7016), &metrics);
    // The 768-unit design square is scaled to 360 and moved to (1000, 2000), so (768,768) lands at
    // (1360, 2360). The trailing "\r\r" yields a second, empty polygon that must produce no fill.
    PaintOutline(dc, ParseOutlineCoords(L"(0,0)(768,0)(768,768)\r\r"), 360, 0, 1000, 2000, 0xA0A0A0);
    ASSERT_EQ(FillsOf(dc).size(), 1u);  // the empty polygon paints nothing
    const DrawCall& fill = *FillsOf(dc).front();
    EXPECT_EQ(fill.points.front(), (std::vector<POINT>{{1000, 2000}, {1360, 2000}, {1360, 2360}}));
    EXPECT_EQ(fill.brush.color, 0xA0A0A0u);
    EXPECT_EQ(fill.fillMode, ALTERNATE);
}

// The lesson text is cut into rows of ten and pages of ten rows.
TEST(KeWenItem, PrepareSplitsRowsAndPages) {
    struct Case {
        const char* name;
        std::wstring text;
        std::vector<std::wstring> pages;
    };
    const std::wstring x25(25, L'字');
    const std::wstring full(100, L'字');
    const std::wstring rowAndBreak = std::wstring(10, L'字') + L"\n" + L"天";
    // A page holds 100 characters, so 101 spill one onto a second page. A newline right after a
    // full row is dropped because the row already ended. Input made only of newlines yields no
    // pages at all.
    const Case cases[] = {
        {"25 characters, one page", x25, {x25}},
        {"101 characters, two pages", full + L"天", {full, L"天"}},
        {"a line break inside a row stays", L"ab\ncd", {L"ab\ncd"}},
        {"a line break after a full row is dropped", rowAndBreak, {std::wstring(10, L'字') + L"天"}},
        {"only line breaks", L"\n\n\n", {}},
    };
    for (const Case& c : cases) {
        KeWenItem item(OutlinesOf({}));
        // Prepare reports 1 in every case, including the one that produces no pages.
        EXPECT_EQ(item.Prepare(c.text, {}, L"", {}), 1);
        EXPECT_EQ(item.PageTexts(), c.pages) << c.name;
        EXPECT_EQ(item.PageCount(), static_cast<int>(c.pages.size())) << c.name;
    }

    // Ten rows each ended by a line break fill a page; pinyin follow their characters.
    std::wstring rows;
    std::vector<std::wstring> pinyin;
    // Each "天\n" is one full row, so 11 of them make two pages with the eleventh row alone on page
    // 2. The empty pinyin entry paired with each newline stays aligned, so page 2's pinyin is
    // {tiān, ""}.
    for (int i = 0; i < 11; ++i) {
        rows += L"天\n";
        pinyin.insert(pinyin.end(), {L"tiān", L""});
    }
    KeWenItem item(OutlinesOf({}));
    item.Prepare(rows, pinyin, L"", {});
    ASSERT_EQ(item.PageCount(), 2);
    EXPECT_EQ(item.PagePinyin()[1], (std::vector<std::wstring>{L"tiān", L""}));
}

// One set of expected device-unit values per resolution, shared by the lesson and character-table
// geometry suites. The 300-dpi values are the 600-dpi ones halved and truncated.
struct Resolution {
    int dpi;
    int left, top, bottom, cell, rowGap, columnGap;
    int titleX;      // first title cell of a two-character title
    int titleWidth;  // 360 in 600-dpi units
    int titleShift;  // 20 mm down after the title
};

class KeWenGeometry : public testing::TestWithParam<Resolution> {};

TEST_P(KeWenGeometry, TitleGridGlyphsAndFooterLandWhereTheSheetPutsThem) {
    const Resolution r = GetParam();
    const double scale = r.dpi / 600.0;
    FixedMetrics metrics;
    RecordingDC dc(PrinterPage(r.dpi), &metrics);
    KeWenItem item(OutlinesOf({{L'小', 1}}));
    item.SetLayout(KeWenItem::kReading);
    std::wstring text = L"小";
    // One 小 plus 200 手 is 201 characters: 100 + 100 + 1 across three pages.
    text += std::wstring(200, L'手');  // three pages
    item.Prepare(text, {L"xiǎo"}, L"小手", {L"xiǎo", L"shǒu"});
    item.SetAdvert(L"广告");
    // The frame, cell and gap values checked next are read after SetupDevice has been called on
    // this device.
    item.SetupDevice(dc);
    EXPECT_EQ(item.Frame().leftMargin, r.left);
    EXPECT_EQ(item.Frame().topMargin, r.top);
    EXPECT_EQ(item.Frame().bottomMargin, r.bottom);
    EXPECT_EQ(item.Cell(), r.cell);
    EXPECT_EQ(item.RowGap(), r.rowGap);
    EXPECT_EQ(item.ColumnGap(), r.columnGap);

    item.DrawTitle(dc);
    // The grid is drawn for page 2 but the glyphs for page 1. The footer below reads 第2页, which is
    // the number given to DrawGrid.
    item.DrawGrid(dc, 2);
    item.DrawGlyphs(dc, 1);

    // Title pinyin above the title characters.
    const int bottom = 4 * r.top;
    EXPECT_EQ(ClipOf(dc, L"shǒu"),
              (RECT{r.titleX + r.titleWidth, r.top, r.titleX + 2 * r.titleWidth, bottom}));
    const auto titleChar = TextsOf(dc, L"小");
    ASSERT_FALSE(titleChar.empty());
    EXPECT_EQ(titleChar.front()->text.clip,
              (RECT{r.titleX, static_cast<int>(r.top + scale * 160), r.titleX + r.titleWidth, bottom}));

    // Grid: ten rows of ten cells below the title and the first pinyin band.
    const int top = r.top + r.titleShift;
    // At 600 dpi, top = 325 + 472 = 797, and the first cell lies one unit inside the pinyin band
    // at (373, 797 + 188 + 1 = 986). The next column is 354 + 47 = 401 to the right, at 774. The
    // next row is 354 + 188 = 542 lower, at 1528.
    const auto cells = CellOrigins(dc, r.cell);
    ASSERT_EQ(cells.size(), 100u);
    EXPECT_EQ(cells[0], (POINT{r.left + 1, top + r.rowGap + 1}));
    EXPECT_EQ(cells[1], (POINT{r.left + 1 + r.cell + r.columnGap, top + r.rowGap + 1}));
    EXPECT_EQ(cells[10], (POINT{r.left + 1, top + r.rowGap + 1 + r.cell + r.rowGap}));

    // Footer: the page counter above the advertising line.
    const int pageWidth = 4760 * r.dpi / 600;
    const int pageHeight = 6814 * r.dpi / 600;
    EXPECT_EQ(ClipOf(dc, L"共3页   第2页"),
              (RECT{r.left, pageHeight - r.bottom, pageWidth - r.left, pageHeight}));
    const auto advert = TextsOf(dc, L"广告");
    ASSERT_EQ(advert.size(), 1u);
    EXPECT_EQ(advert.front()->text.clip->top, pageHeight - r.bottom + static_cast<int>(scale * 120));
    EXPECT_EQ(advert.front()->text.color, kAdvertColor);

    // The first character: its pinyin band, and its outline inset in the cell, both scaled.
    const int y = top + 1;
    // At 600 dpi the cell's pinyin clip is (373, 818, 727, 986), sitting in the band above the
    // cell. The title's own xiǎo is drawn first, so the cell's is index 1.
    const auto cellPinyin = TextsOf(dc, L"xiǎo");  // the title's first, then the cell's
    ASSERT_EQ(cellPinyin.size(), 2u);
    EXPECT_EQ(cellPinyin[1]->text.clip,
              (RECT{r.left + 1, static_cast<int>(y + scale * 20), r.left + 1 + r.cell, y + r.rowGap}));
    const auto fills = FillsOf(dc);
    // 小 has a one-stroke outline whose first triangle spans the design square. Its points 0 and 2
    // are therefore the inset corners: (433, 1046) and (667, 1280) at 600 dpi, with size 354 − 120
    // = 234.
    ASSERT_EQ(fills.size(), 1u);  // 手 has no outline: drawn as text
    const int inset = static_cast<int>(scale * 60);
    const int size = r.cell - static_cast<int>(scale * 120);
    EXPECT_EQ(fills[0]->points.front()[0], (POINT{r.left + 1 + inset, y + r.rowGap + inset}));
    EXPECT_EQ(fills[0]->points.front()[2], (POINT{r.left + 1 + inset + size, y + r.rowGap + inset + size}));
    EXPECT_EQ(fills[0]->brush.color, kBlack);
    const auto fallback = TextsOf(dc, L"手");
    // 手 has no outline, so the other 99 cells of page 1 draw it as text, in a font as tall as the
    // outline size.
    ASSERT_GE(fallback.size(), 99u);
    EXPECT_EQ(fallback.back()->text.font.height, size);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, KeWenGeometry,
                         testing::Values(Resolution{600, 372, 325, 466, 354, 188, 47, 1970, 360, 472},
                                         Resolution{300, 186, 162, 233, 177, 94, 23, 985, 180, 236}),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

// Each layout gets a fresh item and is drawn through the same steps, so only the layout value
// differs.
TEST(KeWenItem, LayoutsChooseGlyphColourSizeAndRuling) {
    FixedMetrics metrics;
    const std::wstring text = L"小，";
    const std::vector<std::wstring> pinyin = {L"xiǎo", L""};
    auto draw = [&](int layout, RecordingDC& dc) {
        KeWenItem item(OutlinesOf({{L'小', 1}, {L'，', 1}}));
        item.SetLayout(layout);
        item.Prepare(text, pinyin, L"", {});
        item.SetupDevice(dc);
        item.DrawTitle(dc);
        item.DrawGrid(dc, 1);
        item.DrawGlyphs(dc, 1);
    };

    RecordingDC tracing(PrinterPage(600), &metrics);
    draw(KeWenItem::kTracing, tracing);
    ASSERT_EQ(FillsOf(tracing).size(), 2u);
    EXPECT_EQ(FillsOf(tracing)[0]->brush.color, kTracingGrey);
    // In the tracing layout the glyph fills the whole cell with no inset: (373 + 354, 986 + 354).
    // Both 小 and the comma are filled grey.
    EXPECT_EQ(FillsOf(tracing)[0]->points.front()[2], (POINT{373 + 354, 986 + 354}));  // the whole cell

    // Pinyin only: the character is left for the child, the punctuation is printed in black.
    RecordingDC pinyinOnly(PrinterPage(600), &metrics);
    draw(KeWenItem::kPinyinOnly, pinyinOnly);
    ASSERT_EQ(FillsOf(pinyinOnly).size(), 1u);
    // The only fill is the comma in the second cell, at x = 373 + 354 + 47 = 774.
    EXPECT_EQ(FillsOf(pinyinOnly)[0]->points.front()[0].x, 373 + 354 + 47);
    EXPECT_EQ(FillsOf(pinyinOnly)[0]->brush.color, kBlack);
    EXPECT_EQ(TextsOf(pinyinOnly, L"xiǎo").size(), 1u);

    // Characters only: no pinyin, four ruled lines per row instead of cells.
    RecordingDC charsOnly(PrinterPage(600), &metrics);
    draw(KeWenItem::kCharactersOnly, charsOnly);
    EXPECT_TRUE(TextsOf(charsOnly, L"xiǎo").empty());
    EXPECT_TRUE(CellOrigins(charsOnly, 354).empty());
    std::vector<int> lineYs;
    for (const DrawCall& c : charsOnly.Calls()) {
        // Only horizontal polylines starting at the left edge are counted. Each must reach across
        // ten cells and gaps: 373 + 401 × 10 = 4383.
        if (c.kind == DrawCall::Kind::Polyline && c.points.front()[0].y == c.points.front()[1].y &&
            c.points.front()[0].x == 373) {
            lineYs.push_back(c.points.front()[0].y);
            EXPECT_EQ(c.points.front()[1].x, 373 + (354 + 47) * 10);
        }
    }
    // Forty lines are four per row over ten rows. Within a row they are 70 apart starting at 798.
    // The next row starts 354 + 188 = 542 lower, at 1340.
    ASSERT_EQ(lineYs.size(), 40u);
    EXPECT_EQ(std::vector<int>(lineYs.begin(), lineYs.begin() + 5),
              (std::vector<int>{798, 798 + 70, 798 + 140, 798 + 210, 798 + 354 + 188}));
}

// The text fills only page 1, so page 2 still gets its title, its 100 cells and a footer reading
// 第2页 of 共1页, but no glyph fills or cell pinyin. The two title pinyin for a one-character title
// are not drawn either.
TEST(KeWenItem, PageBeyondTheCountDrawsFrameWithoutGlyphs) {
    FixedMetrics metrics;
    RecordingDC dc(PrinterPage(600), &metrics);
    KeWenItem item(OutlinesOf({{L'小', 2}}));
    item.Prepare(L"小", {L"xiǎo"}, L"小", {L"xiǎo", L"extra"});
    item.SetupDevice(dc);
    item.DrawTitle(dc);
    item.DrawGrid(dc, 2);
    item.DrawGlyphs(dc, 2);
    EXPECT_TRUE(FillsOf(dc).empty());
    EXPECT_TRUE(TextsOf(dc, L"xiǎo").empty());  // a title whose pinyin do not match gets none
    EXPECT_EQ(CellOrigins(dc, 354).size(), 100u);
    EXPECT_EQ(TextsOf(dc, L"共1页   第2页").size(), 1u);
}

// The glyph face chosen after start-up reaches the sheet's text as well as its outlines.
TEST(KeWenItem, TakesTheGlyphFaceWhenItPrepares) {
    // The face source gives 仿宋 while both items are built and 楷体 when they prepare. It is cleared
    // before drawing, so the expected 楷体 shows that the face is taken at Prepare.
    SetGlyphFontFaceSource([] { return std::wstring(L"仿宋"); });
    KeWenItem lesson(OutlinesOf({}));
    SZBItem table(OutlinesOf({{L'小', 3}}));
    SetGlyphFontFaceSource([] { return std::wstring(L"楷体"); });
    lesson.Prepare(L"小", {L"xiǎo"}, L"小", {L"xiǎo"});
    table.Prepare(L"小", {L"xiǎo"}, L"小");
    SetGlyphFontFaceSource(nullptr);
    FixedMetrics metrics;
    RecordingDC dc(PrinterPage(600), &metrics);
    lesson.SetupDevice(dc);
    lesson.DrawTitle(dc);
    lesson.DrawGlyphs(dc, 1);
    table.SetupDevice(dc);
    table.DrawPage(dc, 1);
    for (const DrawCall* text : TextsOf(dc, L"xiǎo")) EXPECT_EQ(text->text.font.faceName, L"楷体");
    // The three texts are the lesson's title pinyin, the lesson's cell pinyin and the table's
    // pinyin.
    EXPECT_EQ(TextsOf(dc, L"xiǎo").size(), 3u);
}

TEST(SZBItem, PrepareRunsEachCharacterOverRowsAndPages) {
    struct Case {
        const char* name;
        std::map<wchar_t, int> strokes;
        std::wstring text;
        std::vector<std::wstring> pages;
        std::vector<int> startSteps;
    };
    // 八 fills eight rows with eight characters of 9 strokes; 繁 has 25 strokes (3 rows).
    const std::wstring eight(8, L'八');
    // A character takes one cell for its whole form plus one per stroke, ten cells to a row. Nine
    // strokes fill one row; ten strokes take two, so five 十 fit on a page. After eight 八 rows, two
    // rows remain: 繁 shows whole plus steps 1–19 there, and the next page starts at step 19. With
    // 125 strokes, page 2's 100 cells reach step 119. Characters without an outline, including the
    // newline, are skipped.
    const Case cases[] = {
        {"9 strokes take one row", {{L'九', 9}}, L"九", {L"九"}, {0}},
        {"ten rows exactly end the page",
         {{L'九', 9}},
         std::wstring(11, L'九'),
         {std::wstring(10, L'九'), L"九"},
         {0, 0}},
        {"10 strokes take two rows",
         {{L'十', 10}},
         std::wstring(6, L'十'),
         {std::wstring(5, L'十'), L"十"},
         {0, 0}},
        {"a long character continues on the next page",
         {{L'八', 9}, {L'繁', 25}},
         eight + L"繁",
         {eight + L"繁", L"繁"},
         {0, 19}},
        {"a character longer than a further page runs on",
         {{L'八', 9}, {L'繁', 125}},
         eight + L"繁",
         {eight + L"繁", L"繁", L"繁"},
         {0, 19, 119}},
        {"characters without an outline are left out", {{L'九', 9}}, L"九?\n九", {L"九九"}, {0}},
        {"a table of unknown characters has no pages", {}, L"abc", {}, {}},
    };
    for (const Case& c : cases) {
        SZBItem item(OutlinesOf(c.strokes));
        // As with the lesson sheet, Prepare returns 1 even when no pages result.
        EXPECT_EQ(item.Prepare(c.text, {}, L"表"), 1);
        EXPECT_EQ(item.PageTexts(), c.pages) << c.name;
        EXPECT_EQ(item.PageStartSteps(), c.startSteps) << c.name;
    }
}

class SZBGeometry : public testing::TestWithParam<Resolution> {};

TEST_P(SZBGeometry, CellsShowTheWholeCharacterThenStrokeSteps) {
    const Resolution r = GetParam();
    const double scale = r.dpi / 600.0;
    FixedMetrics metrics;
    RecordingDC dc(PrinterPage(r.dpi), &metrics);
    SZBItem item(OutlinesOf({{L'八', 9}, {L'繁', 25}}));
    item.Prepare(std::wstring(8, L'八') + L"繁", std::vector<std::wstring>(9, L"bā"), L"生字");
    item.SetAdvert(L"广告");
    item.SetupDevice(dc);
    EXPECT_EQ(item.Frame().leftMargin, r.left);
    EXPECT_EQ(item.Frame().topMargin, r.top);
    EXPECT_EQ(item.Frame().bottomMargin, r.bottom);
    EXPECT_EQ(item.Cell(), r.cell);
    EXPECT_EQ(item.RowGap(), r.rowGap);

    // Page 2 holds the rest of 繁: strokes 1-20 up to the whole character in one row, no pinyin.
    item.DrawPage(dc, 2);
    // SZB moves down 236 after the title, not 472, so at 600 dpi the first cell is at (373, 372 +
    // 236 + 188 + 1 = 797).
    const int top = r.top + r.titleShift;
    const auto cells = CellOrigins(dc, r.cell);
    ASSERT_EQ(cells.size(), 100u);
    EXPECT_EQ(cells[0], (POINT{r.left + 1, top + r.rowGap + 1}));
    const auto fills = FillsOf(dc);
    // Page 2's six cells show steps 20 to 25, each painting all strokes so far: 20 + 21 + … + 25 =
    // 135 fills.
    ASSERT_EQ(fills.size(), 20 + 21 + 22 + 23 + 24 + 25u);
    EXPECT_EQ(fills.front()->brush.color, kTracingGrey);
    // The last cell paints all 25 polygons; its first spans the cell from its corner.
    EXPECT_EQ(fills[fills.size() - 25]->points.front()[0],
              (POINT{r.left + 1 + 5 * (r.cell + r.columnGap), top + 1 + r.rowGap}));
    EXPECT_TRUE(TextsOf(dc, L"bā").empty());
    const int pageHeight = 6814 * r.dpi / 600;
    // Unlike the lesson footer, the advert clip starts right at pageHeight − bottom: 6814 − 537 =
    // 6277 at 600 dpi.
    EXPECT_EQ(ClipOf(dc, L"广告")->top, pageHeight - r.bottom);

    // Page 1: each 八 in black with its pinyin, then its nine steps; the ninth row holds 繁 whole.
    dc.Clear();
    // The recording is cleared and the device set up again, so the page 1 checks see only page 1's
    // calls.
    item.SetupDevice(dc);
    item.DrawPage(dc, 1);
    EXPECT_EQ(ClipOf(dc, L"生"), (RECT{r.titleX, r.top, r.titleX + r.titleWidth, 2 * r.top}));
    const auto pinyin = TextsOf(dc, L"bā");
    ASSERT_EQ(pinyin.size(), 9u);
    EXPECT_EQ(pinyin[0]->text.clip,
              (RECT{static_cast<int>(r.left + 1 + scale * 5), static_cast<int>(top + 1 + scale * 20),
                    r.left + 1 + 4760 * r.dpi / 600, top + 1 + r.rowGap}));
    const auto page1 = FillsOf(dc);
    // Each 八 paints 9 polygons whole plus 1 + … + 9 = 45 across its steps. 繁 paints 25 whole plus
    // 1 + … + 19 = 190. At 600 dpi that is 432 + 215 = 647 fills.
    ASSERT_EQ(page1.size(), 8u * (9 + 45) + 25 + 19 * 20 / 2);
    EXPECT_EQ(page1.front()->brush.color, kBlack);
    // The first fill is the whole 八 in black, spanning its cell to (727, 1151) at 600 dpi.
    EXPECT_EQ(page1.front()->points.front()[2], (POINT{r.left + 1 + r.cell, top + 1 + r.rowGap + r.cell}));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, SZBGeometry,
                         // titleX: two characters of width 200 (100 at 300 dpi); titleShift 10 mm.
                         testing::Values(Resolution{600, 372, 372, 537, 354, 188, 47, 2130, 200, 236},
                                         Resolution{300, 186, 186, 268, 177, 94, 23, 1065, 100, 118}),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

TEST(WenBenItem, OnePageOfWrappedTextUnderTheTitle) {
    std::wstring asked;
    // The reader gets the resource id, fills in the text and returns its status. Prepare passes
    // that status back, so a reader returning 0 makes Prepare return 0.
    WenBenItem item([&](const std::wstring& id, std::wstring& text) {
        asked = id;
        text = L"第一行\n" + std::wstring(200, L'字');
        return 1;
    });
    ASSERT_EQ(item.Prepare(L"文本/家长须知", L"须知"), 1);
    EXPECT_EQ(asked, L"文本/家长须知");
    EXPECT_EQ(item.PageCount(), 1);

    FixedMetrics metrics;
    RecordingDC dc(PrinterPage(600), &metrics);
    item.SetupDevice(dc);
    item.DrawPage(dc, 1);
    // 20 mm margins: left 372, top 372 + 13 mm (307) after the title.
    EXPECT_EQ(ClipOf(dc, L"须"), (RECT{(4760 - 600 - 100) / 2, 372, (4760 - 600 - 100) / 2 + 300, 744}));
    const auto first = TextsOf(dc, L"第一行");
    ASSERT_EQ(first.size(), 1u);
    // The body clip runs from the left margin to 4760 − 372 and from 372 + 307 = 679 to the page
    // bottom, in a 120-high font.
    EXPECT_EQ(first.front()->text.clip, (RECT{372, 372 + 307, 4760 - 372, 6814}));
    EXPECT_EQ(first.front()->text.font.height, 120);
    // The long paragraph wraps between characters within the margins.
    int wrapped = 0;
    for (const DrawCall& c : dc.Calls()) {
        if (c.kind == DrawCall::Kind::Text && c.text.text.find(L'字') != std::wstring::npos) {
            ++wrapped;
            // The test takes each character's advance as 105 units, and every wrapped piece must
            // end inside the right margin.
            EXPECT_LE(c.text.origin.x + c.text.text.size() * 105, 4760u - 372u);
        }
    }
    EXPECT_GT(wrapped, 1);

    WenBenItem failing([](const std::wstring&, std::wstring&) { return 0; });
    EXPECT_EQ(failing.Prepare(L"文本/无", L"无"), 0);
}

}  // namespace
