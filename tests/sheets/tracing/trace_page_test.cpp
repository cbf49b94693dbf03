// The page's rules: row and page arithmetic, cell positions and the grid, hit tests at cell borders,
// canvas blocks, relayout, page turns, hover marks, practice mode and the mended faults.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/gdi/recording_dc.h"
#include "sheets/tracing/draw_lock.h"
#include "tests/sheets/tracing/fake_view.h"
#include "tests/sheets/tracing/page_fixture.h"

using kvr::DrawCall;
using kvr::POINT;

namespace {

QRgb Red() {
    return qRgb(255, 0, 0);
}

std::wstring Repeat(const std::wstring& piece, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Plays every frame of a page turn; false when there was no page that way.
bool Turn(TracePage& page, FakeView& view, int direction) {
    if (!page.BeginPageTurn(view.ClientRect(), direction)) return false;
    while (page.ShowPageTurnFrame(view)) {
    }
    return true;
}

}  // namespace

TEST_F(PageTest, RowAndPageArithmetic) {
    struct Case {
        int columns;
        std::wstring text;
        int glyphs;
        int pages;
        int cell;  // a cell to look at, with the character expected there
        std::wstring character;
    };
    const std::wstring eight = Repeat(L"口", 8);
    const Case cases[] = {
        {9, L"ab\ncd", 11, 1, 9, L"c"},
        {9, L"ab\ncd", 11, 1, 2, L" "},
        {9, L"\nab", 2, 1, 0, L"a"},
        {9, Repeat(L"口", 9) + L"\nx", 10, 1, 9, L"x"},  // a newline right after a full row adds nothing
        {9, eight + L"\nx", 10, 1, 8, L"\n"},            // the newline takes the row's last cell
        {1, L"a\nb", 2, 1, 1, L"b"},                     // one column ignores every newline
        {9, Repeat(L"口", 63), 63, 1, 62, L"口"},
        {9, Repeat(L"口", 64), 64, 2, 63, L"口"},
        {9, Repeat(L"口", 63) + L"\n", 63, 2, 0, L"口"},  // a newline on a fresh page counts a page
        {9, L"", 0, 0, -1, L""},
    };
    for (const Case& c : cases) {
        g_viewSettings.columns = c.columns;
        page_->SetText(c.text);
        page_->Relayout();
        SCOPED_TRACE(QString::fromStdWString(c.text).toStdString() + " columns " + std::to_string(c.columns));
        EXPECT_EQ(page_->GlyphCount(), c.glyphs);
        EXPECT_EQ(page_->PageCount(), c.pages);
        if (c.cell >= 0) {
            EXPECT_EQ(page_->Glyph(c.cell).GetCharacter(), c.character);
        }
    }
}

TEST_F(PageTest, TangPoemsUseTheirOwnColumnsAndRows) {
    SetResourceType(L"唐诗");
    Show(Repeat(L"口", 64));
    EXPECT_EQ(page_->Columns(), 8);
    EXPECT_EQ(page_->Rows(), 8);
    EXPECT_EQ(page_->PageCount(), 1);
    SetResourceType(L"课文");
}

TEST_F(PageTest, CellPositionsAndGrid) {
    Show(L"口");
    EXPECT_EQ(page_->Pitch(), 96);
    EXPECT_EQ(page_->CellPosition(0), (POINT{10, 10}));
    EXPECT_EQ(page_->CellPosition(10), (POINT{116, 116}));
    EXPECT_EQ(page_->CellPosition(8), (POINT{10 + 8 * 106, 10}));

    kvr::RecordingDC dc(kvr::DeviceFacts::Screen(1200, 900));
    page_->DrawGridCell(dc, 116, 10);
    ASSERT_EQ(dc.Calls().size(), 5u);
    const std::vector<std::vector<POINT>> expected = {
        {{116, 10}, {116, 106}, {212, 106}, {212, 10}, {116, 10}},
        {{116, 58}, {212, 58}},
        {{164, 10}, {164, 106}},
        {{116, 10}, {212, 106}},
        {{212, 10}, {116, 106}},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const DrawCall& call = dc.Calls()[i];
        EXPECT_EQ(call.kind, DrawCall::Kind::Polyline) << i;
        EXPECT_EQ(call.points[0], expected[i]) << i;
        EXPECT_EQ(call.pen.color, 0xBBA6F4u) << i;
        EXPECT_EQ(call.pen.style, i < 3 ? kvr::PS_SOLID : kvr::PS_DASH) << i;
    }
    dc.Clear();
    page_->DrawGrid(dc);
    EXPECT_EQ(dc.Calls().size(), 63u * 5);  // every cell of the page, with or without a glyph
}

TEST_F(PageTest, HitTestsAtCellBorders) {
    Show(L"口口");
    struct Case {
        int x, y, glyph;
        int scrollX = 0;
    };
    const Case cases[] = {
        {10, 10, 1},  {106, 50, 1},     // exactly on the right border: still the first cell
        {50, 106, 1}, {107, 50, 0},     // the gap between the cells
        {116, 50, 2}, {6, 50, 1, 100},  // scrolled by 100: x 6 is cell 2 at cx = 0
        {9, 50, 0},
    };
    for (const Case& c : cases) {
        page_->SetScroll(c.scrollX, 0);
        const TracePage::Hit hit = page_->HitTest(c.x, c.y);
        EXPECT_EQ(hit.glyph, c.glyph) << c.x << "," << c.y;
        EXPECT_EQ(hit.stroke, c.glyph > 0 ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(page_->CellIndexAt(c.x, c.y), c.glyph - 1) << c.x << "," << c.y;
    }
}

TEST_F(PageTest, ScrollingAcrossAScreenRendersAnotherBlock) {
    Show(L"口");
    FakeView view(kScreenW, kScreenH);
    kvr::DeviceContext& dc = view.SurfaceContext();
    page_->SetScroll(kScreenW - 1, 0);
    page_->Blit(view.ClientRect(), dc);
    EXPECT_EQ(page_->CellPosition(0).x, 10);
    page_->SetScroll(kScreenW, kScreenH);
    page_->Blit(view.ClientRect(), dc);
    EXPECT_EQ(page_->CellPosition(0), (POINT{10 - kScreenW, 10 - kScreenH}));
    page_->SetScroll(0, 0);
    page_->Blit(view.ClientRect(), dc);
    EXPECT_EQ(page_->CellPosition(0), (POINT{10, 10}));
    // The first cell's outline reached the view: its top-left pixel is the outline colour.
    EXPECT_EQ(view.BackBuffer()->Image().pixel(12, 12), qRgb(0xF4, 0xA6, 0xBB));
}

TEST_F(PageTest, RelayoutKeepsOrResetsTheCurrentPage) {
    Show(Repeat(L"口", 130));  // three pages of 63
    FakeView view(kScreenW, kScreenH);
    ASSERT_TRUE(Turn(*page_, view, 1));
    ASSERT_EQ(page_->CurrentPage(), 2);
    g_viewSettings.charSpacing = 12;  // same page count
    page_->Relayout();
    EXPECT_EQ(page_->CurrentPage(), 2);
    g_viewSettings.rows = 8;  // 72 cells a page: two pages
    page_->Relayout();
    EXPECT_EQ(page_->PageCount(), 2);
    EXPECT_EQ(page_->CurrentPage(), 1);
    for (int i = 0; i < 5; ++i) page_->Relayout();
    EXPECT_EQ(page_->SkinCount(), 1u);  // one copy, however often the page is laid out
}

TEST_F(PageTest, PageTurnsSlideOnlyWhereThereIsAPage) {
    Show(Repeat(L"口", 64));
    FakeView view(kScreenW, kScreenH);
    EXPECT_FALSE(Turn(*page_, view, 0));
    EXPECT_EQ(view.framesShown, 0);
    EXPECT_EQ(page_->CurrentPage(), 1);
    ASSERT_TRUE(page_->BeginPageTurn(view.ClientRect(), 1));
    // The page changes only with the turn's last frame (or its end).
    for (int frame = 1; frame < 7; ++frame) {
        EXPECT_TRUE(page_->ShowPageTurnFrame(view));
        EXPECT_EQ(page_->CurrentPage(), 1);
    }
    EXPECT_FALSE(page_->ShowPageTurnFrame(view));
    EXPECT_FALSE(page_->PageTurnRunning());
    EXPECT_EQ(view.framesShown, 7);
    EXPECT_EQ(page_->CurrentPage(), 2);
    EXPECT_EQ(page_->ShownPage(), 2);
    // The last frame shows the next page alone: its only glyph in the first cell.
    EXPECT_EQ(view.BackBuffer()->Image().pixel(50, 50), qRgb(0xF4, 0xA6, 0xBB));
    EXPECT_NE(view.BackBuffer()->Image().pixel(160, 50), qRgb(0xF4, 0xA6, 0xBB));
    EXPECT_FALSE(Turn(*page_, view, 1));
    EXPECT_EQ(view.framesShown, 7);
    ASSERT_TRUE(Turn(*page_, view, 0));
    EXPECT_EQ(page_->CurrentPage(), 1);
    // Sliding back: after the first frame one fifth of the previous page has entered from the right.
    EXPECT_EQ(view.framesShown, 14);
}

TEST_F(PageTest, RequestsOutsideTheShownPageAreDropped) {
    Show(Repeat(L"口", 64));
    const AnimationContext context{[](int) {}, {}, nullptr};
    for (const TraceRequest request :
         {TraceRequest{65, 1}, TraceRequest{64, 1}, TraceRequest{0, 1}, TraceRequest{1, 0}}) {
        EXPECT_FALSE(page_->RunRequest(request, context)) << request.glyph << "," << request.stroke;
    }
    EXPECT_EQ(page_->TracedIndex(), -1);
    EXPECT_TRUE(page_->RunRequest({1, 1}, context));
    EXPECT_TRUE(page_->Glyph(0).IsStrokeDone(0));
    // Taken after a page turn, a request of the first page names nothing shown.
    FakeView view(kScreenW, kScreenH);
    ASSERT_TRUE(Turn(*page_, view, 1));
    EXPECT_FALSE(page_->RunRequest({2, 1}, context));
    EXPECT_FALSE(page_->Glyph(1).IsStrokeDone(0));
    EXPECT_TRUE(page_->RunRequest({64, 1}, context));
    // Its quads went to the page canvas, not to a frame of the page turn.
    EXPECT_EQ(page_->Glyph(63).PageCanvas(), &page_->PageCanvas());
}

TEST_F(PageTest, HalfTracedStrokeSurvivesARenderAtTheCellsFarCorner) {
    g_viewSettings.sizeLevel = 1;
    page_ = std::make_unique<TracePage>(1000, 1000);
    page_->SetLibrary(lib_.get());
    Store(L'角', L"0:(700,700) (767,700) (767,767) (700,767)\r\n",
          L"0:700 767 700 700 767 700 767 767 700 767 700 700;\r\n");
    Show(L"角");
    int quads = 0;
    AnimationContext context;
    context.sleep = [](int) {};
    context.gate = [&] {
        if (++quads != 2) return;
        std::lock_guard<std::mutex> hold(g_drawLock);
        page_->Render();  // a repaint between two quads
    };
    page_->RunRequest({1, 1}, context);
    ASSERT_EQ(quads, 2);
    const QImage& canvas = *page_->PageCanvas().SourceImage();
    const POINT cell = page_->CellPosition(0);
    EXPECT_EQ(canvas.pixel(cell.x + 765, cell.y + 765), Red());
}

TEST_F(PageTest, PracticeTakesStrokesOnlyInOrder) {
    Show(L"二");
    page_->SetPractice(true);
    const AnimationContext context{[](int) {}, {}, nullptr};
    page_->RunRequest({1, 2}, context);
    EXPECT_EQ(page_->Glyph(0).DoneList(), L"");
    page_->RunRequest({1, 1}, context);
    EXPECT_EQ(page_->Glyph(0).DoneList(), L"0_");
    page_->RunRequest({1, 1}, context);
    page_->RunRequest({1, 2}, context);
    EXPECT_EQ(page_->Glyph(0).DoneList(), L"0_1_");
}

TEST_F(PageTest, HoverMarksACellOnceAndUndoesTheMark) {
    Show(L"口二");
    FakeView view(kScreenW, kScreenH);
    kvr::DeviceContext& dc = view.SurfaceContext();
    page_->Blit(view.ClientRect(), dc);
    const QImage plain = view.BackBuffer()->Image().copy();
    EXPECT_EQ(page_->Hover(dc, 50, 50), L"口");
    EXPECT_NE(view.BackBuffer()->Image(), plain);
    EXPECT_EQ(page_->Hover(dc, 60, 60), L"");   // same cell: posted once
    EXPECT_EQ(page_->Hover(dc, 111, 60), L"");  // the gap
    EXPECT_EQ(view.BackBuffer()->Image(), plain);
    EXPECT_EQ(page_->Hover(dc, 150, 60), L"二");
    page_->SetPractice(true);
    EXPECT_EQ(page_->Hover(dc, 50, 50), L"口");  // the expected stroke outlined as well
    EXPECT_EQ(page_->Hover(dc, 111, 60), L"");
    EXPECT_EQ(view.BackBuffer()->Image(), plain);
}

TEST_F(PageTest, HomePageDrawsFromMemoryWithoutAService) {
    page_->SetHomeFlag(true);
    page_->Render();
    page_->Render();
    EXPECT_EQ(sessionsMade_, 0);
    // "暂无信息" near the top-left corner.
    const QImage& canvas = *page_->PageCanvas().SourceImage();
    bool inked = false;
    for (int y = 10; y < 30 && !inked; ++y) {
        for (int x = 10; x < 60 && !inked; ++x) inked = canvas.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_TRUE(inked);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(qRgb(0, 128, 0));
    page_->SetHomePicture(picture);
    page_->Render();
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(0, 128, 0));
    EXPECT_EQ(sessionsMade_, 0);
}

TEST_F(PageTest, DemonstrationQueuesEveryStrokeOfTheShownPage) {
    Show(Repeat(L"二", 63) + L"口");
    TraceRequestQueue queue;
    page_->QueueAllStrokes(queue);
    TraceRequest request;
    std::vector<TraceRequest> taken;
    while (queue.Take(request)) taken.push_back(request);
    ASSERT_EQ(taken.size(), 126u);
    EXPECT_EQ(taken.front(), (TraceRequest{1, 1}));
    EXPECT_EQ(taken[1], (TraceRequest{1, 2}));
    EXPECT_EQ(taken.back(), (TraceRequest{63, 2}));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
