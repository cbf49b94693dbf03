/*
 * Generates and draws Schulte tables. Prepare checks that the content can be read, then fills one
 * flat vector with a shuffled run of 1 to n² for every table on every page. SetupDevice turns the
 * size's layout row into device lengths. DrawPage takes the page's share of that vector and places
 * each table at TableOrigin. TakeOptions must come before Prepare, because pages and size decide
 * how many tables are generated.
 */
#include "sheets/shuerte_item.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "cardgen/runtime/cs_random.h"

using namespace kvr;

namespace {

// Per table size: left margin, vertical and horizontal gap (mm), tables across and down.
struct SizeLayout {
    int leftMm;
    int verticalGapMm;
    int horizontalGapMm;
    int across;
    int down;
};
// Rows are indexed by size minus kMinSize, so there must be one row per size from 3 to 10, in
// order.
constexpr SizeLayout kLayouts[] = {
    {20, 25, 16, 4, 4},  // 3
    {25, 30, 20, 3, 3},  // 4
    {20, 25, 10, 3, 3},  // 5
    {30, 50, 30, 2, 2},  // 6
    {25, 40, 20, 2, 2},  // 7
    {20, 30, 10, 2, 2},  // 8
    {30, 20, 30, 1, 2},  // 9
    {30, 30, 25, 1, 1},  // 10
};

const SizeLayout& LayoutOf(int size) {
    // An out-of-range size takes the nearest end row: 2 reads the size-3 row and 12 reads the
    // size-10 row.
    return kLayouts[std::clamp(size, ShuErTeItem::kMinSize, ShuErTeItem::kMaxSize) - ShuErTeItem::kMinSize];
}

}  // namespace

ShuErTeItem::ShuErTeItem(ContentReader reader) : reader_(std::move(reader)) {}

void ShuErTeItem::SetTableSize(int size) {
    size_ = std::clamp(size, kMinSize, kMaxSize);
    across_ = LayoutOf(size_).across;
    down_ = LayoutOf(size_).down;
}

int ShuErTeItem::Prepare(const std::wstring& resourceId, const std::wstring& title) {
    title_ = title;
    std::wstring unused;
    // A failed read returns before numbers_ is cleared, so the tables of an earlier preparation
    // stay.
    if (!reader_ || reader_(resourceId, unused) != 1) return 0;
    SetTableSize(size_);
    numbers_.clear();
    // Seeded once per preparation (the generator keeps one state per thread), so two sheets
    // prepared in the same second are not copies of each other.
    pelgrum::CSRandom::Reseed();
    // Example: 2 pages of size 5 (3 × 3 tables) give 18 tables of 25 numbers, 450 in all; negative
    // pages generate none.
    const int tables = std::max(pages_, 0) * across_ * down_;
    for (int t = 0; t < tables; ++t) GenerateTables(size_ * size_);
    return 1;
}

void ShuErTeItem::GenerateTables(int count) {
    std::vector<int> table(static_cast<size_t>(std::max(count, 0)));
    std::iota(table.begin(), table.end(), 1);
    // Fisher–Yates from the top down: position k swaps with a random index in 0..k, and the
    // swapped-out value is never touched again.
    for (int k = count - 1; k >= 1; --k) {
        const int j = pelgrum::CSRandom::NextRaw() % (k + 1);
        std::swap(table[j], table[k]);
    }
    numbers_.insert(numbers_.end(), table.begin(), table.end());
}

void ShuErTeItem::SetupDevice(const DeviceContext& dc) {
    const SizeLayout& layout = LayoutOf(size_);
    SetupPageFrame(dc, frame_, scale_, layout.leftMm, 20, 27);
    cell_ = LengthX(dc, 10);
    // Each box is 10 mm, so a table side is size × 10 mm, for example 50 mm for size 5.
    side_ = LengthX(dc, size_ * 10);
    verticalGap_ = LengthX(dc, layout.verticalGapMm);
    horizontalGap_ = LengthX(dc, layout.horizontalGapMm);
}

POINT ShuErTeItem::TableOrigin(int t) const {
    // Sizes 9 and 10 are indented by one gap, and the single 10 × 10 table also moves down by one.
    const int indent = size_ >= 9 ? horizontalGap_ : 0;
    // Example with 3 across: table 4 sits in row 1, column 1, offset one side plus one gap each
    // way from the first.
    const int row = t / across_;
    const int column = t % across_;
    int y = frame_.topMargin + row * (side_ + verticalGap_);
    if (size_ == 10) y += verticalGap_;
    return {frame_.leftMargin + indent + column * (side_ + horizontalGap_), y};
}

void ShuErTeItem::DrawPage(DeviceContext& dc, int page) {
    DrawTitleLine(dc, frame_, font_, scale_, title_, Scaled(scale_, 300));
    // TableOrigin reads frame_.topMargin, so the tables must be placed only after this shift below
    // the title.
    frame_.topMargin += LengthX(dc, 20);

    const int perTable = size_ * size_;
    const int tables = across_ * down_;
    // Each page gets an equal share: with 450 numbers over 2 pages, page 2 starts at index 225.
    const size_t first = pages_ > 0 && page >= 1
                             ? numbers_.size() / static_cast<size_t>(pages_) * static_cast<size_t>(page - 1)
                             : 0;
    // Only tables whose numbers are all there are drawn.
    auto hasTable = [&](int t) {
        // Drawing stops at the first table that would run past the vector, for example when
        // Prepare failed or pages grew after it.
        return page >= 1 && first + static_cast<size_t>(t + 1) * perTable <= numbers_.size();
    };
    {
        const int fontHeight = Scaled(scale_, 160);
        ScopedSheetFont font(dc, font_, fontHeight);
        const int previousMode = dc.SetBkMode(TRANSPARENT);
        // Offsets the text top by half the spare height of a box, which centres the digits
        // vertically.
        const int textOffset = (cell_ - fontHeight) / 2;
        for (int t = 0; t < tables && hasTable(t); ++t) {
            const POINT origin = TableOrigin(t);
            const size_t start = first + static_cast<size_t>(t) * perTable;
            for (int k = 0; k < perTable; ++k) {
                const int x = origin.x + (k % size_) * cell_;
                const int y = origin.y + (k / size_) * cell_;
                DrawSquareOutline(dc, x, y, cell_);
                RECT box{x, y + textOffset, x + cell_, y + cell_};
                dc.DrawText(std::to_wstring(numbers_[start + k]), box, DT_CENTER);
            }
        }
        dc.SetBkMode(previousMode);
    }
    {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 120));
        for (int t = 0; t < tables && hasTable(t); ++t) {
            const POINT origin = TableOrigin(t);
            const int bottom = origin.y + side_;
            RECT line{origin.x, static_cast<int>(bottom + cell_ / 2 + scale_ * 60), origin.x + side_,
                      bottom + cell_ / 2 + cell_};
            dc.DrawText(kTimeLine, line, 0);
        }
    }
    {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 80));
        RECT line{frame_.leftMargin, static_cast<int>(frame_.pageHeight - frame_.bottomMargin - scale_ * 150),
                  frame_.pageWidth - frame_.leftMargin, frame_.pageHeight};
        dc.DrawText(kOnlineLine, line, DT_RIGHT);
    }
    DrawAdvertLine(dc, frame_, font_, scale_, advert_);
}
