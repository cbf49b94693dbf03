/*
 * Lets other threads run code on the GUI thread and deliver messages to MsgTarget receivers there.
 * While a GuiThreadScope is alive, RunOnGuiThread from another thread queues a Request, wakes the
 * GUI thread with a queued call to the scope's waker object, and blocks until the work runs or the
 * scope ends. The GUI thread serves the queue from its event loop, or directly while it waits in
 * WaitServingRequests or JoinServingRequests, so a worker needing it cannot deadlock a GUI thread
 * waiting for that worker. PostMsg and SendMsg are the queued and blocking message forms.
 */
#include "platform/ui/msg_bridge.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

struct Request {
    explicit Request(std::function<void()> w) : work(std::move(w)) {}
    enum class State { Pending, Done, Dropped };
    std::function<void()> work;
    std::mutex lock;
    std::condition_variable changed;
    State state = State::Pending;

    // The state is changed under the lock before notifying, so a waiter cannot miss the change.
    void Finish(State s) {
        {
            std::lock_guard<std::mutex> hold(lock);
            state = s;
        }
        changed.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return state != State::Pending; });
        // A dropped request reports false to its caller.
        return state == State::Done;
    }
};

// The requests waiting for the GUI thread. `waker` lives on the GUI thread; a queued call to it
// makes the GUI thread's event loop serve the queue when it is not waiting in
// WaitServingRequests.
struct GuiQueue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<std::shared_ptr<Request>> pending;
    QThread* guiThread = nullptr;
    QObject* waker = nullptr;
    // Raised on every event a waiter should react to; WaitServingRequests compares it with the
    // value it saw before sleeping.
    unsigned long wakeCount = 0;
};

GuiQueue& Queue() {
    static GuiQueue queue;
    return queue;
}

bool OnApplicationThread() {
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, any thread counts as the application thread.
    return app == nullptr || QThread::currentThread() == app->thread();
}

// Caller holds the queue's lock.
void PostWake(GuiQueue& q) {
    QMetaObject::invokeMethod(
        q.waker, [] { ServeGuiRequests(); }, Qt::QueuedConnection);
}

}  // namespace

bool MsgTarget::Deliver(unsigned id, WPARAM wParam, LPARAM lParam, LRESULT& result) const {
    // Nothing is delivered when object_ is null or there is no receiver_; `result` is then left as
    // it was.
    if (object_.isNull() || receiver_ == nullptr) return false;
    result = receiver_->OnMessage(id, wParam, lParam);
    return true;
}

bool IsGuiThread() {
    GuiQueue& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    if (q.guiThread != nullptr) return QThread::currentThread() == q.guiThread;
    // Before any scope exists, only the case with no application object counts as the GUI thread.
    return QCoreApplication::instance() == nullptr;
}

bool RunOnGuiThread(const std::function<void()>& work) {
    GuiQueue& q = Queue();
    std::shared_ptr<Request> request;
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (q.guiThread == nullptr) {
            // With no scope, work runs inline only on the application thread; any other thread
            // gets false and nothing runs.
            if (!OnApplicationThread()) return false;
        } else if (QThread::currentThread() != q.guiThread) {
            // Shared because the queue and this caller both hold it; it outlives whichever side
            // finishes first.
            request = std::make_shared<Request>(work);
            q.pending.push_back(request);
            ++q.wakeCount;
            PostWake(q);
        }
    }
    // On the GUI thread the work runs inline, since queueing it would wait on a queue only this
    // thread serves.
    if (!request) {
        work();
        return true;
    }
    // Wakes a GUI thread sleeping in WaitServingRequests; the posted wake covers one that is in
    // its event loop.
    q.arrived.notify_all();
    return request->Wait();
}

void ServeGuiRequests() {
    GuiQueue& q = Queue();
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::lock_guard<std::mutex> hold(q.lock);
            // Only the scope's thread serves requests; calls from other threads return at once.
            if (q.guiThread == nullptr || QThread::currentThread() != q.guiThread || q.pending.empty())
                return;
            request = q.pending.front();
            q.pending.pop_front();
        }
        // Runs outside the lock, so the work may itself call RunOnGuiThread or PostMsg without
        // deadlocking on q.lock.
        request->work();
        request->Finish(Request::State::Done);
    }
}

GuiThreadScope::GuiThreadScope() {
    GuiQueue& q = Queue();
    // Created on this thread, so queued calls to the waker run here; it is allocated before taking
    // the lock.
    auto* waker = new QObject;
    std::lock_guard<std::mutex> hold(q.lock);
    q.guiThread = QThread::currentThread();
    q.waker = waker;
}

