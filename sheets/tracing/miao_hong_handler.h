// The stroke animation handler: one worker thread for the life of the view that takes tracing
// requests from the queue and lets the tracing page animate them, and the bodies of the view's
// mouse and tracing commands (click, hover, "清除", "演示").
//
// The view's suspend and resume are a pause gate that the worker passes before each request and
// each quad, holding no lock. Anything that changes the page first stops the worker and waits for
// its acknowledgement that it runs no request (StopTracing), so no glyph is freed under it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "sheets/tracing/trace_glyph.h"
#include "sheets/tracing/trace_request_queue.h"

class SheetViewHost;
class TracePage;

class CMiaoHongHandler {
  public:
    using SleepHook = std::function<void(int ms)>;
    // The command check before every body: false when the program is quitting (the main window
    // has been asked to close).
    using CommandCheck = std::function<bool()>;

    CMiaoHongHandler(TracePage& page, TraceRequestQueue& queue);
    // Stops and joins the worker.
    virtual ~CMiaoHongHandler();
    CMiaoHongHandler(const CMiaoHongHandler&) = delete;
    CMiaoHongHandler& operator=(const CMiaoHongHandler&) = delete;

    // Replaces the worker's sleeps (between quads, after a stroke); empty: real sleeps that end
    // early when the worker is asked to stop.
    void SetSleepHook(SleepHook hook) { sleepHook_ = std::move(hook); }
    void SetCommandCheck(CommandCheck check) { check_ = std::move(check); }

    void StartWorker(SheetViewHost& view);
    void StopWorker();
    bool HasWorker() const { return worker_.joinable(); }

    // The view's suspend and resume; PauseDemo is the suspend of "演示" switched off, which the next
    // StartDemo resumes instead of starting over.
    void PauseDemo();
    void Suspend();
    void Resume();
    bool IsSuspended() const { return suspended_; }

    // Empties the queue, sets the page's stop flags, resumes the worker and waits until it runs no
    // request. The view's ZTM_TRACE_STOP; call without g_drawLock. False when the worker did not
    // answer within the bound.
    bool StopTracing();

    // Strokes still queued or animating; a demonstration that has played to its end has none.
    bool DemoLeft();

    bool HandleClick(int x, int y);
    void HandleHover(int x, int y);
    void ClearTracing();
    void StartDemo();

    // The page canvas must be rendered again.
    std::atomic<bool> redraw{false};

  private:
    void Run();
    void Sleep(int ms);
    void Gate();
    void Wake();
    bool Check();

    TracePage& page_;
    TraceRequestQueue& queue_;
    SheetViewHost* view_ = nullptr;
    std::thread worker_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> demoPaused_{false};
    std::atomic<bool> traceStop_{false};
    std::mutex state_;
    std::condition_variable changed_;
    bool busy_ = false;
    unsigned interrupts_ = 0;
    SleepHook sleepHook_;
    CommandCheck check_;
};

// The program's handler, null before the view made it.
extern CMiaoHongHandler* g_miaoHongHandler;
