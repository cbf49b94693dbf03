// The device-context interface every drawing goes through: GDI's semantics (MM_TEXT integer device
// pixels with a movable viewport origin, GDI's default state, pens, brushes, fonts, regions, text,
// raster operations, pictures), with the device facts kept apart from the surface. A backend
// implements the few resolved primitives at the bottom; layout of text (alignment, DrawText's
// flags and line breaking) happens here, so every backend lays out alike.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"

class QImage;

namespace kvr {

// What GetDeviceCaps answers, independent of the surface drawn on: a preview draws printer
// coordinates on a screen image with the printer's facts.
struct DeviceFacts {
    int logPixelsX = 96;
    int logPixelsY = 96;
    int horzRes = 0;  // printable width in device pixels
    int vertRes = 0;
    int physicalWidth = 0;  // the whole paper in device pixels
    int physicalHeight = 0;
    int physicalOffsetX = 0;  // printable area's distance from the paper's edge
    int physicalOffsetY = 0;
    int horzSizeMm = 0;  // printable size in millimetres
    int vertSizeMm = 0;

    int Get(int index) const;
    // A screen or canvas: printable area = the whole surface, no offsets.
    static DeviceFacts Screen(int width, int height, int dpi = 96);
    // A printer page: paper size and printable area in device pixels at the given resolution.
    static DeviceFacts Page(int dpi, int physicalWidth, int physicalHeight, int offsetX, int offsetY,
                            int horzRes, int vertRes);
    friend bool operator==(const DeviceFacts&, const DeviceFacts&) = default;
};

// A piece of text resolved for drawing: top-left of its first cell in device pixels, the advance
// of every character, the font and colours that apply.
struct TextRun {
    POINT origin;
    std::wstring text;
    std::vector<int32_t> dx;
    LogFont font;
    int32_t ascent = 0;
    int32_t cellHeight = 0;
    COLORREF color = 0;
    bool opaque = false;
    COLORREF bkColor = 0xFFFFFF;
    std::optional<RECT> clip;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The summed advances of a run, added in 64 bits and held to half the int32 range, so a played
// metafile's long run of wide advances cannot overflow a position computed from it.
int32_t RunWidth(std::span<const int32_t> dx);

class DeviceContext {
  public:
    explicit DeviceContext(const DeviceFacts& facts, FontMetricsProvider* metrics = nullptr);
    virtual ~DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    int GetDeviceCaps(int index) const { return facts_.Get(index); }
    const DeviceFacts& Facts() const { return facts_; }
    void SetFacts(const DeviceFacts& facts) { facts_ = facts; }
    FontMetricsProvider& Metrics() const { return *metrics_; }

    // Objects and modes; each setter returns what was set before, to be put back by the caller.
    LogPen SelectPen(const LogPen& pen);
    LogBrush SelectBrush(const LogBrush& brush);
    LogFont SelectFont(const LogFont& font);
    // A null font leaves the current one selected (GDI keeps the old object when selection fails).
    LogFont SelectFont(const Font* font);
    const LogPen& GetPen() const { return state_.pen; }
    const LogBrush& GetBrush() const { return state_.brush; }
    const LogFont& GetFont() const { return state_.font; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    int SetROP2(int rop);
    unsigned SetTextAlign(unsigned align);
    int SetPolyFillMode(int mode);
    int SetStretchBltMode(int mode);
    POINT SetViewportOrg(int x, int y);
    POINT GetViewportOrg() const { return state_.viewportOrg; }
    // Clipping in device coordinates; null removes it.
    void SelectClipRgn(const Region* region);

    // Lines and shapes, in logical coordinates (device pixels less the viewport origin).
    POINT MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(std::span<const POINT> points);
    void Polygon(std::span<const POINT> points);
    void PolyPolygon(const std::vector<std::vector<POINT>>& polygons);
    void Rectangle(int left, int top, int right, int bottom);
    void Ellipse(int left, int top, int right, int bottom);
    void FillRect(const RECT& rect, COLORREF color);
    void FillRgn(const Region& region, COLORREF color);

    // Text.
    TextMetric GetTextMetrics() const;
    SIZE GetTextExtent(std::wstring_view text) const;
    void TextOut(int x, int y, std::wstring_view text);
    // dx, when given, holds one advance per character of the text.
    void ExtTextOut(int x, int y, unsigned options, const RECT* rect, std::wstring_view text,
                    std::span<const int32_t> dx = {});
    // Returns the height of the text drawn; with DT_CALCRECT draws nothing and widens or heightens
    // the rectangle to what the text needs.
    int DrawText(std::wstring_view text, RECT& rect, unsigned format);

    // Pictures and block transfers. The source of BitBlt and StretchBlt must hold pixels (a memory
    // device context or an image surface); false otherwise. Stretching takes the nearest pixel.
    bool BitBlt(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy,
                uint32_t rop);
    bool StretchBlt(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy, int sw,
                    int sh, uint32_t rop);
    bool StretchBlt(int x, int y, int width, int height, const Bitmap& source, int sx, int sy, int sw, int sh,
                    uint32_t rop);

    // The pixels this context draws on, when it has any.
    virtual const QImage* SourceImage() const { return nullptr; }

  protected:
    // Resolved primitives, in device coordinates.
    virtual void DoPolyline(const std::vector<POINT>& points, const LogPen& pen, int rop2) = 0;
    virtual void DoPolygons(const std::vector<std::vector<POINT>>& polygons, const LogPen& pen,
                            const LogBrush& brush, int fillMode, int rop2) = 0;
    virtual void DoRectangle(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) = 0;
    virtual void DoEllipse(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) = 0;
    virtual void DoFillRect(const RECT& rect, COLORREF color) = 0;
    virtual void DoText(const TextRun& run) = 0;
    // Source rectangle already clipped to the image; destination adjusted to match.
    virtual void DoStretchImage(const RECT& dest, const QImage& image, const RECT& source, uint32_t rop) = 0;
    virtual void DoSetClip(const Region* region) = 0;

  private:
    struct State {
        LogPen pen;
        LogBrush brush;
        LogFont font;
        COLORREF textColor = 0;
        COLORREF bkColor = 0xFFFFFF;
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        unsigned textAlign = TA_LEFT | TA_TOP;
        int polyFillMode = ALTERNATE;
        int stretchMode = COLORONCOLOR;
        POINT viewportOrg;
        POINT current;
    };

    std::vector<POINT> ToDevice(std::span<const POINT> points) const;
    void EmitLine(std::wstring_view line, std::span<const int32_t> dx, int x, int y,
                  const std::optional<RECT>& clip);
    bool StretchImage(int x, int y, int width, int height, const QImage& image, int sx, int sy, int sw,
                      int sh, uint32_t rop);

    DeviceFacts facts_;
    FontMetricsProvider* metrics_;
    State state_;
};

}  // namespace kvr
