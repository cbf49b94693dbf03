// The download window's block progress control: draws its ProgressModel (bars, titles, the speed
// and time panel, the status text) into an off-screen surface through our device context and
// copies that surface when painted, so frequent progress messages never flicker.
#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include "platform/gdi/font.h"
#include "platform/gdi/qpainter_dc.h"
#include "service/transfer/download_wnd.h"
#include "service/transfer/progress_model.h"

namespace kvr {
class DeviceContext;
}

// Colours of the control (COLORREF).
inline constexpr kvr::COLORREF kFaceColor = kvr::RGB(240, 240, 240);
inline constexpr kvr::COLORREF kShadowColor = kvr::RGB(160, 160, 160);
inline constexpr kvr::COLORREF kHighlightColor = kvr::RGB(255, 255, 255);
inline constexpr kvr::COLORREF kEmptyBlockColor = kvr::RGB(190, 190, 200);
inline constexpr kvr::COLORREF kFilledBlockColor = kvr::RGB(64, 64, 255);

// Draws the whole control for the model's current state onto the device context.
void DrawProgressControl(kvr::DeviceContext& dc, const ProgressModel& model, ZtDownloadWnd::StatusText status,
                         const ProgressModel::SpeedTexts& speed);

class ZtProgressCtrl : public QWidget {
  public:
    ZtProgressCtrl(ProgressModel& model, const QRect& geometry, QWidget* parent);

    // Draws the surface again and repaints.
    void Redraw(ZtDownloadWnd::StatusText status);
    void ShowSpeed(const ProgressModel::SpeedTexts& speed);
    const QImage& Surface() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ProgressModel& model_;
    std::unique_ptr<kvr::MemoryDC> dc_;
    ZtDownloadWnd::StatusText status_ = ZtDownloadWnd::StatusText::None;
    ProgressModel::SpeedTexts speed_;
};
