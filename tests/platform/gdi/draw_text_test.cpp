// DrawText's flags against the fixed metrics: em 20 for height -20, so an ideograph is 20 wide,
// a Latin letter 10, the cell 22 high with 2 pixels of external leading.
#include <gtest/gtest.h>

#include "platform/gdi/recording_dc.h"

namespace kvr {
namespace {

struct Placed {
    std::wstring text;
    int x, y;
};

struct DrawTextCase {
    const char* name;
    std::wstring text;
    RECT rect;
    unsigned format;
    std::vector<Placed> expected;
    int result;
};

class DrawTextTest : public ::testing::TestWithParam<DrawTextCase> {};

std::vector<Placed> Texts(const RecordingDC& dc) {
    std::vector<Placed> out;
    for (const DrawCall& c : dc.Calls()) {
        if (c.kind == DrawCall::Kind::Text) out.push_back({c.text.text, c.text.origin.x, c.text.origin.y});
    }
    return out;
}

TEST_P(DrawTextTest, PlacesLines) {
    const DrawTextCase& c = GetParam();
    FixedMetrics metrics;
    RecordingDC dc(DeviceFacts::Screen(800, 600), &metrics);
    LogFont lf;
    lf.height = -20;
    lf.faceName = L"宋体";
    dc.SelectFont(lf);
    RECT rect = c.rect;
    EXPECT_EQ(dc.DrawText(c.text, rect, c.format), c.result);
    std::vector<Placed> got = Texts(dc);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, c.expected[i].text) << i;
        EXPECT_EQ(got[i].x, c.expected[i].x) << i;
        EXPECT_EQ(got[i].y, c.expected[i].y) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, DrawTextTest,
    ::testing::Values(
        DrawTextCase{"Left", L"中文", {0, 0, 100, 50}, DT_LEFT, {{L"中文", 0, 0}}, 22},
        DrawTextCase{"Center", L"中文", {0, 0, 100, 50}, DT_CENTER, {{L"中文", 30, 0}}, 22},
        DrawTextCase{"Right", L"中文", {10, 5, 110, 50}, DT_RIGHT, {{L"中文", 70, 5}}, 22},
        DrawTextCase{"VCenter",
                     L"中文",
                     {0, 0, 100, 50},
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                     {{L"中文", 30, 14}},
                     36},
        DrawTextCase{"Bottom", L"ab", {0, 0, 100, 50}, DT_BOTTOM | DT_SINGLELINE, {{L"ab", 0, 28}}, 50},
        DrawTextCase{"CjkBreaksAnywhere",
                     L"一二三四五六七",
                     {0, 0, 60, 200},
                     DT_WORDBREAK,
                     {{L"一二三", 0, 0}, {L"四五六", 0, 22}, {L"七", 0, 44}},
                     66},
        DrawTextCase{"ExternalLeading",
                     L"一二三四",
                     {0, 0, 60, 200},
                     DT_WORDBREAK | DT_EXTERNALLEADING,
                     {{L"一二三", 0, 0}, {L"四", 0, 24}},
                     48},
        DrawTextCase{"LatinBreaksAtSpaces",
                     L"ab cd ef",
                     {0, 0, 50, 200},
                     DT_WORDBREAK,
                     {{L"ab cd", 0, 0}, {L"ef", 0, 22}},
                     44},
        DrawTextCase{"LongWordStaysWhole",
                     L"abcdefgh ij",
                     {0, 0, 50, 200},
                     DT_WORDBREAK,
                     {{L"abcdefgh", 0, 0}, {L"ij", 0, 22}},
                     44},
        DrawTextCase{"MixedBreaksBeforeIdeograph",
                     L"ab中文",
                     {0, 0, 50, 200},
                     DT_WORDBREAK,
                     {{L"ab中", 0, 0}, {L"文", 0, 22}},
                     44},
        DrawTextCase{"LineBreaks",
                     L"ab\r\ncd\nef",
                     {0, 0, 100, 200},
                     DT_LEFT,
                     {{L"ab", 0, 0}, {L"cd", 0, 22}, {L"ef", 0, 44}},
                     66},
        DrawTextCase{"EmptyLineKeepsItsPlace",
                     L"ab\n\ncd\n",
                     {0, 0, 100, 200},
                     DT_LEFT,
                     {{L"ab", 0, 0}, {L"cd", 0, 44}},
                     66},
        DrawTextCase{
            "SingleLineIgnoresBreaks", L"ab\ncd", {0, 0, 100, 50}, DT_SINGLELINE, {{L"abcd", 0, 0}}, 22},
        DrawTextCase{"LinesBelowTheRectangleAreSkipped",
                     L"a\nb\nc\nd",
                     {0, 0, 100, 40},
                     DT_LEFT,
                     {{L"a", 0, 0}, {L"b", 0, 22}},
                     88}),
    [](const ::testing::TestParamInfo<DrawTextCase>& info) { return std::string(info.param.name); });

TEST(DrawTextCalcRect, MeasuresWithoutDrawing) {
    FixedMetrics metrics;
    RecordingDC dc(DeviceFacts::Screen(800, 600), &metrics);
    LogFont lf;
    lf.height = -20;
    dc.SelectFont(lf);
    RECT rect{5, 7, 65, 8};
    EXPECT_EQ(dc.DrawText(L"一二三四五六七", rect, DT_WORDBREAK | DT_CALCRECT), 66);
    EXPECT_EQ(rect, (RECT{5, 7, 65, 73}));
    RECT single{0, 0, 0, 0};
    dc.DrawText(L"ab中", single, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(single, (RECT{0, 0, 40, 22}));
    EXPECT_TRUE(dc.Calls().empty());
}

TEST(DrawTextClip, ClipsToTheRectangleUnlessNoClip) {
    FixedMetrics metrics;
    RecordingDC dc(DeviceFacts::Screen(800, 600), &metrics);
    dc.SetViewportOrg(100, 200);
    RECT rect{0, 0, 30, 20};
    dc.DrawText(L"一二三", rect, DT_LEFT);
    dc.DrawText(L"一二三", rect, DT_LEFT | DT_NOCLIP);
    ASSERT_EQ(dc.Calls().size(), 2u);
    ASSERT_TRUE(dc.Calls()[0].text.clip.has_value());
    EXPECT_EQ(*dc.Calls()[0].text.clip, (RECT{100, 200, 130, 220}));
    EXPECT_EQ(dc.Calls()[0].text.origin, (POINT{100, 200}));
    EXPECT_FALSE(dc.Calls()[1].text.clip.has_value());
}

}  // namespace
}  // namespace kvr
