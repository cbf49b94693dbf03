// The advertising line of a print preview, fetched on a thread of its own: with the service slow or
// away its retries would otherwise hold back pages that are ready. The line is handed over on the
// GUI thread when it comes.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include <QObject>

#include "platform/ui/msg_bridge.h"

class AdvertFetch : public QObject, public MsgReceiver {
  public:
    // Longer than a silent call series takes with every attempt timing out.
    static constexpr std::chrono::seconds kBound{30};

    // Runs `fetch` on the thread at once (it must be safe there); `arrived` gets its text on the
    // GUI thread. Make on the GUI thread.
    AdvertFetch(std::function<std::wstring()> fetch, std::function<void(const std::wstring&)> arrived);
    // Waits for the thread, serving GUI requests.
    ~AdvertFetch() override;
    AdvertFetch(const AdvertFetch&) = delete;
    AdvertFetch& operator=(const AdvertFetch&) = delete;

    // Waits for the text, serving GUI requests; empty when none came within kBound.
    std::wstring Wait();
    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override;

  private:
    std::wstring Text();

    std::function<void(const std::wstring&)> arrived_;
    std::mutex lock_;
    std::wstring text_;
    ServedThread thread_;
};
