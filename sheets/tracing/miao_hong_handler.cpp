/*
 * Runs one worker thread that takes trace requests from the queue and has the tracing page animate
 * them, while the user-interface thread suspends, resumes and stops it. The threads share state_
 * and changed_. traceStop_ ends the worker, suspended_ closes its gate, busy_ marks a running
 * request and interrupts_ cuts a sleep short. Both stop paths set the page's stop flag, open the
 * gate and bump interrupts_ together, so a worker that is sleeping, at the gate or between quads
 * reaches its stop check without delay.
 */
#include "sheets/tracing/miao_hong_handler.h"

#include "platform/ui/msg_bridge.h"
#include "sheets/command_helpers.h"
#include "sheets/sheet_view_host.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/trace_page.h"

CMiaoHongHandler* g_miaoHongHandler = nullptr;

namespace {

// The idle wait returns at least this often. A request pushed without state_ held, whose notify
// can come before the worker starts waiting, is still taken within 10 ms.
constexpr std::chrono::milliseconds kIdleLook{10};
// Between two gate checks the worker fills at most one quad, so it answers at once; the bound
// only keeps a broken worker from hanging the user interface.
constexpr std::chrono::seconds kStopBound{10};
constexpr std::chrono::seconds kJoinBound{30};

}  // namespace

CMiaoHongHandler::CMiaoHongHandler(TracePage& page, TraceRequestQueue& queue) : page_(page), queue_(queue) {
    // Only the first handler registers itself. The destructor clears the global only while it
    // still points to this one.
    if (g_miaoHongHandler == nullptr) g_miaoHongHandler = this;
}

CMiaoHongHandler::~CMiaoHongHandler() {
    StopWorker();
    if (g_miaoHongHandler == this) g_miaoHongHandler = nullptr;
}

void CMiaoHongHandler::StartWorker(SheetViewHost& view) {
    // A second start while a worker runs is ignored. The flags are reset before the thread starts,
    // so it never sees an earlier stop.
    if (worker_.joinable()) return;
    view_ = &view;
    suspended_ = false;
    traceStop_ = false;
    finished_ = false;
    worker_ = std::thread([this] { Run(); });
}

void CMiaoHongHandler::StopWorker() {
    if (!worker_.joinable()) return;
    // The page's flag ends the running stroke at its next quad, clearing the suspension opens
    // Gate, and the bumped counter ends a Sleep.
    page_.SetStopFlag(true);
    {
        std::lock_guard<std::mutex> hold(state_);
        traceStop_ = true;
        suspended_ = false;
        ++interrupts_;
    }
    changed_.notify_all();
    if (!JoinServingRequests(worker_, finished_, kJoinBound)) {
        // The worker never waits for this thread, so this is a fault; better a late join than a
        // page freed under a running animation.
        worker_.join();
    }
}

void CMiaoHongHandler::Run() {
    AnimationContext context;
    context.sleep = [this](int ms) { Sleep(ms); };
    context.gate = [this] { Gate(); };
    context.view = view_;
    for (;;) {
        TraceRequest request;
        {
            std::unique_lock<std::mutex> hold(state_);
            changed_.wait_for(hold, kIdleLook,
                              [this] { return traceStop_ || (!suspended_ && !queue_.LooksEmpty()); });
            if (traceStop_) break;
            // Take can fail when StopTracing cleared the queue after the predicate saw it
            // non-empty; the loop then simply waits again.
            if (suspended_ || !queue_.Take(request)) continue;
            // Set under state_ before the request runs, so StopTracing's wait cannot see the
            // worker idle while a request is starting.
            busy_ = true;
        }
        // Runs without state_ held, because Gate and Sleep lock it from inside the animation.
        page_.RunRequest(request, context);
        {
            std::lock_guard<std::mutex> hold(state_);
            busy_ = false;
        }
        changed_.notify_all();
    }
    finished_ = true;
    NotifyGuiWaiters();
}

void CMiaoHongHandler::Sleep(int ms) {
    if (sleepHook_) {
        sleepHook_(ms);
        return;
    }
    std::unique_lock<std::mutex> hold(state_);
    // A counter rather than a flag: any stop during the sleep changes it, and comparing by
    // inequality is unaffected by wrap-around.
    const unsigned seen = interrupts_;
    changed_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return traceStop_ || interrupts_ != seen; });
}

void CMiaoHongHandler::Gate() {
    std::unique_lock<std::mutex> hold(state_);
    changed_.wait(hold, [this] { return !suspended_ || traceStop_; });
}

