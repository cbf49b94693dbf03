/*
 * Shows print-preview pages: RenderPreviewPage draws one page through PrintDispatch::DrawPage onto
 * a white QImage that is the printer's physical page scaled by a factor, with PreviewDC keeping
 * thin pens visible. PrintPreviewDialog wraps it in paging, zoom, close and print buttons. Every
 * page or zoom change goes through Refresh, which reuses a kept image for the same page and zoom
 * or renders a new one, counts it and keeps at most two. Redraw empties the kept images so the
 * current page is drawn again from the sheet.
 */
#include "sheets/print/print_preview.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/gdi/qpainter_dc.h"
#include "sheets/print/print_dispatch.h"

namespace {

// Zoom steps multiply or divide by 1.25 and are clamped here. From 1.0, six zoom-ins give about
// 3.81 and the seventh clamps to 4.0. Six zoom-outs give about 0.262 and the seventh clamps to
// 0.25.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
// Two kept images let the user switch back and forth between two pages, or two zooms, without
// rendering again.
constexpr size_t kKeptPages = 2;

// A printer's one-pixel lines stay one screen pixel on the scaled preview, as GDI draws a thin pen
// at least one pixel wide on any mapping; Qt would thin them to a faint grey.
class PreviewDC : public kvr::QPainterDC {
  public:
    using QPainterDC::QPainterDC;

  protected:
    // Pens wider than one pixel, null pens and an inactive painter go to the base drawing. Pens of
    // width 0 or 1 become a cosmetic pen, which ignores the painter's scale, so they stay one
    // device pixel wide.
    void DoPolyline(const std::vector<kvr::POINT>& points, const kvr::LogPen& pen, int rop2) override {
        if (pen.width > 1 || pen.style == kvr::PS_NULL || Painter() == nullptr || !Painter()->isActive()) {
            QPainterDC::DoPolyline(points, pen, rop2);
            return;
        }
        QPen thin(QColor(kvr::GetRValue(pen.color), kvr::GetGValue(pen.color), kvr::GetBValue(pen.color)));
        thin.setCosmetic(true);
        thin.setWidth(1);
        // Only dot and dash are mapped; any other style stays a solid line.
        if (pen.style == kvr::PS_DOT) thin.setStyle(Qt::DotLine);
        if (pen.style == kvr::PS_DASH) thin.setStyle(Qt::DashLine);
        QPolygon polygon;
        for (const kvr::POINT& p : points) polygon << QPoint(p.x, p.y);
        Painter()->setPen(thin);
        Painter()->setBrush(Qt::NoBrush);
        // R2_NOT inverts the pixels under the line. Every other raster op draws normally.
        Painter()->setCompositionMode(rop2 == kvr::R2_NOT ? QPainter::RasterOp_NotDestination
                                                          : QPainter::CompositionMode_SourceOver);
        Painter()->drawPolyline(polygon);
    }
};

}  // namespace

// Example: a 4960-pixel-wide page at factor 0.16 gives an image 793 pixels wide. The max with 1
// keeps a valid image when the factor is tiny.
QImage RenderPreviewPage(PrintDispatch& dispatch, const kvr::DeviceFacts& printer, int page, double factor) {
    const int width = std::max(1, static_cast<int>(printer.physicalWidth * factor));
    const int height = std::max(1, static_cast<int>(printer.physicalHeight * factor));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The scale comes first, so the translation below is in printer pixels.
    painter.scale(factor, factor);
    // The printer's origin is the printable area's corner.
    painter.translate(printer.physicalOffsetX, printer.physicalOffsetY);
    PreviewDC dc(painter, printer);
    dispatch.DrawPage(page, dc);
    painter.end();
    return image;
}

