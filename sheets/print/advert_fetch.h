// The advertising line of a print preview, fetched on a thread of its own: with the service slow or
// away its retries would otherwise hold back pages that are ready. The line is handed over on the
// GUI thread when it comes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QObject>

#include "platform/ui/msg_bridge.h"

// Keeps the threads of fetches whose preview closed before their call ended, so that the close
// returns at once; the calls end by themselves. Joins them, with a bound, when it goes: make it
// where what the fetches use outlives it. GUI thread only.
class AdvertFetchPark {
  public:
    AdvertFetchPark() = default;
    ~AdvertFetchPark();
    AdvertFetchPark(const AdvertFetchPark&) = delete;
    AdvertFetchPark& operator=(const AdvertFetchPark&) = delete;

    // Joins the thread at once when it has finished, else keeps it; joins the others that finished.
    void Take(std::unique_ptr<ServedThread> thread);
    // Kept threads whose call has not ended yet.
    size_t Running() const;

  private:
    std::vector<std::unique_ptr<ServedThread>> threads_;
};

class AdvertFetch : public QObject, public MsgReceiver {
  public:
    // Longer than a silent call series takes with every attempt timing out.
    static constexpr std::chrono::seconds kBound{30};

    // Runs `fetch` on the thread at once (it must be safe there, and what it uses must outlive
    // `park`); `arrived` gets its text on the GUI thread while this lives. Make on the GUI thread.
    AdvertFetch(AdvertFetchPark& park, std::function<std::wstring()> fetch,
                std::function<void(const std::wstring&)> arrived);
    // Returns at once: a call still running goes on in the park, and its text reaches nobody.
    ~AdvertFetch() override;
    AdvertFetch(const AdvertFetch&) = delete;
    AdvertFetch& operator=(const AdvertFetch&) = delete;

    // Waits for the text, serving GUI requests; empty when none came within kBound.
    std::wstring Wait();
    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override;

  private:
    // What the thread writes; shared, as the thread may outlive this.
    struct Answer {
        std::mutex lock;
        std::wstring text;
    };
    std::wstring Text();

    AdvertFetchPark& park_;
    std::function<void(const std::wstring&)> arrived_;
    std::shared_ptr<Answer> answer_ = std::make_shared<Answer>();
    std::unique_ptr<ServedThread> thread_ = std::make_unique<ServedThread>();
};
