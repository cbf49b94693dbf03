#include <gtest/gtest.h>

#include "platform/gdi/font.h"

namespace kvr {
namespace {

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(EnsureGuiApplication()); }
};

TEST_F(FontTest, ChineseFaceNamesResolveThroughTheShippedConfiguration) {
    const struct {
        const wchar_t* face;
        const wchar_t* family;
    } cases[] = {
        {L"楷体", L"AR PL UKai CN"},     {L"楷体_GB2312", L"AR PL KaitiM GB"}, {L"仿宋", L"AR PL UMing CN"},
        {L"宋体", L"Noto Serif CJK SC"}, {L"黑体", L"Noto Sans CJK SC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveFontFamily(c.face), c.family);
        LogFont lf;
        lf.height = 24;
        lf.faceName = c.face;
        EXPECT_TRUE(FontCoversText(lf, L"永字八法，练习。"));
    }
}

TEST_F(FontTest, HeightsFollowGdiMeaning) {
    QtFontMetrics metrics;
    LogFont cell;
    cell.faceName = L"楷体";
    cell.height = 100;  // the cell: ascent + descent
    TextMetric tm = metrics.Metrics(cell);
    EXPECT_EQ(tm.height, 100);
    EXPECT_EQ(tm.ascent + tm.descent, 100);
    EXPECT_GE(tm.internalLeading, 0);

    LogFont em = cell;
    em.height = -100;  // the character height: the cell is larger by the internal leading
    TextMetric big = metrics.Metrics(em);
    EXPECT_GE(big.height, 100);
    EXPECT_EQ(big.internalLeading, big.height - 100);

    // An ideograph is about one em wide; measuring is additive per character.
    const int32_t w = metrics.CharWidth(em, U'永');
    EXPECT_NEAR(w, 100, 10);
    EXPECT_EQ(metrics.TextWidth(em, L"永永永"), 3 * w);
    EXPECT_LT(metrics.CharWidth(em, U'1'), w);
}

}  // namespace
}  // namespace kvr
