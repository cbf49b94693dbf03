// Print preview: draws the requested page on demand with the printer's device facts through the
// same sheet code, at screen resolution and the chosen zoom, keeping at most two rendered pages.
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <deque>
#include <functional>

#include "platform/gdi/device_context.h"

class PrintDispatch;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

// One page of the sheet as the printer would print it, scaled by `factor` (screen pixels per
// printer pixel), on white paper.
QImage RenderPreviewPage(PrintDispatch& dispatch, const kvr::DeviceFacts& printer, int page, double factor);

class PrintPreviewDialog : public QDialog {
  public:
    PrintPreviewDialog(PrintDispatch& dispatch, QPrinter& printer, int pageCount, QWidget* parent = nullptr);

    // What "打印" runs; the preview closes when it printed.
    void SetPrintAction(std::function<bool()> print) { print_ = std::move(print); }

    int CurrentPage() const { return page_; }
    double Zoom() const { return zoom_; }
    void ShowPage(int page);
    void SetZoom(double zoom);
    // The sheet changed (its advertising line came): the kept pages are drawn again.
    void Redraw();
    // The image shown now.
    const QImage& Shown() const { return shown_; }
    QPushButton* Button(const QString& text) const;
    // Pages rendered since the dialog opened (repaints reuse the kept ones).
    int RenderCount() const { return renders_; }

  private:
    void Refresh();

    PrintDispatch& dispatch_;
    kvr::DeviceFacts facts_;
    int pageCount_;
    int page_ = 1;
    double zoom_ = 1.0;
    double screenDpi_ = 96.0;
    struct Kept {
        int page;
        double zoom;
        QImage image;
    };
    std::deque<Kept> kept_;
    QImage shown_;
    int renders_ = 0;
    std::function<bool()> print_;
    QLabel* canvas_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
};
