// The glyph's rules: coordinate texts, done list, quads per strip, hit distances and colours.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/gdi/qpainter_dc.h"
#include "platform/gdi/recording_dc.h"
#include "sheets/tracing/trace_glyph.h"
#include "tests/sheets/tracing/fake_view.h"

using kvr::DrawCall;

namespace {

using Ints = std::vector<int>;
using Strips = std::vector<std::vector<int>>;

// Records draw calls instead of pixels on an 800 by 800 screen device, so tests can compare
// points, pens, brushes and text exactly.
kvr::RecordingDC MakeRecorder() {
    return kvr::RecordingDC(kvr::DeviceFacts::Screen(800, 800));
}

// Two squares at size level 1: stroke 1 from 100 to 200, stroke 2 from 300 to 400.
std::unique_ptr<TraceGlyph> TwoSquares() {
    auto glyph = std::make_unique<TraceGlyph>();
    glyph->LoadFromTexts(L"口",
                         L"0:(100,100) (200,100) (200,200) (100,200)\r\n"
                         L"1:(300,100) (400,100) (400,200) (300,200)\r\n",
                         L"0:100 200 100 100 200 100 200 200;\r\n1:300 200 300 100 400 100 400 200;\r\n");
    // Size level 1 keeps outline coordinates as pixels, so the hit and distance numbers below read
    // straight off the texts. At level 2 they halve, so 100..200 becomes 50..100.
    glyph->SetSizeLevel(1);
    return glyph;
}

// The colour the tests expect wherever a quad or a completed stroke has been painted on a raster
// canvas.
QRgb Red() {
    return qRgb(255, 0, 0);
}

}  // namespace

