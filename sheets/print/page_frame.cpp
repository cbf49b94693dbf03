/*
 * Converts millimetres and 600-dpi units into device pixels for the sheet items and draws the
 * parts they share. SetupPageFrame fills a PageFrame and a scale from the device caps, and the
 * title and advert drawers then place text relative to that frame. ParseOutlineCoords turns an
 * "lk" text into polygons; PaintOutline scales them from the 768-unit design square into a cell
 * and fills them. DrawGridCell and DrawSquareOutline rule the cells the glyphs sit in.
 */
#include "sheets/print/page_frame.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/gdi/region.h"
#include "service/reslib/res_lib.h"
#include "service/session/service_session.h"

using namespace kvr;

int Scaled(double scale, int h) {
    // With scale 0.5 (a 300-dpi device) and h 160, the result is 80.
    return static_cast<int>(scale * h);
}

double SheetScale(const DeviceContext& dc) {
    return dc.GetDeviceCaps(LOGPIXELSX) / 600.0;
}

namespace {

int Millimetres(int mm, int logPixels, int offset) {
    // In double throughout: millimetres times a printer's resolution pass 32 bits long before a
    // double loses a digit. Truncated toward zero, held within int so the conversion is defined.
    const double pixels = static_cast<double>(mm) * logPixels / 25.4 - offset;
    // With mm 20, 600 pixels per inch and an offset of 50: 20 × 600 / 25.4 = 472.44, minus 50 is
    // 422.44, which truncates to 422.
    return static_cast<int>(std::clamp(pixels, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

int MarginX(const DeviceContext& dc, int mm) {
    return Millimetres(mm, dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(PHYSICALOFFSETX));
}

int MarginY(const DeviceContext& dc, int mm) {
    return Millimetres(mm, dc.GetDeviceCaps(LOGPIXELSY), dc.GetDeviceCaps(PHYSICALOFFSETY));
}

int LengthX(const DeviceContext& dc, int mm) {
    return Millimetres(mm, dc.GetDeviceCaps(LOGPIXELSX), 0);
}

int LengthY(const DeviceContext& dc, int mm) {
    return Millimetres(mm, dc.GetDeviceCaps(LOGPIXELSY), 0);
}

void SetupPageFrame(const DeviceContext& dc, PageFrame& frame, double& scale, int leftMm, int topMm,
                    int bottomMm) {
    // Every field that this call writes is overwritten from the device; frame fields are not
    // derived from their earlier values.
    scale = SheetScale(dc);
    frame.pageWidth = dc.GetDeviceCaps(HORZRES);
    frame.pageHeight = dc.GetDeviceCaps(VERTRES);
    frame.leftMargin = MarginX(dc, leftMm);
    frame.topMargin = MarginY(dc, topMm);
    frame.bottomMargin = MarginY(dc, bottomMm);
}

LogFont SheetFont(const std::wstring& face) {
    LogFont font;
    font.height = 160;
    font.weight = FW_NORMAL;
    font.charSet = GB2312_CHARSET;
    font.faceName = face;
    return font;
}

ScopedSheetFont::ScopedSheetFont(DeviceContext& dc, LogFont font, int height) : dc_(dc) {
    font.height = height;
    previous_ = dc_.SelectFont(font);
}

ScopedSheetFont::~ScopedSheetFont() {
    dc_.SelectFont(previous_);
}

int TitleStartX(const DeviceContext& dc, const PageFrame& frame, int count, int cellWidth) {
    // With page width 4760, four cells of 300 and an offset of 100: (4760 − 1200 − 100) / 2 =
    // 1730.
    return (frame.pageWidth - count * cellWidth - dc.GetDeviceCaps(PHYSICALOFFSETX)) / 2;
}

void DrawTitleLine(DeviceContext& dc, const PageFrame& frame, const LogFont& font, double scale,
                   const std::wstring& title, int cellWidth, int bottomFactor) {
    ScopedSheetFont selected(dc, font, Scaled(scale, 160));
    int x = TitleStartX(dc, frame, static_cast<int>(title.size()), cellWidth);
    for (wchar_t ch : title) {
        // Each cell's bottom is bottomFactor × top margin, so with the default of 2 the title band
        // is as tall as the margin above it.
        RECT cell{x, frame.topMargin, x + cellWidth, bottomFactor * frame.topMargin};
        dc.DrawText(std::wstring_view(&ch, 1), cell, DT_CENTER);
        x += cellWidth;
    }
}

void DrawAdvertLine(DeviceContext& dc, const PageFrame& frame, const LogFont& font, double scale,
                    const std::wstring& advert, int topShift) {
    // Returns before any font or colour is selected, so an empty advert leaves the context
    // untouched.
    if (advert.empty()) return;
    ScopedSheetFont selected(dc, font, Scaled(scale, 80));
    const COLORREF previous = dc.SetTextColor(kAdvertColor);
    RECT line{frame.leftMargin, frame.pageHeight - frame.bottomMargin + topShift,
              frame.pageWidth - frame.leftMargin, frame.pageHeight};
    dc.DrawText(advert, line, 0);
    // The colour is restored here, and the font is restored when `selected` goes out of scope at
    // the return.
    dc.SetTextColor(previous);
}

GlyphOutline ParseOutlineCoords(std::wstring_view text) {
    GlyphOutline polygons;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\r', start);
        const bool terminated = end != std::wstring_view::npos;
        // The last piece runs to the end of the text.
        if (!terminated) end = text.size();
        const std::wstring_view line = text.substr(start, end - start);
        // A last piece without a terminator is a polygon only when it holds a point (a '\n' after the
        // final '\r' is not one).
        if (terminated || line.find(L'(') != std::wstring_view::npos) {
            OutlinePolygon polygon;
            size_t i = 0;
            while ((i = line.find(L'(', i)) != std::wstring_view::npos) {
                ++i;
                // Reads digits up to `stop` and moves past it. It fails when `stop` is not next or
                // when there were no digits, so "(,5)" yields no point and the scan goes on from
                // the next '('.
                auto number = [&](wchar_t stop, int32_t& value) {
                    value = 0;
                    bool digits = false;
                    while (i < line.size() && line[i] >= L'0' && line[i] <= L'9') {
                        // Outlines live in a 768-unit square; cap runaway digits instead of overflowing.
                        if (value < 1'000'000) value = value * 10 + (line[i] - L'0');
                        digits = true;
                        ++i;
                    }
                    if (i >= line.size() || line[i] != stop) return false;
                    ++i;
                    return digits;
                };
                POINT p;
                if (number(L',', p.x) && number(L')', p.y)) polygon.push_back(p);
            }
            // A terminated line with no valid points still adds an empty polygon, so polygon
            // indices keep following the lines. "(1,2)(3,4)\r(5,6)" gives two polygons.
            polygons.push_back(std::move(polygon));
        }
        start = end + 1;
    }
    return polygons;
}

void PaintOutline(DeviceContext& dc, const GlyphOutline& outline, int side, int inset, int cx, int cy,
                  COLORREF color, int count) {
    // A negative count paints every polygon, and a count larger than the outline is cut to its
    // size.
    const size_t limit = count < 0 ? outline.size() : std::min(outline.size(), static_cast<size_t>(count));
    for (size_t k = 0; k < limit; ++k) {
        const OutlinePolygon& polygon = outline[k];
        if (polygon.empty()) continue;
        std::vector<POINT> placed;
        placed.reserve(polygon.size());
        for (const POINT& p : polygon) {
            placed.push_back(
                {static_cast<int32_t>(static_cast<int64_t>(p.x) * side / kDesignSquare) + inset + cx,
                 static_cast<int32_t>(static_cast<int64_t>(p.y) * side / kDesignSquare) + inset + cy});
        }
        // ALTERNATE is the even-odd fill, so inner loops in a polygon are left unfilled.
        dc.FillRgn(Region::FromPolygon(placed, ALTERNATE), color);
    }
}

void DrawGridCell(DeviceContext& dc, int x, int y, int side) {
    // The dotted guide lines are drawn first, so the solid border drawn afterwards lies over them.
    // The caller's pen is kept for the end.
    const LogPen previous = dc.SelectPen(LogPen{PS_DOT, 1, kDottedGrey});
    const int half = side / 2;
    dc.MoveTo(x, y + half);
    dc.LineTo(x + side, y + half);
    dc.MoveTo(x + half, y);
    dc.LineTo(x + half, y + side);
    dc.MoveTo(x, y);
    dc.LineTo(x + side, y + side);
    dc.MoveTo(x + side, y);
    dc.LineTo(x, y + side);
    dc.SelectPen(LogPen{PS_SOLID, 1, kBlack});
    dc.MoveTo(x, y);
    dc.LineTo(x, y + side);
    dc.LineTo(x + side, y + side);
    dc.LineTo(x + side, y);
    dc.LineTo(x, y);
    dc.SelectPen(previous);
}

OutlineReader CachedOutlineReader(ZtResLib* library) {
    return [library](wchar_t ch) {
        std::wstring text;
        // The library is chosen on every call, as in the preview drawers.
        GetCachedLkCoords(library != nullptr ? *library : GlobalResLib(), ch, text);
        return text;
    };
}

void DrawSquareOutline(DeviceContext& dc, int x, int y, int side) {
    // The fifth point repeats the first, so the polyline closes the square.
    const POINT corners[] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    dc.Polyline(corners);
}
