// Where things go on a card page: pictures, title, question cells and attention blocks, in integer
// pixels of the page size the caller asked for.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace pelgrum {

struct PictureRegion {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t spacing = 0;  // gap the attention drawers add above a block and between its groups
};

// Mathematics and stroke cards: index 0 the title, then one cell per question. Attention cards:
// title block, rules heading, rules text, then one or two exercise blocks.
using RegionList = std::vector<PictureRegion>;

struct PageLayout {
    PictureRegion head;
    PictureRegion middle;
    PictureRegion bottom;
    int32_t questionCount = 0;
    int32_t columns = 0;
    int32_t columnWidth = 0;
    std::array<int32_t, 2> integer{};
    int32_t rows = 0;
};

}  // namespace pelgrum