TEST(TraceGlyphTest, OutlineTexts) {
    struct Case {
        const wchar_t* text;
        std::vector<Ints> strokes;
    };
    // A missing number reads as 0, an empty pair adds nothing, and an oversized number clamps to
    // kMaxCoordValue. A text without a label or without the closing parenthesis still yields its
    // pairs.
    const Case cases[] = {
        {L"0:(1,2) (3,4)\r\n1:(5,6)\r\n", {{1, 2, 3, 4}, {5, 6}}},
        {L"0:(1,2)\r\n\r\n2:(3,4)\r\n", {{1, 2}, {}, {3, 4}}},  // a blank line still counts
        {L"0:() (7,8)\r", {{7, 8}}},
        {L"(5,)", {{5, 0}}},
        {L"(99999999999999,1)", {{kMaxCoordValue, 1}}},
        {L"0:(1,2", {{1, 2}}},
        {L"0:(1,2)", {{1, 2}}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        TraceGlyph glyph;
        glyph.ParseOutlines(c.text);
        EXPECT_EQ(glyph.Outlines(), c.strokes) << "text: " << QString::fromWCharArray(c.text).toStdString();
    }
}

TEST(TraceGlyphTest, StripTexts) {
    struct Case {
        const wchar_t* text;
        std::vector<Strips> strokes;
    };
    // Parsing strips has its own edge cases. A doubled space reads as a 0 between the numbers. An
    // empty strip before ';' is kept. A label with nothing after it makes a stroke with no strips.
    // Text without a label makes one empty stroke. A last strip without ';' is still closed.
    const Case cases[] = {
        {L"0:1 2 3 4 5 6 7 8;\r\n1:9 10;11 12;\r\n", {{{1, 2, 3, 4, 5, 6, 7, 8}}, {{9, 10}, {11, 12}}}},
        {L"0:1  2;", {{{1, 0, 2}}}},
        {L"0:;1 2;", {{{}, {1, 2}}}},
        {L"0:\r\n1:1 2;\r\n", {{}, {{1, 2}}}},
        {L"0:123456789012 1;", {{{kMaxCoordValue, 1}}}},
        {L"no label", {{}}},
        {L"0:1 2", {{{1, 2}}}},
    };
    for (const Case& c : cases) {
        TraceGlyph glyph;
        glyph.ParseStrips(c.text);
        EXPECT_EQ(glyph.Strips(), c.strokes) << "text: " << QString::fromWCharArray(c.text).toStdString();
    }
}

// The done list is text of indices, each followed by '_'. A lookup must match whole entries, so
// marking 12 makes neither 1 nor 2 done, and 21 is not found in "2_12_".
TEST(TraceGlyphTest, DoneListTellsTwoFromTwelve) {
    TraceGlyph glyph;
    glyph.MarkStrokeDone(12);
    EXPECT_FALSE(glyph.IsStrokeDone(2));
    EXPECT_TRUE(glyph.IsStrokeDone(12));
    EXPECT_FALSE(glyph.IsStrokeDone(1));
    glyph.ClearDone();
    glyph.MarkStrokeDone(2);
    glyph.MarkStrokeDone(12);
    EXPECT_EQ(glyph.DoneList(), L"2_12_");
    EXPECT_TRUE(glyph.IsStrokeDone(2));
    EXPECT_TRUE(glyph.IsStrokeDone(12));
    EXPECT_FALSE(glyph.IsStrokeDone(21));
}

TEST(TraceGlyphTest, QuadsPerStripAndPauses) {
    struct Case {
        Ints strip;
        int quads;
        int quadPauses;
    };
    // Eight ints make the first quad and every further four ints try another. Each quad drawn
    // gives one repaint, and each further quad is preceded by a pause of the delay. With 12 ints
    // there are 2 quads and 1 pause. With 10 ints the pause still happens but the second quad
    // would need ints 4..11, so it is not drawn. With 6 ints no quad is drawn, yet the stroke is
    // still marked done.
    const Case cases[] = {
        {Ints(8, 10), 1, 0},
        {Ints(12, 10), 2, 1},
        {Ints(10, 10), 1, 1},  // the last quad would run past the end
        {Ints(6, 10), 0, 0},
    };
    for (const Case& c : cases) {
        TraceGlyph glyph;
        std::wstring mh = L"0:";
        // Builds "0:10 10 ..." from the case's ints, one strip for stroke 0.
        for (size_t i = 0; i < c.strip.size(); ++i) mh += (i ? L" " : L"") + std::to_wstring(c.strip[i]);
        glyph.LoadFromTexts(L"一", L"0:(0,0) (50,0) (50,50)\r\n", mh + L";\r\n");
        glyph.SetDelay(7);
        FakeView view(100, 100);
        std::vector<int> sleeps;
        // The sleep hook records each pause instead of waiting, so delays can be counted by their
        // length.
        AnimationContext context{[&](int ms) { sleeps.push_back(ms); }, {}, &view};
        // AnimateStroke numbers strokes from 1, while IsStrokeDone takes the index from 0.
        glyph.AnimateStroke(1, context);
        EXPECT_EQ(view.repaints, c.quads) << c.strip.size() << " ints";
        EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 7), c.quadPauses) << c.strip.size() << " ints";
        EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), kStrokePauseMs), 1);
        EXPECT_TRUE(glyph.IsStrokeDone(0));
    }
}

// With the stop flag set before the call, nothing is painted and there is no pause, not even the
// closing one. The stroke is left undone.
TEST(TraceGlyphTest, StopLeavesStrokeUntracedWithoutClosingPause) {
    auto glyph = TwoSquares();
    FakeView view(500, 500);
    std::vector<int> sleeps;
    glyph->SetStopFlag(true);
    glyph->AnimateStroke(1, AnimationContext{[&](int ms) { sleeps.push_back(ms); }, {}, &view});
    EXPECT_FALSE(glyph->IsStrokeDone(0));
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(view.repaints, 0);
    // Numbers outside the glyph's strokes do nothing.
    glyph->SetStopFlag(false);
    glyph->AnimateStroke(0, AnimationContext{});
    glyph->AnimateStroke(3, AnimationContext{});
    EXPECT_EQ(glyph->DoneList(), L"");
}

