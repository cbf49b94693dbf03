// The widgets of the update dialog and the update window: thin views over KVRUpdateDlg and
// ZtUpdateWnd. MakeUpdateWindowHooks gives the update check its two windows; start-up installs
// them (with the self-replacement) before the check runs.
#pragma once

#include <QDialog>
#include <QEventLoop>

#include "service/update/update_ui.h"
#include "shell/update/update_dlg.h"
#include "shell/update/update_wnd.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class UpdateDialog : public QDialog {
  public:
    explicit UpdateDialog(KVRUpdateDlg& logic, QWidget* parent = nullptr);
    // The logic's result: IDOK when "开始升级" was pressed, else IDCANCEL.
    int Run();

  protected:
    void reject() override;

  private:
    KVRUpdateDlg& logic_;
};

class UpdateWindow : public QDialog, public UpdateWndView {
  public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 350;

    explicit UpdateWindow(ZtUpdateWnd& logic, QWidget* parent = nullptr);
    ~UpdateWindow() override;

    // Starts the worker once the loop runs; the result the worker posted.
    int RunModal();

    void Invalidate(bool erase) override;
    void StartEndTimer(int milliseconds) override;
    void EndDialog(int code) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;

  private:
    ZtUpdateWnd& logic_;
    QImage background_;
    bool ending_ = false;
};

// Shows that the version texts are being fetched, with "跳过" to go on without them. It appears
// only when the fetch takes a moment, so a quick check shows nothing; Esc and closing skip too.
class UpdateCheckWindow : public QDialog, public MsgReceiver {
  public:
    static constexpr int kShowDelayMs = 300;

    explicit UpdateCheckWindow(UpdateCheckJob& job, QWidget* parent = nullptr);
    // Starts the job and waits for its result; false when the user skipped first.
    bool Run();
    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override;

  protected:
    void reject() override;

  private:
    void End(bool arrived);

    UpdateCheckJob& job_;
    QEventLoop* loop_ = nullptr;
    bool arrived_ = false;
    bool ended_ = false;
};

// The four window hooks over the check window, the update dialog and the update window;
// startSelfReplace is left empty.
UpdateUiHooks MakeUpdateWindowHooks();
// The check window over a fetch, modal: false when the user skipped it.
bool RunCheckWindow(UpdateCheckJob& job);
// The update dialog for an offer, modal: true when the user accepted.
bool AskUpdate(const UpdateOffer& offer);
// The update window over a job, modal: the job's result.
int RunUpdateWindow(UpdateJob& job);
