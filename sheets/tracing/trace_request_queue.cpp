/*
 * A mutex-guarded first-in first-out deque of stroke requests, with one program-wide instance;
 * every change republishes the count so LooksEmpty can be read without taking the lock.
 */
#include "sheets/tracing/trace_request_queue.h"

void TraceRequestQueue::Push(TraceRequest request) {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.push_back(request);
    size_ = requests_.size();
}

bool TraceRequestQueue::Take(TraceRequest& request) {
    std::lock_guard<std::mutex> hold(lock_);
    if (requests_.empty()) return false;
    request = requests_.front();
    requests_.pop_front();
    size_ = requests_.size();
    return true;
}

void TraceRequestQueue::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.clear();
    size_ = 0;
}

TraceRequestQueue& GlobalTraceQueue() {
    // A function-local static, built once on the first call; its initialization is thread-safe
    // under the language rules.
    static TraceRequestQueue queue;
    return queue;
}

void PushTraceRequest(int glyph, int stroke) {
    GlobalTraceQueue().Push({glyph, stroke});
}
