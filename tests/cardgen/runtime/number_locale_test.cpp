// Number texts and readings under a locale whose fraction mark is ",", as every Qt program of a
// German user runs: the cards and the library files keep ".".
#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

#include "cardgen/library/library_files.h"
#include "cardgen/pages/math_sheet.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_object.h"
#include "platform/text/desc_text.h"

namespace {

class GermanNumbers : public ::testing::Environment {
  public:
    void SetUp() override {
        // LOCPATH points at the locale the build generated; a machine that has it installed works too.
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GermanNumbers);

using namespace pelgrum;

TEST(NumbersUnderACommaLocale, CardTextsKeepThePoint) {
    EXPECT_EQ(CSConverter::DoubleToString(8.388), L"8.388");
    EXPECT_EQ(CSConverter::DoubleToString(12.128), L"12.128");
    EXPECT_EQ(CSConverter::DoubleToString(-0.5), L"-0.5");
    EXPECT_EQ(CSConverter::DoubleToString(3.0), L"3");
    EXPECT_EQ(CSConverter::DoubleToString(1.0000004), L"1");
    EXPECT_EQ(CSConverter::DoubleToString(1e20), L"100000000000000000000");
    EXPECT_EQ(CSConverter::JoinDoubles({8.388, 3.74}), L"8.388 3.74");
    EXPECT_EQ(object::FromDouble(2.25).ToString(), L"2.25");
}

TEST(NumbersUnderACommaLocale, ReadingsTakeThePoint) {
    const std::pair<std::wstring, double> cases[] = {
        {L"2.5", 2.5},          {L"  -2.5e1x", -25.0}, {L"+.5", 0.5},      {L"3.", 3.0}, {L"7;8", 7.0},
        {L"2,5", 2.0},          {L"abc", 0.0},         {L"inf", 0.0},      {L"", 0.0},   {L"1e999", INFINITY},
        {L"-1e999", -INFINITY}, {L"1e-999", 0.0},      {L"0.00e999", 0.0}, {L"5e", 5.0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseLeadingDouble(text), value) << text.size();
    EXPECT_EQ(object::FromString(L"2.5").ToDouble(), 2.5);
    std::wstring fields = L"2.5;x";
    EXPECT_EQ(TakeRealField(fields), 2.5f);

    auto map = ParseDescText(L"d=2.5, c='2,5', n=12");
    ASSERT_TRUE(map);
    double d = 0;
    EXPECT_TRUE(DescGetDouble(*map, L"d", d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(DescGetDouble(*map, L"c", d));
    int n = 0;
    EXPECT_TRUE(DescGetInt(*map, L"n", n));
    EXPECT_EQ(n, 12);
}

TEST(NumbersUnderACommaLocale, OutlinePointsReadThePoint) {
    // Read with the locale's mark, "1.5e2" would stop at the point and give 1.
    const std::vector<kvr::POINT> points = ParseOutlinePoints(L"(1.5e2,2.5e1)(30.75,40.25)", {0, 0}, 1);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 150);
    EXPECT_EQ(points[0].y, 30);
    EXPECT_EQ(points[2].x, 30);
    EXPECT_EQ(points[2].y, 45);
}

}  // namespace
