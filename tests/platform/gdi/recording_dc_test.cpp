#include "platform/gdi/recording_dc.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

class RecordingDCTest : public ::testing::Test {
  protected:
    FixedMetrics metrics_;
    RecordingDC dc_{DeviceFacts::Page(600, 4960, 7016, 100, 120, 4760, 6814), &metrics_};
};

TEST_F(RecordingDCTest, DeviceFactsAreKeptApartFromTheSurface) {
    EXPECT_EQ(dc_.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc_.GetDeviceCaps(LOGPIXELSY), 600);
    EXPECT_EQ(dc_.GetDeviceCaps(HORZRES), 4760);
    EXPECT_EQ(dc_.GetDeviceCaps(VERTRES), 6814);
    EXPECT_EQ(dc_.GetDeviceCaps(PHYSICALWIDTH), 4960);
    EXPECT_EQ(dc_.GetDeviceCaps(PHYSICALOFFSETX), 100);
    EXPECT_EQ(dc_.GetDeviceCaps(PHYSICALOFFSETY), 120);
    EXPECT_EQ(dc_.GetDeviceCaps(HORZSIZE), 202);
    EXPECT_EQ(dc_.GetDeviceCaps(12345), 0);
}

TEST_F(RecordingDCTest, SmallDrawingGivesResolvedCalls) {
    // GDI's default state: black one-pixel pen, white brush, black text on opaque white.
    dc_.Rectangle(0, 0, 10, 10);
    dc_.SetViewportOrg(100, 200);
    dc_.SelectPen(LogPen{PS_DASH, 1, 0xBBA6F4});
    dc_.MoveTo(0, 0);
    dc_.LineTo(10, 0);
    const POINT tri[] = {{0, 0}, {6, 0}, {0, 6}};
    dc_.FillRgn(Region::FromPolygon(tri), 0x0000FF);
    dc_.SetBkMode(TRANSPARENT);
    dc_.SetTextColor(0x646464);
    dc_.TextOut(1, 2, L"中");
    dc_.FillRect(RECT{0, 0, 5, 5}, 0xFFFFFF);

    std::vector<std::string> got;
    for (const DrawCall& c : dc_.Calls()) got.push_back(Describe(c));
    const std::vector<std::string> expected = {
        "Rectangle (0,0,10,10) pen{0,1,#0} brush{0,#ffffff}",
        "Polyline (100,200) (110,200) pen{1,1,#bba6f4}",
        "Polygons [ (100,200) (106,200) (100,206) ] pen{5,0,#0} brush{0,#ff} fill 1",
        "Text (101,202) \"中\" font 宋体 0 #646464",
        "FillRect (100,200,105,205) #ffffff",
    };
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(dc_.Calls()[3].text.opaque);
    EXPECT_EQ(dc_.Calls()[3].text.dx, std::vector<int32_t>{12});
}

TEST_F(RecordingDCTest, RasterOperationAndAlignmentApply) {
    dc_.SetROP2(R2_NOT);
    const POINT frame[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}};
    dc_.Polyline(frame);
    EXPECT_EQ(dc_.Calls().back().rop2, R2_NOT);

    LogFont lf;
    lf.height = -20;
    dc_.SelectFont(lf);
    dc_.SetTextAlign(TA_CENTER | TA_BASELINE);
    dc_.TextOut(100, 100, L"ab");  // 20 wide, ascent 17 of a 22-pixel cell
    EXPECT_EQ(dc_.Calls().back().text.origin, (POINT{90, 83}));
    dc_.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    dc_.TextOut(100, 100, L"ab");
    EXPECT_EQ(dc_.Calls().back().text.origin, (POINT{80, 78}));
}

TEST_F(RecordingDCTest, SelectionsReturnWhatWasSelected) {
    LogPen old = dc_.SelectPen(LogPen{PS_SOLID, 3, 0x123456});
    EXPECT_EQ(old, (LogPen{PS_SOLID, 1, 0}));
    EXPECT_EQ(dc_.SelectPen(old), (LogPen{PS_SOLID, 3, 0x123456}));
    LogFont before = dc_.GetFont();
    EXPECT_EQ(dc_.SelectFont(static_cast<const Font*>(nullptr)), before);
    EXPECT_EQ(dc_.GetFont(), before);
    EXPECT_EQ(dc_.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc_.SetViewportOrg(5, 6), (POINT{0, 0}));
    EXPECT_EQ(dc_.GetViewportOrg(), (POINT{5, 6}));
}

TEST(CreateGbFontTest, BuildsTheGb2312FontAndRefusesLongFaceNames) {
    std::unique_ptr<Font> font = CreateGbFont(12, L"宋体", true);
    ASSERT_NE(font, nullptr);
    const LogFont& lf = font->GetLogFont();
    EXPECT_EQ(lf.height, 12);
    EXPECT_EQ(lf.weight, 200);
    EXPECT_EQ(lf.underline, 1);
    EXPECT_EQ(lf.charSet, 134);
    EXPECT_EQ(lf.italic, 0);
    EXPECT_EQ(lf.faceName, L"宋体");
    EXPECT_NE(CreateGbFont(4, std::wstring(31, L'字'), false), nullptr);
    EXPECT_EQ(CreateGbFont(4, std::wstring(32, L'a'), false), nullptr);
    // A character outside the BMP takes two of the field's places.
    EXPECT_EQ(CreateGbFont(4, std::wstring(30, L'a') + L"\U00020000", false), nullptr);
}

TEST(FixedMetricsTest, GivesTheDocumentedSizes) {
    FixedMetrics m;
    LogFont neg;
    neg.height = -20;
    EXPECT_EQ(m.Metrics(neg), (TextMetric{22, 17, 5, 2, 2, 10, 20}));
    LogFont pos;
    pos.height = 16;
    EXPECT_EQ(m.Metrics(pos), (TextMetric{16, 12, 4, 2, 1, 7, 14}));
    EXPECT_EQ(m.CharWidth(neg, U'中'), 20);
    EXPECT_EQ(m.CharWidth(neg, U'，'), 20);
    EXPECT_EQ(m.CharWidth(neg, U'a'), 10);
    EXPECT_EQ(m.CharWidth(neg, U'\n'), 0);
    EXPECT_EQ(m.TextWidth(neg, L"a中b"), 40);
}

}  // namespace
}  // namespace kvr
