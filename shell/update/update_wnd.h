// The update window's logic: it starts the accepted update's worker once it takes messages, keeps
// the percent and the status text the worker sends, and ends 1.5 s after the worker's result with
// that result. No key press stands in for the worker's result: Enter is ignored until it has
// arrived, and Esc or close before it only ask the worker to stop, which then posts its result.
// The widgets (UpdateWindow) are a thin view over it.
#pragma once

#include <string>

#include <QObject>

#include "platform/ui/msg_bridge.h"
#include "service/update/update_ui.h"

inline constexpr wchar_t kUpdateCheckingText[] = L"正在检查软件更新，请稍候……";

// What the window logic asks of its widgets; every call comes on the GUI thread.
class UpdateWndView {
  public:
    virtual ~UpdateWndView() = default;
    // Repaint; `erase` when the whole window changes (the result text).
    virtual void Invalidate(bool erase) = 0;
    virtual void StartEndTimer(int milliseconds) = 0;
    virtual void EndDialog(int code) = 0;
};

class ZtUpdateWnd : public QObject, public MsgReceiver {
  public:
    static constexpr int kBarWidth = 300;
    static constexpr int kEndDelayMs = 1500;

    explicit ZtUpdateWnd(UpdateJob& job);
    // Waits for the worker, so it never outlives the window it reports to.
    ~ZtUpdateWnd() override;

    void SetView(UpdateWndView* view) { view_ = view; }
    MsgTarget Target() { return MsgTarget(this); }

    // Starts the worker; call once the window's loop takes messages.
    void OnInitDialog();
    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override;
    void OnTimer();
    // Enter: ignored until the result has arrived, then it ends the window with it.
    void OnEndRequest();
    // Esc or close: stops the worker while it runs, so a stalled download cannot hold the window;
    // once the result has arrived it ends the window with it.
    void OnCloseRequest();

    int Percent() const { return percent_; }
    // The filled width of the bar in pixels: percent x 3, at most the bar width.
    int FilledWidth() const;
    const std::wstring& StatusText() const { return status_; }
    bool ResultArrived() const { return resultArrived_; }
    int ResultCode() const { return result_; }
    bool Ended() const { return ended_; }

  private:
    void End();

    UpdateJob& job_;
    UpdateWndView* view_ = nullptr;
    int percent_ = 0;
    int result_ = 0;
    bool started_ = false;
    bool resultArrived_ = false;
    bool ended_ = false;
    std::wstring status_ = kUpdateCheckingText;
};

// The status text a result shows; empty for result 2, which keeps the last progress text.
std::wstring UpdateResultText(int result);
// The installed version as the window shows it: "kvrVersion" with blanks as "."; empty when none.
std::wstring ReadShownVersion();
