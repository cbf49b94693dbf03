/*
 * Plays a page turn on the tracing page from a 50 ms timer. Start ends any running turn, begins a
 * new one and shows its first frame, and each tick shows the next frame. The end callback runs
 * when the page reports no more frames or when Finish cuts the turn short.
 */
#include "sheets/tracing/page_turner.h"

#include "sheets/tracing/trace_page.h"
#include "sheets/tracing/view_surface.h"

namespace {

constexpr int kFrameMs = 50;

}  // namespace

PageTurner::PageTurner(ViewSurface& view, TracePage& page, std::function<void()> ended)
    : view_(view), page_(page), ended_(std::move(ended)) {
    timer_.setInterval(kFrameMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { ShowNextFrame(); });
}

PageTurner::~PageTurner() {
    timer_.stop();
}

bool PageTurner::Start(int direction, const kvr::RECT& client) {
    Finish();
    if (!page_.BeginPageTurn(client, direction)) return false;
    ShowNextFrame();
    // A turn that ended on its first frame starts no timer.
    if (page_.PageTurnRunning()) timer_.start();
    return true;
}

void PageTurner::Finish() {
    if (!page_.PageTurnRunning()) return;
    page_.EndPageTurn(&view_);
    Ended();
}

bool PageTurner::Running() const {
    return page_.PageTurnRunning();
}

void PageTurner::ShowNextFrame() {
    if (!page_.ShowPageTurnFrame(view_)) Ended();
}

void PageTurner::Ended() {
    timer_.stop();
    if (ended_) ended_();
}
