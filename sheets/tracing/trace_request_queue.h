// The strokes waiting to be animated: the user-interface thread pushes (a click, the demonstration)
// and clears, the stroke animation thread takes them one at a time in the order pushed.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>

// Glyph number and stroke number, both 1-based.
struct TraceRequest {
    int glyph = 0;
    int stroke = 0;
    friend bool operator==(const TraceRequest&, const TraceRequest&) = default;
};

class TraceRequestQueue {
  public:
    void Push(TraceRequest request);
    // Copies out and removes the first request; false when there is none.
    bool Take(TraceRequest& request);
    void Clear();
    // Read without the lock, only to decide whether to wait.
    bool LooksEmpty() const { return size_.load(std::memory_order_relaxed) == 0; }

  private:
    mutable std::mutex lock_;
    std::deque<TraceRequest> requests_;
    std::atomic<size_t> size_{0};
};

TraceRequestQueue& GlobalTraceQueue();
// Appends to the program's queue.
void PushTraceRequest(int glyph, int stroke);