GuiThreadScope::~GuiThreadScope() {
    GuiQueue& q = Queue();
    std::deque<std::shared_ptr<Request>> dropped;
    QObject* waker = nullptr;
    {
        std::lock_guard<std::mutex> hold(q.lock);
        // Queued requests are taken out under the lock and finished only after it is released.
        dropped.swap(q.pending);
        waker = q.waker;
        q.waker = nullptr;
        q.guiThread = nullptr;
        ++q.wakeCount;
    }
    // Deleting the waker discards queued calls still pending for it. Their captured DropGuards are
    // then destroyed undelivered.
    delete waker;
    q.arrived.notify_all();
    // Blocked RunOnGuiThread callers wake and return false.
    for (auto& request : dropped) request->Finish(Request::State::Dropped);
}

namespace {

// Runs the drop action when the posted call is destroyed without having delivered its message. The
// last reference may go on either thread, ordered only by Qt's own reference count, so the flag
// carries its own ordering.
struct DropGuard {
    explicit DropGuard(std::function<void()> action) : dropped(std::move(action)) {}
    ~DropGuard() {
        if (!delivered.load(std::memory_order_acquire) && dropped) dropped();
    }
    std::function<void()> dropped;
    std::atomic<bool> delivered{false};
};

}  // namespace

bool PostMsg(const MsgTarget& target, unsigned id, WPARAM wParam, LPARAM lParam,
             std::function<void()> dropped) {
    // The guard is built first, so every early false return below also destroys it undelivered and
    // runs `dropped`.
    auto guard = std::make_shared<DropGuard>(std::move(dropped));
    if (target.IsGone()) return false;
    GuiQueue& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    if (q.waker == nullptr) return false;
    QMetaObject::invokeMethod(
        q.waker,
        [target, id, wParam, lParam, guard] {
            LRESULT ignored = 0;
            // Records whether Deliver ran; a call that reaches a gone target still counts as
            // dropped.
            guard->delivered.store(target.Deliver(id, wParam, lParam, ignored), std::memory_order_release);
        },
        Qt::QueuedConnection);
    return true;
}

LRESULT SendMsg(const MsgTarget& target, unsigned id, WPARAM wParam, LPARAM lParam, bool* delivered) {
    LRESULT result = 0;
    bool ran = false;
    if (!target.IsGone()) {
        // RunOnGuiThread's result is not used: when the work is refused or dropped, `ran` stays
        // false and the result stays 0.
        RunOnGuiThread([&] { ran = target.Deliver(id, wParam, lParam, result); });
    }
    if (delivered != nullptr) *delivered = ran;
    return result;
}

void NotifyGuiWaiters() {
    GuiQueue& q = Queue();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        // A changed count, not a flag, so a waiter that sampled the old count wakes even if
        // several notifications come at once.
        ++q.wakeCount;
    }
    q.arrived.notify_all();
}

bool WaitServingRequests(const std::function<bool()>& done, WaitBound bound) {
    using Clock = std::chrono::steady_clock;
    // A short slice keeps a forgotten NotifyGuiWaiters from costing more than a moment.
    constexpr auto kSlice = std::chrono::milliseconds(5);
    const auto start = Clock::now();
    GuiQueue& q = Queue();
    for (;;) {
        ServeGuiRequests();
        if (done()) return true;
        const auto waited = Clock::now() - start;
        // Checked only after serving and testing `done`, so a zero bound still does one round.
        if (bound != kWaitForever && waited >= bound) return false;
        auto slice = std::chrono::duration_cast<Clock::duration>(kSlice);
        // The last slice is cut so the wait does not overshoot the bound: with a 12 ms bound and
        // 10 ms already waited, it sleeps at most 2 ms.
        if (bound != kWaitForever) slice = std::min(slice, Clock::duration(bound) - waited);
        std::unique_lock<std::mutex> hold(q.lock);
        const unsigned long seen = q.wakeCount;
        // Only the GUI thread wakes for newly queued requests; other threads wake on wakeCount or
        // when the slice ends.
        const bool serving = q.guiThread != nullptr && QThread::currentThread() == q.guiThread;
        q.arrived.wait_for(hold, slice,
                           [&] { return q.wakeCount != seen || (serving && !q.pending.empty()); });
    }
}

bool JoinServingRequests(std::thread& thread, const std::atomic<bool>& finished, WaitBound bound) {
    if (!thread.joinable()) return true;
    // Joins only once `finished` is set, so the GUI thread keeps serving the worker's requests
    // until then; on timeout it returns false and the thread stays joinable.
    if (!WaitServingRequests([&] { return finished.load(); }, bound)) return false;
    thread.join();
    return true;
}

void ServedThread::Start(std::function<void()> work) {
    // Ignored while a previous thread is still joinable.
    if (thread_.joinable()) return;
    thread_ = std::thread([this, work = std::move(work)] {
        work();
        // Set before NotifyGuiWaiters, so the waiter that wakes already sees it in its done()
        // check.
        finished_ = true;
        NotifyGuiWaiters();
    });
}
