// How worker threads reach windows: messages posted or sent to a window on the GUI thread, work
// (a modal prompt) run on the GUI thread while the caller waits, and waits of the GUI thread for a
// worker that keep serving those requests so that neither side blocks the other.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <QObject>
#include <QPointer>

#include "platform/ui/window_messages.h"

class QThread;

// A window that takes messages implements this beside its QObject base.
class MsgReceiver {
  public:
    virtual ~MsgReceiver() = default;
    virtual LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) = 0;
};

// A handle to a window that worker threads keep instead of the window pointer. It is made on the
// GUI thread; a window that has gone away is detected and never called.
class MsgTarget {
  public:
    MsgTarget() = default;
    template <class Window>
    explicit MsgTarget(Window* window) : object_(window), receiver_(window) {}

    bool IsGone() const { return object_.isNull(); }

    // Runs the handler when the window is still there. Call on the GUI thread only: windows are
    // destroyed there, so the check cannot go stale.
    bool Deliver(unsigned id, WPARAM wParam, LPARAM lParam, LRESULT& result) const;

  private:
    QPointer<QObject> object_;
    MsgReceiver* receiver_ = nullptr;
};

// Queues the message for the window's handler on the GUI thread and returns at once. False when
// the window is gone already or no GUI thread takes messages. `dropped` runs, once, whenever the
// handler will not run (not queued, window gone by delivery, GUI thread ended first), so that a
// message carrying a heap object can free it.
bool PostMsg(const MsgTarget& target, unsigned id, WPARAM wParam, LPARAM lParam,
             std::function<void()> dropped = {});

// Calls the window's handler: directly on the GUI thread, otherwise on the GUI thread while the
// caller blocks until the handler returned. Returns the handler's result, 0 when the window is
// gone or the GUI thread stopped taking requests; *delivered tells the two apart.
LRESULT SendMsg(const MsgTarget& target, unsigned id, WPARAM wParam, LPARAM lParam,
                bool* delivered = nullptr);

// Runs the work on the GUI thread and returns when it has run. On the GUI thread it runs at once.
// Without an installed GUI thread it runs on the caller's thread when no application object
// exists (headless tools and tests) or the caller is the application's thread; otherwise, and when
// the GUI thread stops before serving it, the work is dropped and false is returned.
bool RunOnGuiThread(const std::function<void()>& work);

// True on the thread that serves requests (or on any thread when none is installed and no
// application object exists).
bool IsGuiThread();

// Installs the calling thread (the QApplication's) as the GUI thread for its lifetime. Requests
// still waiting when it ends are dropped and their callers released.
class GuiThreadScope {
  public:
    GuiThreadScope();
    ~GuiThreadScope();
    GuiThreadScope(const GuiThreadScope&) = delete;
    GuiThreadScope& operator=(const GuiThreadScope&) = delete;
};

// Runs every request waiting for the GUI thread; a no-op on other threads.
void ServeGuiRequests();

// Waits until done() is true or the bound has passed; on the GUI thread it serves requests of
// worker threads meanwhile. Returns done() at the end.
using WaitBound = std::chrono::milliseconds;
inline constexpr WaitBound kWaitForever = WaitBound::max();
bool WaitServingRequests(const std::function<bool()>& done, WaitBound bound = kWaitForever);

// Wakes waiters of WaitServingRequests early, e.g. when a worker sets its finished flag.
void NotifyGuiWaiters();

// Waits (serving requests) for a thread that sets `finished` as its last step, then joins it.
// False, with the thread still joinable, when the bound passed first.
bool JoinServingRequests(std::thread& thread, const std::atomic<bool>& finished,
                         WaitBound bound = kWaitForever);

// A worker thread the GUI thread waits for: the work's last step sets the finished flag and wakes
// the waiters, so that Join can serve requests meanwhile. The owner joins it before the things the
// work uses go away.
class ServedThread {
  public:
    ServedThread() = default;
    ServedThread(const ServedThread&) = delete;
    ServedThread& operator=(const ServedThread&) = delete;

    // Runs `work` on a new thread; nothing when one was started and not joined yet.
    void Start(std::function<void()> work);
    bool Joinable() const { return thread_.joinable(); }
    bool Finished() const { return finished_.load(); }
    // JoinServingRequests on the thread: false, with it still joinable, when the bound passed first.
    bool Join(WaitBound bound = kWaitForever) { return JoinServingRequests(thread_, finished_, bound); }
    // Joins without serving requests, for a thread that outlived its bound.
    void JoinBlocking() { thread_.join(); }

  private:
    std::thread thread_;
    std::atomic<bool> finished_{false};
};
