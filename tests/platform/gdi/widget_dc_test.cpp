// The QPainter backend on a widget: the view paints through a painter begun on itself.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/gdi/qpainter_dc.h"

namespace kvr {
namespace {

class CanvasWidget : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FixedMetrics metrics;
        QPainterDC dc(painter, DeviceFacts::Screen(width(), height()), &metrics);
        dc.FillRect(RECT{0, 0, width(), height()}, 0xFFFFFF);
        dc.FillRect(RECT{10, 10, 30, 20}, RGB(0, 0, 255));
        dc.SelectPen(LogPen{PS_SOLID, 1, RGB(255, 0, 0)});
        dc.MoveTo(0, 40);
        dc.LineTo(50, 40);
    }
};

TEST(WidgetDCTest, PaintsIntoTheWidget) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    CanvasWidget widget;
    widget.resize(60, 60);
    const QImage shot = widget.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(15, 15) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(shot.pixel(25, 40) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(55, 55) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace kvr
