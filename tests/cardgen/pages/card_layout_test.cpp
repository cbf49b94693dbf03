/*
 * Checks the page layout of math sheets and stroke sheets, the layout of attention sheets, picture
 * size reading and unit scaling, all against a 496 by 702 page. Each fixture test writes head.wmf
 * or bottom.wmf into a temporary application directory. The layout functions fill a RegionList and
 * a PageLayout, and the expected regions are compared to them field by field. Missing, unreadable
 * or malformed pictures must leave only their own region empty, and no other part of the layout
 * may change.
 */
#include "cardgen/pages/card_layout.h"

#include "cardgen/pages/attention_layout.h"

#include <gtest/gtest.h>

#include "platform/files/app_dir.h"
#include "platform/gdi/emf_player.h"
#include "tests/cardgen/pages/page_test_support.h"
#include "tests/support/bare_emf.h"

namespace pelgrum {
namespace {

constexpr int32_t kWidth = 496;
constexpr int32_t kHeight = 702;
// 0.1 pixels per design unit. For example, Scaled(400, kScale) is 40 and Scaled(399, 0.1f)
// truncates to 39.
constexpr float kScale = static_cast<float>(496.0 / 4960);

class CardLayout : public ::testing::Test {
  protected:
    std::wstring BaseDir() const { return PathToWide(dir_.path()); }
    // Pictures go to lib/pictureFile under the temporary directory, which is where the layout
    // functions look when given BaseDir().
    void Picture(const char* name, int32_t width, int32_t height) const {
        testing::WritePicture(dir_.path() / "lib" / "pictureFile" / name, width, height);
    }
    // integer is set to {7, 9} so the test can check that LayoutMathPage copies it into
    // PageLayout.integer unchanged.
    static CardInfo Card(int32_t columns, int32_t questions) {
        CardInfo card;
        card.columns = columns;
        card.questionCount = questions;
        card.integer = {7, 9};
        return card;
    }
    TempDir dir_;
};

TEST_F(CardLayout, MathPageOfTheHostsPageSize) {
    Picture("head.wmf", 1000, 250);
    Picture("bottom.wmf", 1000, 100);
    RegionList regions;
    PageLayout layout;
    LayoutMathPage(regions, Card(2, 5), layout, kWidth, kHeight, BaseDir(), kScale);

    // A head that is 1000 by 250 is scaled to the 378-pixel picture width: 378 * 250 / 1000 =
    // 94.5, which truncates to 94.
    EXPECT_EQ(layout.head, (PictureRegion{59, 59, 378, 94, 0}));
    EXPECT_EQ(layout.middle, PictureRegion{});
    // The bottom picture follows the same rule: 378 * 100 / 1000 = 37.8, which truncates to 37.
    EXPECT_EQ(layout.bottom, (PictureRegion{59, 646, 378, 37, 0}));
    EXPECT_EQ(layout.questionCount, 5);
    EXPECT_EQ(layout.columns, 2);
    // 496 / 2 columns. The cells themselves step by 233 and are narrower, as the expected regions
    // show.
    EXPECT_EQ(layout.columnWidth, 248);
    EXPECT_EQ(layout.rows, 2);
    EXPECT_EQ(layout.integer[0], 7);
    EXPECT_EQ(layout.integer[1], 9);

    // Cell height: (702 - 134 - 40 - 94) / 3 rows = 144; cells step by 233 and end where the next
    // begins, the right-hand column at the page's edge.
    const RegionList expected = {
        {59, 153, 248, 40, 0},  {59, 193, 233, 144, 0},  {292, 193, 204, 144, 0},
        {59, 337, 233, 144, 0}, {292, 337, 204, 144, 0}, {59, 481, 233, 144, 0},
    };
    // There are five question cells plus the title region at index 0. The title region sits
    // directly below the head (59 + 94 = 153) and is 40 high.
    ASSERT_EQ(regions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(regions[i], expected[i]) << i;

    // The grid is derived from the PageLayout alone, so it must agree with the regions that
    // LayoutMathPage produced from the same inputs.
    const GridMetrics grid = ComputeCellGrid(kWidth, kHeight, layout, kScale);
    EXPECT_EQ(grid.left, 59);
    EXPECT_EQ(grid.top, 59);
    EXPECT_EQ(grid.cellWidth, 243);
    EXPECT_EQ(grid.cellHeight, 144);
    EXPECT_EQ(grid.headHeight, 94);
}

TEST_F(CardLayout, StrokeTitleSitsAtTheTopMargin) {
    Picture("head.wmf", 362, 31);
    RegionList regions;
    PageLayout layout;
    // The stroke page is laid out with one column and four questions, so four cells follow the
    // title region.
    LayoutStrokePage(regions, Card(1, 4), layout, kWidth, kHeight, BaseDir(), kScale);
    ASSERT_EQ(regions.size(), 5u);
    EXPECT_EQ(layout.head.height, 32);  // 378 * 31 / 362
    // The title region is pinned to the top margin even though a head picture exists, and it spans
    // the full page width.
    EXPECT_EQ(regions[0], (PictureRegion{59, 59, 496, 40, 0}));
    // The cells still start below the head's space and the title.
    EXPECT_EQ(regions[1].y, 59 + 32 + 40);
    EXPECT_EQ(regions[1].width, 496 - 59);
    // The row step for four questions is (702 - 134 - 40 - 32) / 4 = 124.
    EXPECT_EQ(regions[2].y - regions[1].y, (702 - 134 - 40 - 32) / 4);
}

TEST_F(CardLayout, MissingPicturesLeaveOnlyTheirOwnRegionEmpty) {
    Picture("bottom.wmf", 323, 24);
    RegionList regions;
    PageLayout layout;
    // Only bottom.wmf exists here, so only layout.head should come out empty.
    LayoutMathPage(regions, Card(3, 6), layout, kWidth, kHeight, BaseDir(), kScale);
    EXPECT_EQ(layout.head, PictureRegion{});
    // Without a head picture the bottom picture keeps its own size.
    EXPECT_EQ(layout.bottom, (PictureRegion{59, 646, 378, 28, 0}));
    // With no head, the title region starts at the top margin, and the first cell starts 40 pixels
    // lower.
    EXPECT_EQ(regions[0].y, 59);
    EXPECT_EQ(regions[1].y, 59 + 40);

    // A file that is no metafile counts as missing.
    WriteFileBytes(dir_.path() / "lib" / "pictureFile" / "head.wmf", "not a picture");
    PageLayout again;
    RegionList more;
    LayoutMathPage(more, Card(3, 6), again, kWidth, kHeight, BaseDir(), kScale);
    EXPECT_EQ(again.head, PictureRegion{});
    int32_t height = -1, width = -1;
    // ReadPictureSize must refuse a file that is not a metafile. Its result is what decides
    // whether a picture region is laid out.
    EXPECT_FALSE(
        ReadPictureSize(PathToWide(dir_.path() / "lib" / "pictureFile" / "head.wmf"), height, width));
    EXPECT_TRUE(
        ReadPictureSize(PathToWide(dir_.path() / "lib" / "pictureFile" / "bottom.wmf"), height, width));
    EXPECT_EQ(height, 24);
    EXPECT_EQ(width, 323);
}

// Header corners so far apart that a side needs more than 32 bits make no picture.
TEST_F(CardLayout, PicturesWithCornersFarApartCountAsMissing) {
    // Read as int32_t this is a large negative value, so subtracting it from the other corner
    // overflows 32 bits.
    constexpr int32_t kFar = static_cast<int32_t>(0x80000042);
    const kvr::RECT cases[] = {{0, kFar, 99, 210}, {kFar, 0, 210, 99}};
    const std::filesystem::path head = dir_.path() / "lib" / "pictureFile" / "head.wmf";
    std::filesystem::create_directories(head.parent_path());
    for (const kvr::RECT& bounds : cases) {
        // BareEmf builds a metafile whose header carries only the given bounds.
        const std::vector<uint8_t> bytes = kvr::test::BareEmf({bounds, {}, {}, {}});
        WriteFileBytes(head, std::string(bytes.begin(), bytes.end()));
        // The file is accepted as a metafile, so the refusal below must come from the size check
        // and not from a failed load.
        ASSERT_NE(kvr::EnhMetaFile::FromFile(PathToWide(head)), nullptr) << "a metafile, if an odd one";
        int32_t height = -1, width = -1;
        EXPECT_FALSE(ReadPictureSize(PathToWide(head), height, width)) << bounds.left << " " << bounds.top;
        PageLayout layout;
        RegionList regions;
        LayoutMathPage(regions, Card(3, 6), layout, kWidth, kHeight, BaseDir(), kScale);
        EXPECT_EQ(layout.head, PictureRegion{});
    }
}

TEST_F(CardLayout, DesignUnitsAreScaledOneByOne) {
    const struct {
        int32_t units;
        float scale;
        int32_t pixels;
    } cases[] = {{100, kScale, 10}, {400, kScale, 40}, {200, kScale, 20},
                 {100, 0.25f, 25},  {399, 0.1f, 39},   {400, static_cast<float>(1240.0 / 4960), 100}};
    // Each case truncates units * scale. For example, 100 * 0.25 = 25, and 400 * 1240 / 4960 =
    // 100.
    for (const auto& c : cases) EXPECT_EQ(Scaled(c.units, c.scale), c.pixels) << c.units << " x " << c.scale;

    // A card without columns or questions never divides by them.
    RegionList regions;
    PageLayout layout;
    // The same regions vector is passed to both calls, so the emptiness check below covers both
    // zero-column and zero-question cards.
    LayoutMathPage(regions, Card(0, 5), layout, kWidth, kHeight, BaseDir(), kScale);
    LayoutMathPage(regions, Card(2, 0), layout, kWidth, kHeight, BaseDir(), kScale);
    EXPECT_TRUE(regions.empty());
}

TEST(AttentionLayout, HeaderAndExerciseBlocksByKind) {
    // Here the scale is the inverse of kScale, 10 design units per pixel.
    const float scale = static_cast<float>(4960.0 / 496);
    const RegionList header = {{60, 48, 384, 31, 0}, {60, 79, 384, 24, 4}, {60, 103, 384, 72, 7}};
    const struct {
        const wchar_t* kind;
        int32_t i0, i1;
        RegionList blocks;
    } cases[] = {
        {L"拼音和汉字", 0, 10, {{48, 185, 25, 9, 7}, {48, 194, 25, 14, 7}}},
        {L"单表字符串", 0, 0, {{48, 185, 408, 22, 9}}},
        {L"双表字符串", 0, 0, {{60, 185, 15, 24, 14}}},
        {L"双行加减法", 1, 6, {{72, 185, 17, 24, 9}}},
        {L"宫格填数字", 3, 4, {{168, 185, 49, 36, 14}}},
        {L"宫格填数字", 9, 6, {{84, 185, 60, 21, 9}}},
        {L"宫格填数字", 5, 7, {}},
        {L"宫格数图形", 6, 9, {{84, 185, 36, 33, 9}, {108, 185, 60, 36, 14}}},
        // A size outside the presets leaves only the answer block, at index 3.
        {L"宫格数图形", 7, 9, {{108, 185, 60, 36, 14}}},
        {L"比较数字", 0, 3, {{72, 185, 17, 31, 36}}},
        {L"比较数字", 0, 10, {{72, 185, 8, 24, 21}}},
        {L"比较数字", 0, 11, {}},
        {L"找相同序列", 0, 3, {{60, 185, 14, 24, 12}}},
        {L"数独", 0, 0, {{84, 185, 32, 31, 14}}},
        {L"数独 ", 0, 0, {}},
    };
    for (const auto& c : cases) {
        CardInfo card;
        card.text[3] = c.kind;
        card.integer = {c.i0, c.i1};
        PageLayout layout;
        // The list starts with a stray region, and the expected list contains only the header and
        // the blocks. This shows that LayoutAttentionPage replaces what the list held before.
        RegionList regions = {{1, 2, 3, 4, 5}};
        LayoutAttentionPage(regions, layout, 5, card, scale);
        RegionList expected = header;
        expected.insert(expected.end(), c.blocks.begin(), c.blocks.end());
        // The blocks begin at y 185, 10 below the rules region (103 + 72). A kind with trailing
        // whitespace, or a size with no preset, adds no block.
        EXPECT_EQ(regions, expected) << testing::Narrow(c.kind) << " " << c.i0 << " " << c.i1;
        // The three header regions are also mirrored into head, middle and bottom of the
        // PageLayout.
        EXPECT_EQ(layout.head, header[0]);
        EXPECT_EQ(layout.middle, header[1]);
        EXPECT_EQ(layout.bottom, header[2]);
    }
    // A missing rules section: the exercise starts right below the heading.
    CardInfo sudoku;
    sudoku.text[3] = L"数独";
    PageLayout layout;
    RegionList regions;
    LayoutAttentionPage(regions, layout, 0, sudoku, scale);
    ASSERT_EQ(regions.size(), 4u);
    // Passing 0 instead of 5 gives the rules region a height of 0 but keeps its place and its
    // final field.
    EXPECT_EQ(regions[2], (PictureRegion{60, 103, 384, 0, 7}));
    // The block still keeps its 10-pixel gap: 103 + 0 + 10.
    EXPECT_EQ(regions[3].y, 113);
}

}  // namespace
}  // namespace pelgrum