// A point inside an outline hits it. Outside, it hits only when strictly closer than 5 pixels to
// an edge.
TEST(TraceGlyphTest, HitTestDistances) {
    auto glyph = TwoSquares();
    struct Case {
        int x, y, stroke;
    };
    const Case cases[] = {
        {150, 150, 1},                   // inside
        {350, 150, 2},  {203, 150, 1},   // 3 pixels right of stroke 1
        {250, 150, -1}, {205, 150, -1},  // exactly 5.0 away: no stroke
        {296, 150, 2},                   // 4 away from stroke 2, 96 from stroke 1
        {150, 20, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(glyph->HitTest(c.x, c.y), c.stroke) << c.x << "," << c.y;

    // Equal distance to two strokes: the lower number wins.
    TraceGlyph tie;
    tie.LoadFromTexts(L"二", L"0:(0,0) (10,0) (10,10) (0,10)\r\n1:(16,0) (26,0) (26,10) (16,10)\r\n", L"");
    tie.SetSizeLevel(1);
    // (13,5) is 3 pixels from stroke 1's right edge at x 10 and 3 from stroke 2's left edge at x
    // 16.
    EXPECT_EQ(tie.HitTest(13, 5), 1);
    // A done stroke is still found inside, but not nearby.
    glyph->MarkStrokeDone(0);
    EXPECT_EQ(glyph->HitTest(150, 150), 1);
    EXPECT_EQ(glyph->HitTest(203, 150), -1);
}

TEST(TraceGlyphTest, DistanceUsesTheClosingEdgeAndTheSizeLevel) {
    auto glyph = TwoSquares();
    // (95,150) lies 5 left of x 100. That edge exists only as the closing edge from (100,200) back
    // to (100,100).
    EXPECT_DOUBLE_EQ(glyph->DistanceToOutline(0, 95, 150), 5.0);  // the edge from the last point back
    glyph->SetSizeLevel(2);                                       // the square is now 50..100
    // At level 2 the right edge sits at x 100, so (103,75) is 3 away.
    EXPECT_DOUBLE_EQ(glyph->DistanceToOutline(0, 103, 75), 3.0);
    EXPECT_EQ(glyph->HitTest(75, 75), 1);
}

TEST(TraceGlyphTest, DrawColoursDoneStrokesAndSkipsBrokenOnes) {
    auto glyph = std::make_unique<TraceGlyph>();
    glyph->LoadFromTexts(L"三", L"0:(0,0) (80,0) (40,80)\r\n1:(5,5) (9,9)\r\n2:(0,100) (80,100) (40,180)\r\n",
                         L"");
    // Level 2 halves each point and Draw adds the cell origin (10,20). So (0,0), (80,0), (40,80)
    // become (10,20), (50,20), (30,60).
    glyph->SetSizeLevel(2);
    // Index 2 is the third outline, which should then fill in kTraceColor while the first keeps
    // kOutlineColor.
    glyph->MarkStrokeDone(2);
    kvr::RecordingDC dc = MakeRecorder();
    glyph->Draw(dc, 10, 20);
    std::vector<DrawCall> fills;
    for (const DrawCall& call : dc.Calls()) {
        if (call.kind == DrawCall::Kind::Polygons) fills.push_back(call);
    }
    ASSERT_EQ(fills.size(), 2u);  // the two-point stroke draws nothing
    EXPECT_EQ(fills[0].brush.color, kOutlineColor);
    EXPECT_EQ(fills[0].points[0], (std::vector<kvr::POINT>{{10, 20}, {50, 20}, {30, 60}}));
    EXPECT_EQ(fills[1].brush.color, kTraceColor);
    // Fewer than three points make no polygon to hit either.
    TraceGlyph line;
    line.LoadFromTexts(L"丶", L"0:(100,100) (110,110)\r\n", L"");
    line.SetSizeLevel(1);
    EXPECT_EQ(line.HitTest(105, 105), -1);
    EXPECT_EQ(line.HitTest(102, 100), -1);
}

// Spaces, line breaks, tabs, the ideographic space and control characters draw nothing when there
// are no strokes.
TEST(TraceGlyphTest, WithoutStrokesOnlyRealCharactersDrawGreyText) {
    for (const wchar_t* blank : {L" ", L"\n", L"\r", L"\t", L"\u3000", L"\x01"}) {
        TraceGlyph glyph;
        glyph.LoadFromTexts(blank, L"", L"");
        kvr::RecordingDC dc = MakeRecorder();
        glyph.Draw(dc, 0, 0);
        EXPECT_TRUE(dc.Calls().empty()) << static_cast<int>(blank[0]);
    }
    TraceGlyph glyph;
    glyph.LoadFromTexts(L"，", L"", L"");
    // At level 8 the fallback text's font height is 768 / 8 = 96, drawn transparent in
    // kFallbackTextColor.
    glyph.SetSizeLevel(8);
    kvr::RecordingDC dc = MakeRecorder();
    glyph.Draw(dc, 4, 6);
    ASSERT_EQ(dc.Calls().size(), 1u);
    const DrawCall& text = dc.Calls()[0];
    EXPECT_EQ(text.kind, DrawCall::Kind::Text);
    EXPECT_EQ(text.text.text, L"，");
    EXPECT_EQ(text.text.color, kFallbackTextColor);
    EXPECT_EQ(text.text.font.faceName, L"仿宋");
    EXPECT_EQ(text.text.font.height, 96);
    EXPECT_FALSE(text.text.opaque);
}

// Stroke 2 lands on three canvases, each shifted by its own offset. On the stroke canvas it
// appears at glyph coordinates (350,150). On the page canvas the cell offset (50,60) moves it to
// (400,210). In the view's back buffer the screen offset (20,30) moves it to (370,180).
TEST(TraceGlyphTest, QuadsReachAllThreeCanvasesAtTheirOffsets) {
    auto glyph = TwoSquares();
    kvr::MemoryDC strokeCanvas(kvr::DeviceFacts::Screen(768, 768), 768, 768);
    kvr::MemoryDC pageCanvas(kvr::DeviceFacts::Screen(900, 900), 900, 900);
    FakeView view(900, 900);
    // The stroke canvas and both offsets are set before AnimateStroke, which paints with whatever
    // offsets are set at that moment.
    glyph->SetStrokeCanvas(&strokeCanvas);
    glyph->Draw(pageCanvas, 50, 60);
    glyph->SetCellOffset(50, 60);
    glyph->SetScreenOffset(20, 30);
    glyph->AnimateStroke(2, AnimationContext{[](int) {}, {}, &view});
    EXPECT_EQ(strokeCanvas.SourceImage()->pixel(350, 150), Red());
    EXPECT_EQ(pageCanvas.SourceImage()->pixel(400, 210), Red());
    EXPECT_EQ(view.BackBuffer()->Image().pixel(370, 180), Red());
    EXPECT_NE(view.BackBuffer()->Image().pixel(150 + 20, 150 + 30), Red());  // stroke 1 untouched
    EXPECT_TRUE(glyph->IsStrokeDone(1));
}

// Stopping leaves stroke 1 undone. CompleteCurrentStroke then fills its whole outline at once, on
// the page canvas, in the view and on the stroke canvas, and marks it done.
TEST(TraceGlyphTest, CompletingAnInterruptedStrokeFillsItsOutline) {
    auto glyph = TwoSquares();
    kvr::MemoryDC strokeCanvas(kvr::DeviceFacts::Screen(768, 768), 768, 768);
    kvr::MemoryDC pageCanvas(kvr::DeviceFacts::Screen(900, 900), 900, 900);
    FakeView view(900, 900);
    glyph->SetStrokeCanvas(&strokeCanvas);
    glyph->Draw(pageCanvas, 0, 0);
    glyph->SetStopFlag(true);
    glyph->AnimateStroke(1, AnimationContext{[](int) {}, {}, &view});
    EXPECT_FALSE(glyph->IsStrokeDone(0));
    glyph->CompleteCurrentStroke(&view);
    EXPECT_TRUE(glyph->IsStrokeDone(0));
    EXPECT_EQ(pageCanvas.SourceImage()->pixel(190, 190), Red());
    EXPECT_EQ(view.BackBuffer()->Image().pixel(110, 190), Red());
    EXPECT_EQ(strokeCanvas.SourceImage()->pixel(150, 150), Red());
}

// Hiding the expected stroke restores the canvas exactly, pixel for pixel, to how it was before it
// was shown.
TEST(TraceGlyphTest, ExpectedStrokeOutlineTogglesBack) {
    auto glyph = TwoSquares();
    kvr::MemoryDC dc(kvr::DeviceFacts::Screen(500, 300), 500, 300);
    glyph->Draw(dc, 0, 0);
    const QImage before = dc.SourceImage()->copy();
    glyph->ShowExpectedStroke(dc, 0, 0);
    EXPECT_NE(*dc.SourceImage(), before);
    glyph->HideExpectedStroke(dc, 0, 0);
    EXPECT_EQ(*dc.SourceImage(), before);
}

int main(int argc, char** argv) {
    // The application object exists before any test runs, because the memory canvases and back
    // buffers paint with Qt.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
