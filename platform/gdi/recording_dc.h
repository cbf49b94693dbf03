// Recording backend: keeps every resolved drawing call (device coordinates, pen, brush, font,
// colours, flags) in a display list, so tests can check a layout call by call without pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/device_context.h"

namespace kvr {

struct DrawCall {
    enum class Kind { Polyline, Polygons, Rectangle, Ellipse, FillRect, Text, StretchImage, SetClip };
    Kind kind = Kind::Polyline;
    std::vector<std::vector<POINT>> points;  // Polyline: one list; Polygons: one per polygon
    RECT rect;    // Rectangle, Ellipse, FillRect, StretchImage destination, clip box
    RECT source;  // StretchImage source
    LogPen pen;
    LogBrush brush;
    int fillMode = ALTERNATE;
    int rop2 = R2_COPYPEN;
    COLORREF color = 0;   // FillRect
    uint32_t rop = 0;     // StretchImage
    SIZE imageSize;       // StretchImage
    bool clipOn = false;  // SetClip
    TextRun text;
    friend bool operator==(const DrawCall&, const DrawCall&) = default;
};

// Readable one-line form of a call, for test failure messages.
std::string Describe(const DrawCall& call);

class RecordingDC : public DeviceContext {
  public:
    explicit RecordingDC(const DeviceFacts& facts, FontMetricsProvider* metrics = nullptr)
        : DeviceContext(facts, metrics) {}

    const std::vector<DrawCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

  protected:
    void DoPolyline(const std::vector<POINT>& points, const LogPen& pen, int rop2) override;
    void DoPolygons(const std::vector<std::vector<POINT>>& polygons, const LogPen& pen, const LogBrush& brush,
                    int fillMode, int rop2) override;
    void DoRectangle(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) override;
    void DoEllipse(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) override;
    void DoFillRect(const RECT& rect, COLORREF color) override;
    void DoText(const TextRun& run) override;
    void DoStretchImage(const RECT& dest, const QImage& image, const RECT& source, uint32_t rop) override;
    void DoSetClip(const Region* region) override;

  private:
    void RecordBoxShape(DrawCall::Kind kind, const RECT& rect, const LogPen& pen, const LogBrush& brush,
                        int rop2);

    std::vector<DrawCall> calls_;
};

}  // namespace kvr
