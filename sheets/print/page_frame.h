// What every printable sheet item does the same way: the page frame at the head of its record, the
// device setup that turns millimetres into device pixels, the font record, the centred title line,
// the advertising line at the foot, and the glyph outlines and grid cells of the glyph sheets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/device_context.h"

class ZtResLib;

// Printable width and height (600-dpi units until the device setup), margins in device pixels.
struct PageFrame {
    int pageWidth = 4760;
    int pageHeight = 6814;
    int leftMargin = 0;
    int topMargin = 0;
    int bottomMargin = 0;
};

// Colours shared by the sheets (COLORREF).
inline constexpr kvr::COLORREF kAdvertColor = 0x7A7A7A;
inline constexpr kvr::COLORREF kTracingGrey = 0xA0A0A0;
inline constexpr kvr::COLORREF kDottedGrey = 0x909090;
inline constexpr kvr::COLORREF kBlack = 0x000000;

// Side of the square the glyph outlines are designed in.
inline constexpr int kDesignSquare = 768;

// trunc(scale × h): font heights and small offsets are written in 600-dpi units.
int Scaled(double scale, int h);
// LOGPIXELSX / 600.
double SheetScale(const kvr::DeviceContext& dc);
// trunc(mm × LOGPIXELS / 25.4 − PHYSICALOFFSET) on the named axis.
int MarginX(const kvr::DeviceContext& dc, int mm);
int MarginY(const kvr::DeviceContext& dc, int mm);
// trunc(mm × LOGPIXELS / 25.4), no offset.
int LengthX(const kvr::DeviceContext& dc, int mm);
int LengthY(const kvr::DeviceContext& dc, int mm);

// Scale, page size from HORZRES/VERTRES and the three margins in millimetres.
void SetupPageFrame(const kvr::DeviceContext& dc, PageFrame& frame, double& scale, int leftMm, int topMm,
                    int bottomMm);

// The item's font record: height 160, weight 400, GB2312, the given face.
kvr::LogFont SheetFont(const std::wstring& face);
// Selects the record with another height and puts the previous font back when it goes.
class ScopedSheetFont {
  public:
    ScopedSheetFont(kvr::DeviceContext& dc, kvr::LogFont font, int height);
    ~ScopedSheetFont();
    ScopedSheetFont(const ScopedSheetFont&) = delete;
    ScopedSheetFont& operator=(const ScopedSheetFont&) = delete;

  private:
    kvr::DeviceContext& dc_;
    kvr::LogFont previous_;
};

// The centred title: one cell of width cellWidth per character, each in
// (x, top margin, x + w, bottomFactor × top margin). Does not move the top margin.
void DrawTitleLine(kvr::DeviceContext& dc, const PageFrame& frame, const kvr::LogFont& font, double scale,
                   const std::wstring& title, int cellWidth, int bottomFactor = 2);
// x of the first title cell: (page width − n × w − PHYSICALOFFSETX) / 2.
int TitleStartX(const kvr::DeviceContext& dc, const PageFrame& frame, int count, int cellWidth);

// The advertising line: grey, left-aligned, in (left margin, page height − bottom margin + topShift,
// page width − left margin, page height).
void DrawAdvertLine(kvr::DeviceContext& dc, const PageFrame& frame, const kvr::LogFont& font, double scale,
                    const std::wstring& advert, int topShift = 0);

using OutlinePolygon = std::vector<kvr::POINT>;
using GlyphOutline = std::vector<OutlinePolygon>;

// Polygons of an "lk" text: lines separated by '\r', each a run of "(x,y)" points.
GlyphOutline ParseOutlineCoords(std::wstring_view text);
// Fills every polygon placed in the square cell of side `side` at (cx, cy) with inset `inset`; the
// first `count` polygons only when count >= 0.
void PaintOutline(kvr::DeviceContext& dc, const GlyphOutline& outline, int side, int inset, int cx, int cy,
                  kvr::COLORREF color, int count = -1);
// A 米字格: dotted middle lines and diagonals, then the solid outline.
void DrawGridCell(kvr::DeviceContext& dc, int x, int y, int side);

// The cached "lk" text of a character in the current glyph face; empty when it is not stored.
using OutlineReader = std::function<std::wstring(wchar_t)>;
// Reads the given resource library (the program's when none).
OutlineReader CachedOutlineReader(ZtResLib* library = nullptr);

// The outline of the square of side `side` at (x, y) with the selected pen (boxes of the idiom and
// Schulte sheets).
void DrawSquareOutline(kvr::DeviceContext& dc, int x, int y, int side);
