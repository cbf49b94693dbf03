#include "platform/gdi/region.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

struct HitCase {
    int x, y;
    bool alternate, winding;
};

TEST(RegionTest, PixelCentreDecidesMembershipUnderBothFillRules) {
    // An outer square with an inner square of the same orientation: a hole only under ALTERNATE.
    std::vector<std::vector<POINT>> rings = {{{0, 0}, {20, 0}, {20, 20}, {0, 20}},
                                             {{5, 5}, {15, 5}, {15, 15}, {5, 15}}};
    Region alternate = Region::FromPolyPolygon(rings, ALTERNATE);
    Region winding = Region::FromPolyPolygon(rings, WINDING);
    const HitCase cases[] = {
        {0, 0, true, true},    {19, 19, true, true}, {20, 5, false, false}, {5, 20, false, false},
        {-1, 0, false, false}, {4, 10, true, true},  {5, 10, false, true},  {10, 10, false, true},
        {14, 14, false, true}, {15, 15, true, true},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(alternate.Contains(c.x, c.y), c.alternate) << c.x << "," << c.y;
        EXPECT_EQ(winding.Contains(c.x, c.y), c.winding) << c.x << "," << c.y;
    }
}

TEST(RegionTest, TriangleEdgesFollowPixelCentres) {
    const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    Region r = Region::FromPolygon(tri);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(4, 4));   // centre (4.5, 4.5): 9 < 10
    EXPECT_FALSE(r.Contains(5, 5));  // centre (5.5, 5.5): 11 > 10
    EXPECT_TRUE(r.Contains(8, 0));   // centre (8.5, 0.5): 9 < 10
    EXPECT_FALSE(r.Contains(10, 0));
    EXPECT_EQ(r.Box(), (RECT{0, 0, 10, 10}));
}

TEST(RegionTest, OffsetCopyMovesOnlyTheCopy) {
    const POINT square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    Region r = Region::FromPolygon(square);
    Region moved = r.Offsetted(100, 50);
    EXPECT_TRUE(moved.Contains(100, 50));
    EXPECT_TRUE(moved.Contains(103, 53));
    EXPECT_FALSE(moved.Contains(0, 0));
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_EQ(moved.Box(), (RECT{100, 50, 104, 54}));
}

TEST(RegionTest, DegenerateAndRectangleRegions) {
    const POINT line[] = {{0, 0}, {10, 10}};
    EXPECT_TRUE(Region::FromPolygon(line).IsEmpty());
    const POINT flat[] = {{0, 0}, {10, 0}, {20, 0}};
    EXPECT_FALSE(Region::FromPolygon(flat).Contains(5, 0));

    const RECT rects[] = {{0, 0, 10, 5}, {0, 5, 3, 8}};
    Region two = Region::FromRects(rects);
    EXPECT_FALSE(two.IsRect());
    EXPECT_TRUE(two.Contains(9, 4));
    EXPECT_TRUE(two.Contains(2, 7));
    EXPECT_FALSE(two.Contains(3, 7));
    const RECT one[] = {{2, 3, 6, 9}};
    Region single = Region::FromRects(one);
    EXPECT_TRUE(single.IsRect());
    EXPECT_EQ(single.Box(), (RECT{2, 3, 6, 9}));
}

}  // namespace
}  // namespace kvr
