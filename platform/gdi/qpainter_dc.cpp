#include "platform/gdi/qpainter_dc.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPainterPath>
#include <QPrinter>
#include <QScreen>
#include <cmath>

#include "platform/text/text_codec.h"

namespace kvr {

namespace {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QPen ToQPen(const LogPen& pen) {
    if (pen.style == PS_NULL) return QPen(Qt::NoPen);
    QPen q(ToQColor(pen.color));
    if (pen.width > 1) {
        // A geometric pen: solid with round ends and joins, as GDI draws it.
        q.setWidth(pen.width);
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
        return q;
    }
    q.setWidth(1);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    if (pen.style == PS_DASH) q.setStyle(Qt::DashLine);
    if (pen.style == PS_DOT) q.setStyle(Qt::DotLine);
    return q;
}

QBrush ToQBrush(const LogBrush& brush) {
    if (brush.style != BS_SOLID) return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(brush.color));
}

QPolygon ToQPolygon(const std::vector<POINT>& points) {
    QPolygon poly(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) poly.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    return poly;
}

void SetupPainter(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

}  // namespace

QPainterDC::QPainterDC(QPainter& painter, const DeviceFacts& facts, FontMetricsProvider* metrics)
    : DeviceContext(facts, metrics) {
    SetPainter(&painter);
}

QPainterDC::QPainterDC(const DeviceFacts& facts, FontMetricsProvider* metrics)
    : DeviceContext(facts, metrics) {}

void QPainterDC::SetPainter(QPainter* painter) {
    painter_ = painter;
    if (painter_ != nullptr && painter_->isActive()) SetupPainter(*painter_);
}

void QPainterDC::Prepare(const LogPen& pen, const LogBrush& brush, int rop2) {
    painter_->setPen(ToQPen(pen));
    painter_->setBrush(ToQBrush(brush));
    painter_->setCompositionMode(rop2 == R2_NOT ? QPainter::RasterOp_NotDestination
                                                : QPainter::CompositionMode_SourceOver);
}

void QPainterDC::DoPolyline(const std::vector<POINT>& points, const LogPen& pen, int rop2) {
    if (painter_ == nullptr || !painter_->isActive() || pen.style == PS_NULL) return;
    Prepare(pen, LogBrush{BS_NULL, 0}, rop2);
    painter_->drawPolyline(ToQPolygon(points));
}

void QPainterDC::DoPolygons(const std::vector<std::vector<POINT>>& polygons, const LogPen& pen,
                            const LogBrush& brush, int fillMode, int rop2) {
    if (painter_ == nullptr || !painter_->isActive()) return;
    Prepare(pen, brush, rop2);
    const Qt::FillRule rule = fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    if (polygons.size() == 1) {
        painter_->drawPolygon(ToQPolygon(polygons.front()), rule);
        return;
    }
    QPainterPath path;
    path.setFillRule(rule);
    for (const auto& poly : polygons) {
        path.addPolygon(ToQPolygon(poly));
        path.closeSubpath();
    }
    painter_->drawPath(path);
}

void QPainterDC::DoRectangle(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) {
    if (painter_ == nullptr || !painter_->isActive() || rect.IsEmpty()) return;
    Prepare(pen, brush, rop2);
    // GDI's rectangle covers left .. right - 1 with its outline, one less on each far side without one.
    painter_->drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
}

void QPainterDC::DoEllipse(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) {
    if (painter_ == nullptr || !painter_->isActive() || rect.IsEmpty()) return;
    Prepare(pen, brush, rop2);
    painter_->drawEllipse(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
}

void QPainterDC::DoFillRect(const RECT& rect, COLORREF color) {
    if (painter_ == nullptr || !painter_->isActive()) return;
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(color));
}

const QFont& QPainterDC::FontFor(const LogFont& lf) {
    if (!hasCachedFont_ || !(cachedLogFont_ == lf)) {
        cachedFont_ = MakeQFont(lf);
        cachedLogFont_ = lf;
        hasCachedFont_ = true;
    }
    return cachedFont_;
}

void QPainterDC::DoText(const TextRun& run) {
    if (painter_ == nullptr || !painter_->isActive()) return;
    painter_->save();
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (run.clip)
        painter_->setClipRect(QRect(run.clip->left, run.clip->top, run.clip->Width(), run.clip->Height()),
                              Qt::IntersectClip);
    const int32_t width = RunWidth(run.dx);
    if (run.opaque)
        painter_->fillRect(QRect(run.origin.x, run.origin.y, width, run.cellHeight), ToQColor(run.bkColor));
    painter_->setFont(FontFor(run.font));
    painter_->setPen(ToQColor(run.color));
    // Each character at the advance the layout gave it, so every backend places text alike.
    // The pen position is kept in 64 bits: a played run may advance far past the int32 range.
    int64_t x = run.origin.x;
    const int32_t baseline = run.origin.y + run.ascent;
    for (size_t i = 0; i < run.text.size(); ++i) {
        if (x < INT32_MIN / 2 || x > INT32_MAX / 2) break;
        char32_t ch = static_cast<char32_t>(run.text[i]);
        painter_->drawText(QPoint(static_cast<int>(x), baseline), QString::fromUcs4(&ch, 1));
        x += i < run.dx.size() ? run.dx[i] : 0;
    }
    painter_->restore();
}

void QPainterDC::DoStretchImage(const RECT& dest, const QImage& image, const RECT& source, uint32_t rop) {
    if (painter_ == nullptr || !painter_->isActive()) return;
    painter_->setCompositionMode(rop == SRCAND ? QPainter::RasterOp_SourceAndDestination
                                               : QPainter::CompositionMode_SourceOver);
    painter_->drawImage(QRect(dest.left, dest.top, dest.Width(), dest.Height()), image,
                        QRect(source.left, source.top, source.Width(), source.Height()));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void QPainterDC::DoSetClip(const Region* region) {
    if (painter_ == nullptr || !painter_->isActive()) return;
    if (region == nullptr) {
        painter_->setClipping(false);
        return;
    }
    QPainterPath path;
    path.setFillRule(region->FillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& poly : region->Polygons()) {
        path.addPolygon(ToQPolygon(poly));
        path.closeSubpath();
    }
    painter_->setClipPath(path);
}

MemoryDC::MemoryDC(const DeviceFacts& facts, FontMetricsProvider* metrics) : QPainterDC(facts, metrics) {}

MemoryDC::MemoryDC(const DeviceFacts& facts, int width, int height, FontMetricsProvider* metrics)
    : QPainterDC(facts, metrics), owned_(Bitmap::Create(width, height)) {
    SelectBitmap(owned_.get());
}

MemoryDC::~MemoryDC() {
    if (painter_.isActive()) painter_.end();
}

Bitmap* MemoryDC::SelectBitmap(Bitmap* bitmap) {
    if (painter_.isActive()) painter_.end();
    Bitmap* previous = bitmap_;
    bitmap_ = bitmap;
    if (bitmap_ != nullptr && painter_.begin(&bitmap_->Image())) {
        SetPainter(&painter_);
    } else {
        SetPainter(nullptr);
    }
    return previous;
}

const QImage* MemoryDC::SourceImage() const {
    return bitmap_ != nullptr ? &bitmap_->Image() : nullptr;
}

DeviceFacts PrinterFacts(QPrinter& printer) {
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    return DeviceFacts::Page(dpi, full.width(), full.height(), paint.left() - full.left(),
                             paint.top() - full.top(), paint.width(), paint.height());
}

DeviceFacts PrimaryScreenFacts() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->size();
            DeviceFacts facts = DeviceFacts::Screen(
                size.width(), size.height(), static_cast<int>(std::lround(screen->logicalDotsPerInch())));
            const QSizeF mm = screen->physicalSize();
            if (mm.width() > 0 && mm.height() > 0) {
                facts.horzSizeMm = static_cast<int>(std::lround(mm.width()));
                facts.vertSizeMm = static_cast<int>(std::lround(mm.height()));
            }
            return facts;
        }
    }
    return DeviceFacts::Screen(1920, 1080, 96);
}

PrinterDC::PrinterDC(QPrinter& printer, FontMetricsProvider* metrics)
    : QPainterDC(PrinterFacts(printer), metrics), printer_(printer) {
    if (painter_.begin(&printer_)) SetPainter(&painter_);
}

PrinterDC::~PrinterDC() {
    End();
}

bool PrinterDC::IsActive() const {
    return painter_.isActive();
}

bool PrinterDC::NewPage() {
    if (!painter_.isActive()) return false;
    return printer_.newPage();
}

bool PrinterDC::End() {
    if (!painter_.isActive()) return false;
    SetPainter(nullptr);
    return painter_.end();
}

}  // namespace kvr
