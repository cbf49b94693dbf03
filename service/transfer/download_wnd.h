// The download window's logic: it starts a manager's rows when it opens, takes the notifications of
// the steps and block threads, keeps the per-item list, the progress model, the ticker and the speed
// panel, and ends when every row is done, a step failed or the user cancelled. Each end waits for
// the row threads first. The widgets (service/ui) are a thin DownloadView over it; without one a
// headless view runs the same logic in an event loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <QObject>

#include "platform/ui/msg_bridge.h"
#include "service/transfer/progress_info.h"
#include "service/transfer/progress_model.h"

class CWSTransManager;
class ZtDownloadWnd;

// Display texts of the window.
// "(n B)", "(x.y KB)" or "(x.y MB)".
std::wstring SizeText(long long bytes);
// Line feeds removed; a text with "/" (type codes other than 5 and 6) becomes "获取“<last part>”";
// with a size other than 0 its SizeText follows.
std::wstring ItemDisplayText(const std::wstring& text, int typeCode, bool withSize, long long size);
// A text over 36 characters with a “quoted” part loses characters from the start of that part only,
// which gets "…" in front.
std::wstring ShortenQuotedName(const std::wstring& text);

inline constexpr wchar_t kDownloadCaption[] = L"凯瓦隆资源下载";
inline constexpr wchar_t kTickerText[] = L"获取资源需要花费一些时间，去我们的网站看看吧^-^";
inline constexpr wchar_t kCloseQuestion[] = L"资源获取尚未结束，您确定要关闭窗口？";
// The close question's prompt, named for scripts.
inline constexpr int kCloseQuestionId = 425;

// What the window logic asks of its widgets. Every call comes on the GUI thread.
class DownloadView {
  public:
    virtual ~DownloadView() = default;
    // Runs until EndDialog; OnInitDialog of the window is called once the loop can take messages.
    virtual int RunModal() = 0;
    virtual void EndDialog(int code) = 0;
    // The progress model changed: bars, titles, status text.
    virtual void RedrawProgress() {}
    virtual void ShowPreview(const ProgressItem& /*item*/) {}
    virtual void SetCancelEnabled(bool /*enabled*/) {}
    virtual void SetDetailsButton(bool /*visible*/, bool /*enabled*/, bool /*shown*/) {}
    virtual void UpdateDetails() {}
    virtual void UpdateTicker(const std::wstring& /*text*/) {}
    virtual void UpdateSpeed(const ProgressModel::SpeedTexts& /*texts*/) {}
};

// How many transactions ended because a step failed (not because the user cancelled): a caller
// whose work did not come about tells by it whether a transfer failed.
unsigned FailedTransferCount();

// Makes the widgets of a window; the default makes a headless view.
using DownloadViewFactory = std::function<std::unique_ptr<DownloadView>(ZtDownloadWnd&)>;
DownloadViewFactory SetDownloadViewFactory(DownloadViewFactory factory);
std::unique_ptr<DownloadView> MakeDownloadView(ZtDownloadWnd& window);

class ZtDownloadWnd : public QObject, public MsgReceiver {
  public:
    enum class Status { Running, Stopping, Finished, Ended };
    enum class StatusText { None, Cancel, Done };

    // Item key: the step's own group and segment, so two files with one name stay two lines.
    using ItemKey = std::pair<int, int>;
    struct ListedItem {
        std::wstring name;
        double ratio = 0.0;
        long long size = 0;
        bool sized = false;
    };

    ZtDownloadWnd(CWSTransManager* manager, bool twoRows, std::wstring description);
    ~ZtDownloadWnd() override;

    void SetView(DownloadView* view) { view_ = view; }
    MsgTarget Target() { return MsgTarget(this); }

    // Loads the description, starts the timers and the rows.
    void OnInitDialog();
    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override;

    void OnBtnCancel();
    void OnBtnDetails();
    // A close request: finished windows end, others ask first.
    void OnClose();
    // The key presses the window swallows (Esc, Enter): true when taken.
    static bool SwallowsKey(int qtKey);
    void OnTickerTimer();
    void OnSpeedTimer();
    // The mouse entered or left the ticker.
    void OnTickerHover(bool inside);

    ProgressModel& Progress() { return progress_; }
    const ProgressModel& Progress() const { return progress_; }
    Status State() const { return status_; }
    StatusText Text() const { return statusText_; }
    int EndCode() const { return endCode_; }
    bool TwoRows() const { return twoRows_; }
    bool DetailsShown() const { return detailsShown_; }
    bool TickerHovered() const { return tickerHovered_; }
    const std::map<ItemKey, ListedItem>& Items() const { return items_; }
    std::wstring TickerText() const;
    int RowCount() const { return rowCount_; }
    int DoneCount() const { return doneCount_; }

  private:
    void OnDownloadProgress(ProgressInfo* info);
    void UpdateItem(const ProgressItem& item);
    void OnDownloadDone();
    void OnOperationFail();
    void OnDownloadFail(WPARAM reason);
    void OnAllDone();
    void StopTransfer();
    void End(int code);
    void ResetTicker();
    void StartTimers();
    void StopTimers();

    CWSTransManager* manager_;
    DownloadView* view_ = nullptr;
    ProgressModel progress_;
    bool twoRows_;
    std::wstring description_;
    std::map<ItemKey, ListedItem> items_;
    Status status_ = Status::Running;
    StatusText statusText_ = StatusText::None;
    bool stopRequested_ = false;
    bool detailsShown_ = false;
    bool tickerHovered_ = false;
    bool tickerRunning_ = false;
    int rowCount_ = 0;
    int doneCount_ = 0;
    int endCode_ = 0;
    uint64_t byteCount_ = 0;
    uint64_t previousByteCount_ = 0;
    std::deque<std::wstring> ticker_;
    int tickerTimer_ = 0;
    int speedTimer_ = 0;

  protected:
    void timerEvent(QTimerEvent* event) override;
};
