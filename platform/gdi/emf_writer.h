// EMF backend: records drawing as a real enhanced metafile (MS-EMF records: header with bounds,
// frame and reference device; pens, brushes and fonts created, selected and deleted; text as
// EMR_EXTTEXTOUTW with its advances; lines, polygons, rectangles, region fills and pictures), which
// EnhMetaFile and PlayEnhMetaFile read back and other programs open. Needs no display; text
// layout needs the font metrics of the provider given (see font.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/emf_records.h"

namespace kvr {

class EmfDC : public DeviceContext {
  public:
    // frame: the picture's extent in hundredths of a millimetre; reference: the device whose pixels
    // the drawing coordinates are (its resolution and size in millimetres go into the header).
    EmfDC(const RECT& frame, const DeviceFacts& reference, FontMetricsProvider* metrics = nullptr);

    // Ends the recording and gives the whole file; drawing after it is ignored.
    const std::vector<uint8_t>& Finish();
    // Finish and write the file; false when it cannot be written. `opened`, when given, tells
    // whether the file was opened (and so emptied) at all, also when the write then failed.
    bool SaveTo(const std::wstring& path, bool* opened = nullptr);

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
    size_t Begin(uint32_t type);
    void End(size_t start);
    void Bounds(const RECT& inclusive);
    void PutBounds(const RECT& inclusive);
    void PutBoxShape(uint32_t type, const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2);
    void SetMode(uint32_t type, std::optional<uint32_t>& written, uint32_t value);
    void UsePen(const LogPen& pen);
    void UseBrush(const LogBrush& brush);
    void UseFont(const LogFont& font);
    void Replace(uint32_t slot, bool& exists, uint32_t stock);
    void Select(uint32_t object);
    static RECT BoxOf(const std::vector<std::vector<POINT>>& polygons);

    RECT frame_;
    DeviceFacts reference_;
    emf::ByteWriter body_;
    uint32_t records_ = 0;
    std::optional<RECT> bounds_;
    bool finished_ = false;
    std::vector<uint8_t> file_;

    std::optional<LogPen> pen_;
    std::optional<LogBrush> brush_;
    std::optional<LogFont> font_;
    bool penExists_ = false;
    bool brushExists_ = false;
    bool fontExists_ = false;
    std::optional<uint32_t> textColor_, bkColor_, bkMode_, rop2_, fillMode_;
};

}  // namespace kvr
