/*
 * Routes the view's mouse input and tracing commands to the handler and the page, and tracks the
 * demonstration and practice toggles. Each command first passes BeginCommand, which refuses while
 * a page loads, finishes a running page turn and suspends the handler. Hover skips the suspend.
 */
#include "sheets/tracing/tracing_view_controller.h"

#include "sheets/command_helpers.h"
#include "sheets/print_state.h"
#include "sheets/sheet_view_host.h"
#include "sheets/tracing/miao_hong_handler.h"
#include "sheets/tracing/trace_page.h"

TracingViewController::TracingViewController(SheetViewHost& view, CMiaoHongHandler& handler, TracePage& page)
    : view_(view), handler_(handler), page_(page), turner_(view, page, [this] { PostPageButtons(view_); }) {}

bool TracingViewController::BeginCommand() {
    if (g_pageLoading) return false;
    turner_.Finish();
    handler_.Suspend();
    return true;
}

void TracingViewController::OnLeftButtonDown(int x, int y) {
    if (!BeginCommand()) return;
    handler_.HandleClick(x, y);
}

bool TracingViewController::TakesHover() const {
    // During a page turn the cells under the mouse are not those of the frame shown.
    return !g_pageLoading && !turner_.Running();
}

void TracingViewController::OnMouseMove(int x, int y) {
    if (!TakesHover()) return;
    handler_.HandleHover(x, y);
}

void TracingViewController::OnDemo() {
    if (!BeginCommand()) return;
    practice_ = false;
    page_.SetPractice(false);
    // A demonstration that has played to its end counts as off: this press starts it again.
    demo_ = !(demo_ && handler_.DemoLeft());
    if (demo_) {
        handler_.StartDemo();
    } else {
        handler_.PauseDemo();
    }
}

void TracingViewController::OnPractice() {
    if (!BeginCommand()) return;
    practice_ = !practice_;
    page_.SetPractice(practice_);
    // Turning practice off leaves the traced strokes and the demonstration flag as they are.
    if (!practice_) return;
    // Practice takes the demonstration's place, as "演示" takes practice's.
    demo_ = false;
    handler_.ClearTracing();
}

void TracingViewController::OnClear() {
    if (!BeginCommand()) return;
    handler_.ClearTracing();
    demo_ = false;
}

void TracingViewController::TurnPage(bool next) {
    if (!BeginCommand()) return;
    practice_ = false;
    // PrepareForPageTurn runs before Cmd_NextPage or Cmd_PrevPage, and both are given the turner
    // that plays the slide.
    PrepareForPageTurn(view_, handler_);
    demo_ = false;
    if (next) {
        Cmd_NextPage(view_, turner_);
    } else {
        Cmd_PrevPage(view_, turner_);
    }
}

void TracingViewController::OnPrevPage() {
    TurnPage(false);
}

void TracingViewController::OnNextPage() {
    TurnPage(true);
}

// Stop skips BeginCommand, so it acts even while a page loads or turns.
void TracingViewController::OnTraceStop() {
    handler_.StopTracing();
    demo_ = false;
}

void TracingViewController::OnTraceResume() {
    // Resumes only a suspended handler; otherwise nothing happens.
    if (handler_.IsSuspended()) handler_.Resume();
}
