/*
 * Lays out question card pages. It measures the head, middle and bottom pictures from the library
 * directory, derives a cell grid from the page size and the head picture's height, then pushes a
 * title region followed by one region per question. LayoutMathPage and LayoutStrokePage differ
 * only in whether the title sits below the head picture or at the top margin. Scaled multiplies
 * design units by the scale.
 */
#include "cardgen/pages/card_layout.h"

#include <algorithm>
#include <utility>

#include "cardgen/library/library_files.h"
#include "platform/gdi/emf_player.h"

namespace pelgrum {

namespace {

enum class TitlePlace { kBelowHead, kTopMargin };

void LayoutCardPage(RegionList& regions, const CardInfo& card, PageLayout& layout, int32_t pageWidth,
                    int32_t pageHeight, const std::wstring& baseDir, float scale, TitlePlace place) {
    // With no columns or no questions nothing is pushed, and the layout keeps its earlier values.
    if (card.columns < 1 || card.questionCount < 1) return;
    layout.questionCount = card.questionCount;
    layout.columns = card.columns;
    layout.columnWidth = pageWidth / card.columns;
    // rows truncates: 10 questions in 3 columns give 3, while the grid rounds up to 4.
    layout.rows = card.questionCount / card.columns;
    layout.integer = card.integer;

    // Pictures are measured first because the grid's cell height subtracts the head picture's
    // height.
    LayoutPictureRegions(layout, pageWidth, pageHeight, baseDir);
    GridMetrics grid = ComputeCellGrid(pageWidth, pageHeight, layout, scale);
    PictureRegion title{grid.left, grid.top, layout.columnWidth, Scaled(400, scale), 0};
    if (place == TitlePlace::kBelowHead) title.y += grid.headHeight;
    regions.push_back(title);
    LayoutCells(grid, layout, regions, scale, title);
}

}  // namespace

int32_t Scaled(int32_t designUnits, float scale) {
    return static_cast<int32_t>(static_cast<float>(designUnits) * scale);
}

bool ReadPictureSize(const std::wstring& path, int32_t& height, int32_t& width) {
    std::unique_ptr<kvr::EnhMetaFile> picture = kvr::EnhMetaFile::FromFile(path);
    if (!picture) return false;
    const kvr::RECT& bounds = picture->Header().bounds;
    // Any 32-bit corners: a size beyond 32 bits makes no picture.
    const int64_t wideHeight = static_cast<int64_t>(bounds.bottom) - bounds.top;
    const int64_t wideWidth = static_cast<int64_t>(bounds.right) - bounds.left;
    if (!std::in_range<int32_t>(wideHeight) || !std::in_range<int32_t>(wideWidth)) return false;
    height = static_cast<int32_t>(wideHeight);
    width = static_cast<int32_t>(wideWidth);
    return true;
}

void MeasurePicture(const std::wstring& path, const PictureRegion& source, PictureRegion& out) {
    int32_t height = 0;
    int32_t width = 0;
    // A zero or negative width would divide by zero below; it and a failed read both leave an
    // empty region.
    if (!ReadPictureSize(path, height, width) || width <= 0 || height < 0) {
        out = PictureRegion{};
        return;
    }
    // The height follows the width the picture is given, so a missing head picture leaves the
    // others their own size.
    out = PictureRegion{source.x, source.y, source.width,
                        static_cast<int32_t>(static_cast<int64_t>(source.width) * height / width), 0};
}

void LayoutPictureRegions(PageLayout& layout, int32_t pageWidth, int32_t pageHeight,
                          const std::wstring& baseDir) {
    // Margins are fractions of a 210 by 297 page: at width 2480 the left edge is 295 and the width
    // 2480 - 590 = 1890.
    PictureRegion source{pageWidth * 25 / 210, pageHeight * 25 / 297, pageWidth - pageWidth * 50 / 210, 0, 0};
    MeasurePicture(LibraryFilePath(baseDir, kHeadPictureFile), source, layout.head);
    // Middle picture at 265/297 of the height, bottom picture 24/297 above the bottom edge; all
    // three share x and width.
    source.y = pageHeight * 265 / 297;
    MeasurePicture(LibraryFilePath(baseDir, kMiddlePictureFile), source, layout.middle);
    source.y = pageHeight - pageHeight * 24 / 297;
    MeasurePicture(LibraryFilePath(baseDir, kBottomPictureFile), source, layout.bottom);
}

GridMetrics ComputeCellGrid(int32_t pageWidth, int32_t pageHeight, const PageLayout& layout, float scale) {
    GridMetrics grid;
    grid.left = pageWidth * 25 / 210;
    grid.top = pageHeight * 25 / 297;
    grid.headHeight = layout.head.height;
    grid.right = pageWidth;
    // Without columns or questions the cell sizes stay as GridMetrics initialises them.
    if (layout.columns < 1 || layout.questionCount < 1) return grid;
    grid.cellWidth = (pageWidth - Scaled(100, scale)) / layout.columns;
    const int32_t rowsRoundedUp = (layout.questionCount + layout.columns - 1) / layout.columns;
    grid.cellHeight =
        (pageHeight - pageHeight * 57 / 297 - Scaled(400, scale) - grid.headHeight) / rowsRoundedUp;
    return grid;
}

void LayoutCells(const GridMetrics& grid, const PageLayout& layout, RegionList& regions, float scale,
                 const PictureRegion& title) {
    if (layout.columns < 1) return;
    // Cells step by less than their width; a cell ends where its right-hand neighbour begins, and the
    // last column at the page's edge, so that no question runs into another or off the page.
    const int32_t step = grid.cellWidth - Scaled(100, scale);
    for (int32_t i = 0; i < layout.questionCount; ++i) {
        const int32_t column = i % layout.columns;
        const int32_t x = grid.left + step * column;
        // Example: cellWidth 800 with Scaled(100) of 100 gives step 700; columns before the last
        // get width 700, and the last gets min(800, right - x).
        const int32_t width = column + 1 < layout.columns ? step : std::min(grid.cellWidth, grid.right - x);
        // Each row starts below the head picture and the title; i / columns is the question's row.
        regions.push_back(PictureRegion{
            x, grid.top + grid.headHeight + title.height + grid.cellHeight * (i / layout.columns), width,
            grid.cellHeight, 0});
    }
}

void LayoutMathPage(RegionList& regions, const CardInfo& card, PageLayout& layout, int32_t pageWidth,
                    int32_t pageHeight, const std::wstring& baseDir, float scale) {
    LayoutCardPage(regions, card, layout, pageWidth, pageHeight, baseDir, scale, TitlePlace::kBelowHead);
}

void LayoutStrokePage(RegionList& regions, const CardInfo& card, PageLayout& layout, int32_t pageWidth,
                      int32_t pageHeight, const std::wstring& baseDir, float scale) {
    LayoutCardPage(regions, card, layout, pageWidth, pageHeight, baseDir, scale, TitlePlace::kTopMargin);
}

}  // namespace pelgrum
