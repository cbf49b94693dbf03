#include "sheets/print/advert_fetch.h"

#include "platform/text/diagnostics.h"

AdvertFetch::AdvertFetch(std::function<std::wstring()> fetch,
                         std::function<void(const std::wstring&)> arrived)
    : arrived_(std::move(arrived)) {
    thread_.Start([this, fetch = std::move(fetch), target = MsgTarget(this)] {
        std::wstring text = fetch();
        {
            std::lock_guard hold(lock_);
            text_ = std::move(text);
        }
        PostMsg(target, ZTM_ADVERT_ARRIVED, 0, 0);
    });
}

AdvertFetch::~AdvertFetch() {
    if (!thread_.Joinable()) return;
    if (!thread_.Join(kBound)) {
        // The call series ends by itself; its context must go back before the pool does.
        kvr::ReportDiagnostic("the advertising line did not come in time");
        thread_.JoinBlocking();
    }
}

std::wstring AdvertFetch::Wait() {
    return WaitServingRequests([this] { return thread_.Finished(); }, kBound) ? Text() : std::wstring();
}

LRESULT AdvertFetch::OnMessage(unsigned id, WPARAM, LPARAM) {
    if (id == ZTM_ADVERT_ARRIVED && arrived_) arrived_(Text());
    return 0;
}

std::wstring AdvertFetch::Text() {
    std::lock_guard hold(lock_);
    return text_;
}
