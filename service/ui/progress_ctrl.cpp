/*
 * Paints a download progress panel onto an off-screen kvr device context and shows it in a Qt
 * widget. DrawProgressControl draws the following in order: the etched group frame with its title,
 * each bar the ProgressModel reports with its title line, the speed and time texts, and an
 * optional status line. The anonymous helpers draw the lines, the text and the block fills.
 * ZtProgressCtrl lays the model out in its own coordinates and keeps the memory device context,
 * the last status and the last speed texts. After each redraw it calls update(), so paintEvent
 * copies the finished image onto the widget.
 */
#include "service/ui/progress_ctrl.h"

#include <algorithm>
#include <charconv>

#include <QPaintEvent>
#include <QPainter>

using kvr::DeviceContext;
using kvr::RECT;

namespace {

RECT Rect(int left, int top, int right, int bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

// The previous pen is selected again afterwards, so no coloured pen stays selected for the next
// drawing step.
void Line(DeviceContext& dc, kvr::COLORREF color, int x1, int y1, int x2, int y2) {
    kvr::LogPen pen;
    pen.color = color;
    const kvr::LogPen old = dc.SelectPen(pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(old);
}

// The background is opaque in the face colour, so text laid over a line or an older text erases
// what lies under it instead of mixing with it.
void Text(DeviceContext& dc, const kvr::Font* font, kvr::COLORREF color, int x, int y,
          const std::wstring& text) {
    dc.SelectFont(font);
    dc.SetTextColor(color);
    dc.SetBkColor(kFaceColor);
    dc.SetBkMode(kvr::OPAQUE);
    dc.TextOut(x, y, text);
}

// Blocks of 8 pixels every 10 over [left, end), the last one cut at `end`.
void Blocks(DeviceContext& dc, const RECT& inner, int end, kvr::COLORREF color) {
    // With inner.left 0 and end 25 this fills [0,8), [10,18) and [20,25), leaving a 2-pixel gap
    // between blocks.
    for (int x = inner.left; x < end; x += 10)
        dc.FillRect(Rect(x, inner.top, std::min(x + 8, end), inner.bottom), color);
}

void DrawBar(DeviceContext& dc, const ProgressModel::BarView& bar) {
    const RECT& r = bar.bar;
    dc.FillRect(r, kFaceColor);
    // Shadow on the left and top edges and highlight on the right and bottom give the bar a sunken
    // look. The blocks start 2 pixels in so that this border stays visible.
    Line(dc, kShadowColor, r.left, r.bottom - 1, r.left, r.top);
    Line(dc, kShadowColor, r.left, r.top, r.right - 1, r.top);
    Line(dc, kHighlightColor, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    Line(dc, kHighlightColor, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    const RECT inner = Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    // Every block is first drawn in the empty colour across the full width, then the filled ones
    // are painted over it from the left.
    Blocks(dc, inner, inner.right, kEmptyBlockColor);
    int filled = 0;
    // The filled width is the sum over segments of fill minus left. For example, segments (left 0,
    // fill 30) and (left 50, fill 60) give 40, so 40 pixels from inner.left are filled, clamped to
    // inner.right.
    for (const auto& s : bar.segments) filled += s.fill - s.left;
    Blocks(dc, inner, std::min(inner.right, inner.left + filled), kFilledBlockColor);
}

std::wstring Percent(double percent) {
    char buffer[32];
    // Fixed notation with one decimal, so 37.5 becomes "37.5". The ASCII characters are widened
    // one by one into the wide string before the percent sign is appended.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 1).ptr;
    return std::wstring(buffer, end) + L"%";
}

void DrawTitle(DeviceContext& dc, const kvr::Font* font, const ProgressModel::BarView& bar) {
    const RECT& t = bar.title;
    dc.FillRect(t, kFaceColor);
    Text(dc, font, 0, t.left + 5, t.top + 2, bar.comment);
    // The completion label starts a fixed 80 pixels left of the title's right edge, while the bar
    // comment starts 5 pixels in from the left.
    Text(dc, font, 0, t.right - 80, t.top + 2, L"已完成 " + Percent(bar.percent));
}

}  // namespace

void DrawProgressControl(DeviceContext& dc, const ProgressModel& model, ZtDownloadWnd::StatusText status,
                         const ProgressModel::SpeedTexts& speed) {
    // The font is created anew on each call and held by the returned owner until the call ends.
    const auto font = kvr::CreateGbFont(12, L"宋体", false);
    const RECT frame = model.Frame();
    dc.FillRect(frame, kFaceColor);
    // The etched group frame with its title.
    const RECT etched = Rect(frame.left + 1, frame.top + 5, frame.right - 1, frame.bottom - 1);
    Line(dc, kShadowColor, etched.left, etched.top, etched.right - 1, etched.top);
    Line(dc, kShadowColor, etched.left, etched.top, etched.left, etched.bottom - 1);
    Line(dc, kHighlightColor, etched.left + 1, etched.top + 1, etched.right - 1, etched.top + 1);
    Line(dc, kShadowColor, etched.left, etched.bottom - 1, etched.right - 1, etched.bottom - 1);
    Line(dc, kShadowColor, etched.right - 1, etched.top, etched.right - 1, etched.bottom - 1);
    // Drawn at frame.top, across the etched top line at frame.top + 5; the opaque text background
    // cuts that line behind the title.
    Text(dc, font.get(), 0, frame.left + 15, frame.top, L" 下载进度 ");

    for (const auto& bar : model.BarsToDraw()) {
        DrawBar(dc, bar);
        DrawTitle(dc, font.get(), bar);
    }

    const RECT s = model.SpeedRect(), t = model.TimeRect();
    dc.FillRect(s, kFaceColor);
    dc.FillRect(t, kFaceColor);
    const kvr::COLORREF blue = kvr::RGB(64, 64, 255);
    Text(dc, font.get(), blue, s.left, s.top, L"下载速度：");
    // An empty speed text shows a fixed zero placeholder, as do empty elapsed and remaining times
    // below.
    Text(dc, font.get(), blue, s.left + 60, s.top,
         speed.speed.empty() ? L"0 KB/s(平均:0 KB/s)" : speed.speed);
    Text(dc, font.get(), blue, t.left, t.top, L"已用时间：");
    Text(dc, font.get(), blue, t.left + 60, t.top, speed.elapsed.empty() ? L"0秒" : speed.elapsed);
    Text(dc, font.get(), blue, t.left + 120, t.top, L"/  剩余时间：");
    Text(dc, font.get(), blue, t.left + 200, t.top, speed.remaining.empty() ? L"0秒" : speed.remaining);

    const kvr::COLORREF red = kvr::RGB(255, 0, 0);
    // Only Cancel and Done add a red status line near the top of the frame; any other status adds
    // nothing.
    if (status == ZtDownloadWnd::StatusText::Cancel)
        Text(dc, font.get(), red, frame.left + 150, frame.top + 10, L" 正在取消，请稍候…… ");
    else if (status == ZtDownloadWnd::StatusText::Done)
        Text(dc, font.get(), red, frame.left + 130, frame.top + 10, L" 资源下载完成，即将进入资源预览！ ");
}

ZtProgressCtrl::ZtProgressCtrl(ProgressModel& model, const QRect& geometry, QWidget* parent)
    : QWidget(parent), model_(model) {
    setGeometry(geometry);
    // Qt does not clear the widget before painting, since paintEvent covers it with the full-size
    // surface image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The model is laid out in widget-local coordinates, from (0, 0) to the geometry's size, which
    // is also the size of the memory surface created next.
    model_.Layout(Rect(0, 0, geometry.width(), geometry.height()));
    dc_ = std::make_unique<kvr::MemoryDC>(kvr::DeviceFacts::Screen(geometry.width(), geometry.height()),
                                          geometry.width(), geometry.height());
    // Draws once so the surface holds a full picture before the first paint event.
    Redraw(ZtDownloadWnd::StatusText::None);
}

void ZtProgressCtrl::Redraw(ZtDownloadWnd::StatusText status) {
    // The status is kept so that a later ShowSpeed redraws with the same status line.
    status_ = status;
    DrawProgressControl(*dc_, model_, status_, speed_);
    update();
}

void ZtProgressCtrl::ShowSpeed(const ProgressModel::SpeedTexts& speed) {
    // The texts are kept for this and later redraws, and the panel is redrawn with the last
    // status.
    speed_ = speed;
    Redraw(status_);
}

const QImage& ZtProgressCtrl::Surface() const {
    return *dc_->SourceImage();
}

void ZtProgressCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only copies the pre-drawn surface; all drawing happened earlier in Redraw.
    painter.drawImage(0, 0, Surface());
}
