// The login dialog's window: account, password, "记住密码", the two web links and the status band
// where the prefetch reports. It shows LoginLogic's state and forwards everything to it.
#pragma once

#include <memory>

#include <QDialog>

#include "platform/ui/msg_bridge.h"
#include "shell/login/login_logic.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class StatusBand;

class CLoginDlg : public QDialog, public MsgReceiver {
  public:
    CLoginDlg(RememberedLogins& logins, LoginServices& services, QWidget* parent = nullptr);
    ~CLoginDlg() override;

    LoginLogic& Logic() { return logic_; }
    MsgTarget Target() { return MsgTarget(this); }
    // Runs OnInitDialog's work, then the modal loop; the logic's result.
    int Run();

    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void Refresh();

    LoginLogic logic_;
    QComboBox* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QPushButton* ok_ = nullptr;
    StatusBand* band_ = nullptr;
    QTimer* timer_ = nullptr;
    bool refreshing_ = false;
    bool firstPaint_ = true;
};

// Called once at the login dialog's first paint (the start-up figure measures up to here).
void SetLoginFirstPaintHook(void (*hook)());
