// Page layout of mathematics and stroke cards: where the head and bottom pictures go, the title,
// and one cell per question, from the page size, the card and the picture files.
#pragma once
#include <cstdint>
#include <string>

#include "cardgen/library/library_records.h"
#include "cardgen/pages/page_layout.h"

namespace pelgrum {

// Measures of a card are written for a page 4960 units wide; `scale` (page width / 4960) brings
// one to page pixels, truncated toward zero.
int32_t Scaled(int32_t designUnits, float scale);

struct GridMetrics {
    int32_t cellHeight = 0;
    int32_t headHeight = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t cellWidth = 0;
    int32_t right = 0;  // the page's right edge, where the last column ends at the latest
};

inline constexpr wchar_t kHeadPictureFile[] = L"\\lib\\pictureFile\\head.wmf";
inline constexpr wchar_t kMiddlePictureFile[] = L"\\lib\\pictureFile\\middle.wmf";
inline constexpr wchar_t kBottomPictureFile[] = L"\\lib\\pictureFile\\bottom.wmf";

// The size of an enhanced-metafile picture from its header bounds; false when the file is missing
// or no enhanced metafile, or when a side needs more than 32 bits.
bool ReadPictureSize(const std::wstring& path, int32_t& height, int32_t& width);

// out = the source's x, y and width, with the height that keeps the picture's aspect; all zero
// when the picture cannot be read or has no width.
void MeasurePicture(const std::wstring& path, const PictureRegion& source, PictureRegion& out);
void LayoutPictureRegions(PageLayout& layout, int32_t pageWidth, int32_t pageHeight,
                          const std::wstring& baseDir);
GridMetrics ComputeCellGrid(int32_t pageWidth, int32_t pageHeight, const PageLayout& layout, float scale);
void LayoutCells(const GridMetrics& grid, const PageLayout& layout, RegionList& regions, float scale,
                 const PictureRegion& title);

// RegionList = [title, one cell per question]. Cards without questions or columns get no regions.
void LayoutMathPage(RegionList& regions, const CardInfo& card, PageLayout& layout, int32_t pageWidth,
                    int32_t pageHeight, const std::wstring& baseDir, float scale);
// As LayoutMathPage, with the title at the top margin.
void LayoutStrokePage(RegionList& regions, const CardInfo& card, PageLayout& layout, int32_t pageWidth,
                      int32_t pageHeight, const std::wstring& baseDir, float scale);

}  // namespace pelgrum