// The page count is raised to at least 1 so that the clamp in ShowPage always has a valid range.
PrintPreviewDialog::PrintPreviewDialog(PrintDispatch& dispatch, QPrinter& printer, int pageCount,
                                       QWidget* parent)
    : QDialog(parent),
      dispatch_(dispatch),
      facts_(kvr::PrinterFacts(printer)),
      pageCount_(std::max(1, pageCount)) {
    setWindowTitle(QStringLiteral("打印预览"));
    setObjectName(QStringLiteral("printPreview"));
    // Without a primary screen, the default of 96 dpi stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) screenDpi_ = screen->logicalDotsPerInch();

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("打印"), this);
    prev_ = new QPushButton(QStringLiteral("上一页"), this);
    next_ = new QPushButton(QStringLiteral("下一页"), this);
    zoomIn_ = new QPushButton(QStringLiteral("放大"), this);
    zoomOut_ = new QPushButton(QStringLiteral("缩小"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    print->setObjectName(QStringLiteral("previewPrint"));
    next_->setObjectName(QStringLiteral("previewNext"));
    zoomIn_->setObjectName(QStringLiteral("previewZoomIn"));
    close->setObjectName(QStringLiteral("previewClose"));
    pageLabel_ = new QLabel(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{print, prev_, next_, zoomIn_, zoomOut_, pageLabel_, close}) {
        bar->addWidget(w);
    }
    bar->addStretch();
    layout->addLayout(bar);
    canvas_ = new QLabel;
    canvas_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Dark);
    layout->addWidget(scroll_);
    resize(900, 1000);

    connect(prev_, &QPushButton::clicked, this, [this] { ShowPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { ShowPage(page_ + 1); });
    connect(zoomIn_, &QPushButton::clicked, this, [this] { SetZoom(zoom_ * 1.25); });
    connect(zoomOut_, &QPushButton::clicked, this, [this] { SetZoom(zoom_ / 1.25); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog closes only when a print action was set and it reports success. Otherwise the
    // preview stays open.
    connect(print, &QPushButton::clicked, this, [this] {
        if (print_ && print_()) accept();
    });
    // This first Refresh renders page 1 at zoom 1.0, so RenderCount is already 1 after
    // construction.
    Refresh();
}

// Returns the first child button whose text matches exactly, or null when none does.
QPushButton* PrintPreviewDialog::Button(const QString& text) const {
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

void PrintPreviewDialog::ShowPage(int page) {
    // Page 0 becomes 1 and a page past the end becomes the last page. Showing the same page again
    // finds its kept image and does not render.
    page_ = std::clamp(page, 1, pageCount_);
    Refresh();
}

void PrintPreviewDialog::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    Refresh();
}

void PrintPreviewDialog::Redraw() {
    // Emptying the kept images forces the next Refresh to render, even for the page and zoom
    // already shown.
    kept_.clear();
    Refresh();
}

void PrintPreviewDialog::Refresh() {
    // Kept images match on exact page and zoom. Clamped zooms hit exactly 0.25 or 4.0, so they
    // match too.
    const auto found = std::find_if(kept_.begin(), kept_.end(),
                                    [&](const Kept& k) { return k.page == page_ && k.zoom == zoom_; });
    if (found != kept_.end()) {
        shown_ = found->image;
    } else {
        // Screen pixels per printer pixel. At zoom 1.0, 96 dpi and a 600-dpi printer this is 0.16,
        // so the page appears at its paper size. The max with 1 avoids dividing by zero.
        const double factor = zoom_ * screenDpi_ / std::max(1, facts_.logPixelsX);
        shown_ = RenderPreviewPage(dispatch_, facts_, page_, factor);
        ++renders_;
        kept_.push_back({page_, zoom_, shown_});
        // The oldest image is dropped first. After showing pages 1, 2 and 3, only pages 2 and 3
        // stay kept.
        if (kept_.size() > kKeptPages) kept_.pop_front();
    }
    canvas_->setPixmap(QPixmap::fromImage(shown_));
    pageLabel_->setText(QStringLiteral("第 %1 / %2 页").arg(page_).arg(pageCount_));
    // Each button is disabled at its bound, so the clamps above are reached only through direct
    // calls.
    prev_->setEnabled(page_ > 1);
    next_->setEnabled(page_ < pageCount_);
    zoomIn_->setEnabled(zoom_ < kMaxZoom);
    zoomOut_->setEnabled(zoom_ > kMinZoom);
}
