/*
 * AdvertFetch starts its thread running the fetch, stores the text in a shared Answer and posts
 * ZTM_ADVERT_ARRIVED so that OnMessage hands it to `arrived`. When a fetch is destroyed its thread
 * moves to the AdvertFetchPark. The park reaps finished threads on each Take and joins the rest
 * under one shared deadline when it goes.
 */
#include "sheets/print/advert_fetch.h"

#include <algorithm>

#include "platform/text/diagnostics.h"

AdvertFetchPark::~AdvertFetchPark() {
    // The calls run side by side, so one bound serves them all.
    const auto deadline = std::chrono::steady_clock::now() + AdvertFetch::kBound;
    for (const std::unique_ptr<ServedThread>& thread : threads_) {
        // Clamped at zero: once the deadline has passed, each later thread gets a zero-length Join
        // instead of a negative one.
        const auto left =
            std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
        if (thread->Join(std::chrono::duration_cast<WaitBound>(left))) continue;
        // The call series ends by itself; its context must go back before the pool does.
        kvr::ReportDiagnostic("the advertising line of a closed preview did not come in time");
        thread->JoinBlocking();
    }
}

void AdvertFetchPark::Take(std::unique_ptr<ServedThread> thread) {
    threads_.push_back(std::move(thread));
    // The sweep also covers the thread just pushed, so a thread that has already finished is
    // joined and dropped at once.
    std::erase_if(threads_, [](const std::unique_ptr<ServedThread>& kept) {
        if (!kept->Finished()) return false;
        kept->JoinBlocking();
        return true;
    });
}

size_t AdvertFetchPark::Running() const {
    return static_cast<size_t>(
        std::count_if(threads_.begin(), threads_.end(),
                      [](const std::unique_ptr<ServedThread>& kept) { return !kept->Finished(); }));
}

AdvertFetch::AdvertFetch(AdvertFetchPark& park, std::function<std::wstring()> fetch,
                         std::function<void(const std::wstring&)> arrived)
    : park_(park), arrived_(std::move(arrived)) {
    // The thread holds its own copy of the Answer pointer, so it can still write the text after
    // this object is gone.
    thread_->Start([answer = answer_, fetch = std::move(fetch), target = MsgTarget(this)] {
        std::wstring text = fetch();
        {
            std::lock_guard hold(answer->lock);
            answer->text = std::move(text);
        }
        // Posted after the lock is released, so the Text() call in OnMessage does not wait on the
        // writer.
        PostMsg(target, ZTM_ADVERT_ARRIVED, 0, 0);
    });
}

AdvertFetch::~AdvertFetch() {
    park_.Take(std::move(thread_));
}

std::wstring AdvertFetch::Wait() {
    // A timed-out wait gives an empty string; a finished call gives whatever the fetch returned,
    // which may itself be empty.
    return WaitServingRequests([this] { return thread_->Finished(); }, kBound) ? Text() : std::wstring();
}

LRESULT AdvertFetch::OnMessage(unsigned id, WPARAM, LPARAM) {
    // `arrived` may be an empty function, in which case the message is only consumed.
    if (id == ZTM_ADVERT_ARRIVED && arrived_) arrived_(Text());
    return 0;
}

std::wstring AdvertFetch::Text() {
    std::lock_guard hold(answer_->lock);
    return answer_->text;
}
