// QPainter backend: draws on anything Qt paints on. QPainterDC wraps a painter the caller began
// (a widget's paint event, a printer job); MemoryDC draws into a selected 24-bit Bitmap (screen
// canvases, pixel tests, raster operations and block transfers); PrinterDC runs a QPrinter job
// (CUPS printers and PDF files) with the printer's device facts. Antialiasing is off throughout,
// so pixels come out as GDI would set them.
#pragma once

#include <QFont>
#include <QPainter>
#include <memory>

#include "platform/gdi/device_context.h"

class QPrinter;

namespace kvr {

class QPainterDC : public DeviceContext {
  public:
    // The painter stays the caller's and must outlive this context.
    QPainterDC(QPainter& painter, const DeviceFacts& facts, FontMetricsProvider* metrics = nullptr);

  protected:
    QPainterDC(const DeviceFacts& facts, FontMetricsProvider* metrics);
    void SetPainter(QPainter* painter);
    QPainter* Painter() const { return painter_; }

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
    void Prepare(const LogPen& pen, const LogBrush& brush, int rop2);
    const QFont& FontFor(const LogFont& lf);

    QPainter* painter_ = nullptr;
    LogFont cachedLogFont_;
    QFont cachedFont_;
    bool hasCachedFont_ = false;
};

// A memory device context: draws into the bitmap selected into it, like a GDI memory DC.
class MemoryDC : public QPainterDC {
  public:
    explicit MemoryDC(const DeviceFacts& facts, FontMetricsProvider* metrics = nullptr);
    // Creates and owns a white bitmap of the given size and selects it.
    MemoryDC(const DeviceFacts& facts, int width, int height, FontMetricsProvider* metrics = nullptr);
    ~MemoryDC() override;

    // Selects a bitmap the caller owns (null selects none: drawing is then ignored) and returns the one
    // selected before.
    Bitmap* SelectBitmap(Bitmap* bitmap);
    Bitmap* SelectedBitmap() const { return bitmap_; }
    const QImage* SourceImage() const override;

  private:
    QPainter painter_;
    Bitmap* bitmap_ = nullptr;
    std::unique_ptr<Bitmap> owned_;
};

// The facts of a printer's current page layout at its resolution.
DeviceFacts PrinterFacts(QPrinter& printer);
// The facts of the primary screen, or of a 1920 x 1080 screen at 96 dpi when there is none.
DeviceFacts PrimaryScreenFacts();

// Runs one print job on a QPrinter; the printer's origin is the printable area's top-left corner.
class PrinterDC : public QPainterDC {
  public:
    explicit PrinterDC(QPrinter& printer, FontMetricsProvider* metrics = nullptr);
    ~PrinterDC() override;
    bool IsActive() const;
    bool NewPage();
    bool End();

  private:
    QPrinter& printer_;
    QPainter painter_;
};

}  // namespace kvr