void CMiaoHongHandler::Wake() {
    changed_.notify_all();
}

void CMiaoHongHandler::Suspend() {
    std::lock_guard<std::mutex> hold(state_);
    suspended_ = true;
}

void CMiaoHongHandler::PauseDemo() {
    Suspend();
    demoPaused_ = true;
}

void CMiaoHongHandler::Resume() {
    demoPaused_ = false;
    {
        std::lock_guard<std::mutex> hold(state_);
        suspended_ = false;
    }
    Wake();
}

bool CMiaoHongHandler::StopTracing() {
    // The queue is emptied first, so the worker takes nothing more once its current request
    // returns.
    queue_.Clear();
    // With its requests gone a paused demonstration has nothing left to resume: "演示" starts over.
    demoPaused_ = false;
    // The flag stays set after the stop; HandleClick and StartDemo clear it before queuing again.
    page_.SetStopFlag(true);
    {
        std::lock_guard<std::mutex> hold(state_);
        suspended_ = false;
        ++interrupts_;
    }
    Wake();
    if (!worker_.joinable()) return true;
    // The caller must not hold g_drawLock. A worker blocked on that lock inside a quad fill cannot
    // return, so this wait would run out its 10 s.
    std::unique_lock<std::mutex> hold(state_);
    return changed_.wait_for(hold, kStopBound, [this] { return !busy_ || finished_; });
}

bool CMiaoHongHandler::DemoLeft() {
    std::lock_guard<std::mutex> hold(state_);
    return busy_ || !queue_.LooksEmpty();
}

bool CMiaoHongHandler::Check() {
    // An injected check replaces the real one. Without a view the command runs unchecked.
    if (check_) return check_();
    return view_ == nullptr || RunCommandCheck(*view_);
}

bool CMiaoHongHandler::HandleClick(int x, int y) {
    if (!Check()) return false;
    const TracePage::Hit hit = page_.HitTest(x, y);
    if (hit.glyph > 0 && hit.stroke > 0) {
        if (view_ != nullptr) view_->SetHandCursor(true);
        // Set before the stop, so the stroke it interrupts is completed at once.
        page_.SetClickFlag(true);
        bool delivered = false;
        // The stop goes through the view's message first; if it is not delivered, the same stop
        // runs here.
        if (view_ != nullptr) SendMsg(view_->ViewTarget(), ZTM_TRACE_STOP, 0, 0, &delivered);
        if (!delivered) StopTracing();
        page_.SetStopFlag(false);
        // The stop flag is cleared only after the stop has returned, so it cannot cut the newly
        // pushed stroke short.
        queue_.Push({hit.glyph, hit.stroke});
    }
    Resume();
    return true;
}

void CMiaoHongHandler::HandleHover(int x, int y) {
    if (!Check()) return;
    if (view_ == nullptr) return;
    const TracePage::Hit hit = page_.HitTest(x, y);
    view_->SetHandCursor(hit.glyph > 0 && hit.stroke > 0);
    std::wstring character;
    {
        // Hover draws on the view surface that the worker also fills, so it holds the drawing
        // lock.
        std::lock_guard<std::mutex> hold(g_drawLock);
        kvr::DeviceContext& dc = view_->SurfaceContext();
        character = page_.Hover(dc, x, y);
    }
    view_->RequestRepaint();
    if (character.empty()) return;
    // A heap copy outlives this call; PostMsg is given a lambda that deletes it.
    auto* text = new std::wstring(character);
    PostMsg(view_->MainTarget(), ZTM_SHOW_CHAR_INFO, 0, reinterpret_cast<LPARAM>(text),
            [text] { delete text; });
}

void CMiaoHongHandler::ClearTracing() {
    if (!Check()) return;
    // The worker is stopped before the page is cleared, so no stroke it is animating changes under
    // it.
    StopTracing();
    page_.ClearTracing();
    redraw = true;
    if (view_ != nullptr) view_->Invalidate();
}

void CMiaoHongHandler::StartDemo() {
    if (!Check()) return;
    // A demonstration paused by PauseDemo that has not played out resumes where it stopped.
    // Otherwise the page is cleared and every stroke is queued again.
    if (suspended_ && demoPaused_ && DemoLeft()) {
        page_.SetStopFlag(false);
        Resume();
        return;
    }
    ClearTracing();
    page_.SetStopFlag(false);
    page_.QueueAllStrokes(queue_);
    Wake();
}
