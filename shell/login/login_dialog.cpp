/*
 * Builds the login window and keeps it as a thin view over LoginLogic: widget signals write into
 * the logic's fields or call its methods, and every change the logic reports comes back through
 * onChanged into Refresh, which copies the logic's state onto the widgets. Run loads the
 * remembered accounts into the combo box before the modal loop starts. Messages from the prefetch
 * thread arrive through OnMessage. Close, Esc and the caption button all go through the logic
 * first, and the dialog only ends once the logic has a result other than kRunning.
 */
#include "shell/login/login_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Set through SetLoginFirstPaintHook and called by CLoginDlg::paintEvent on each dialog's first
// paint only; null means nothing is called.
void (*g_firstPaintHook)() = nullptr;

QString Q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

}  // namespace

void SetLoginFirstPaintHook(void (*hook)()) {
    g_firstPaintHook = hook;
}

// The status band: the prefetch's text in blue, the exit text in red, and five squares that move
// while the prefetch runs.
class StatusBand : public QWidget {
  public:
    explicit StatusBand(const LoginLogic& logic, QWidget* parent) : QWidget(parent), logic_(logic) {
        setFixedHeight(44);
        setObjectName(QStringLiteral("statusBand"));
    }

  protected:
    // The band is only a filled strip until the status is shown or the dialog is closing. The text
    // is blue statusText while the prefetch runs and red exitText otherwise. The five squares are
    // drawn only while the logic's timer runs.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        if (!logic_.statusShown && !logic_.closing) return;
        p.setPen(palette().light().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().mid().color());
        p.drawLine(0, 1, width(), 1);
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(12);
        p.setFont(font);
        const int top = 5;
        if (logic_.prefetchRunning) {
            p.setPen(QColor(0, 0, 255));
            p.drawText(10, top + 12, Q(logic_.statusText));
        } else {
            p.setPen(QColor(255, 0, 0));
            p.drawText(10, 10 + 12, Q(logic_.exitText));
        }
        if (!logic_.timerRunning) return;
        // With the fixed height of 44 this gives 22 + 10 - 6 = 26, so the 10-pixel squares span y
        // 26 to 36.
        const int row = height() / 2 + 10 - 6;
        for (int i = 0; i < 5; ++i) {
            const QRect square(130 + i * 20, row, 10, 10);
            p.fillRect(square, QColor(160, 160, 255));
            // frame runs from 1 to 5 (see LoginLogic::Tick); for example, frame 3 darkens the
            // third square, at x = 130 + 2 * 20 = 170.
            if (i + 1 == logic_.frame) p.fillRect(square.adjusted(1, 1, -1, -1), QColor(60, 60, 255));
        }
    }

  private:
    const LoginLogic& logic_;
};

CLoginDlg::CLoginDlg(RememberedLogins& logins, LoginServices& services, QWidget* parent)
    : QDialog(parent), logic_(logins, services) {
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(QStringLiteral("登录 (凯瓦隆2011 v1.0.5)"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("帐号："), this), 0, 0);
    user_ = new QComboBox(this);
    user_->setObjectName(QStringLiteral("user"));
    user_->setEditable(true);
    user_->setMinimumWidth(180);
    grid->addWidget(user_, 0, 1);
    auto* registerLink = new QLabel(QStringLiteral("<a href=\"register\">免费注册</a>"), this);
    grid->addWidget(registerLink, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("密码："), this), 1, 0);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    grid->addWidget(password_, 1, 1);
    auto* forgotLink = new QLabel(QStringLiteral("<a href=\"forgot\">忘记密码？</a>"), this);
    grid->addWidget(forgotLink, 1, 2);
    remember_ = new QCheckBox(QStringLiteral("记住密码"), this);
    remember_->setObjectName(QStringLiteral("remember"));
    grid->addWidget(remember_, 2, 1);
    ok_ = new QPushButton(QStringLiteral("登录"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    grid->addWidget(ok_, 2, 2);
    band_ = new StatusBand(logic_, this);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(band_);
    timer_ = new QTimer(this);
    timer_->setInterval(1000);

    connect(registerLink, &QLabel::linkActivated, this, [this] { logic_.ClickRegister(); });
    connect(forgotLink, &QLabel::linkActivated, this, [this] { logic_.ClickForgotPassword(); });
    connect(user_, &QComboBox::activated, this, [this](int index) { logic_.SelectUser(index); });
    // refreshing_ stops Refresh's own setEditText from reaching EditUser, which would wipe the
    // password that was just selected. The name comparison skips signals that carry the text the
    // logic already holds.
    connect(user_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!refreshing_ && text.toStdWString() != logic_.name) logic_.EditUser(text.toStdWString());
    });
    connect(password_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!refreshing_) logic_.password = text.toStdWString();
    });
    connect(remember_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) logic_.remember = on;
    });
    // The fields are copied in again because text typed while refreshing_ was set never reached
    // the logic.
    connect(ok_, &QPushButton::clicked, this, [this] {
        logic_.name = user_->currentText().toStdWString();
        logic_.password = password_->text().toStdWString();
        logic_.ClickOk();
    });
    connect(timer_, &QTimer::timeout, this, [this] { logic_.Tick(); });
    // The logic drives the window only through these two callbacks; onEnd closes the modal loop
    // with the logic's result as the exec() return value.
    logic_.onChanged = [this] { Refresh(); };
    logic_.onEnd = [this](LoginLogic::Result r) { done(r); };
}

CLoginDlg::~CLoginDlg() {
    // Cleared first so that nothing the logic does while the members are torn down calls back into
    // a dialog that is being destroyed.
    logic_.onChanged = nullptr;
    logic_.onEnd = nullptr;
}

int CLoginDlg::Run() {
    logic_.InitDialog();
    refreshing_ = true;
    for (const std::wstring& name : logic_.ListedNames()) user_->addItem(Q(name));
    refreshing_ = false;
    Refresh();
    // InitDialog can already have ended the logic, and onEnd's done() before exec() would not stop
    // the loop, so the loop is skipped and the result returned directly.
    if (logic_.result != LoginLogic::kRunning) return logic_.result;
    exec();
    // exec() can return without the logic having ended; that case counts as kCancel.
    return logic_.result == LoginLogic::kRunning ? LoginLogic::kCancel : logic_.result;
}

void CLoginDlg::Refresh() {
    refreshing_ = true;
    // Each field is set only when it differs, so an unchanged refresh emits no signals and leaves
    // the caret where it is.
    if (user_->currentText() != Q(logic_.name)) user_->setEditText(Q(logic_.name));
    if (password_->text() != Q(logic_.password)) password_->setText(Q(logic_.password));
    remember_->setChecked(logic_.remember);
    ok_->setEnabled(logic_.okEnabled);
    if (logic_.timerRunning && !timer_->isActive()) timer_->start();
    if (!logic_.timerRunning && timer_->isActive()) timer_->stop();
    // statusRemoved is one-way, so the band is hidden once and the window shrinks by its height
    // once.
    if (logic_.statusRemoved && band_->isVisible()) {
        band_->hide();
        adjustSize();
    }
    refreshing_ = false;
    band_->update();
}

LRESULT CLoginDlg::OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) {
    switch (id) {
        case ZTM_PREPARING:
            // lParam carries the address of the sender's string. The sender is blocked until this
            // call returns, and OnPreparing copies the text, so the pointer is never kept.
            if (lParam != 0) logic_.OnPreparing(*reinterpret_cast<const std::wstring*>(lParam));
            return 0;
        case ZTM_PREPARE_DONE:
            logic_.OnPrepareDone();
            return 0;
        case ZTM_PREPARE_FAIL:
            logic_.OnPrepareFail(wParam);
            return 0;
        case ZTM_PREPARE_CANCEL:
            logic_.OnPrepareCancel();
            return 0;
        case ZTM_LOGIN_STEP:
            logic_.OnLoginStep();
            return 0;
        case WM_CLOSE:
            logic_.Close();
            return 0;
        default:
            return 0;
    }
}

void CLoginDlg::closeEvent(QCloseEvent* event) {
    // While the prefetch runs, Close only asks it to stop and the result stays kRunning, so the
    // close is ignored. The dialog ends later, when ZTM_PREPARE_CANCEL makes the logic end with
    // kCancel.
    if (logic_.result == LoginLogic::kRunning) logic_.Close();
    if (logic_.result == LoginLogic::kRunning)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CLoginDlg::reject() {
    // Esc: while the prefetch runs it asks to stop; otherwise it ends the dialog.
    if (logic_.result == LoginLogic::kRunning) logic_.Escape();
    // Escape either ends the logic, in which case this closes the dialog with its result, or only
    // starts a stop, in which case the dialog stays open.
    if (logic_.result != LoginLogic::kRunning) QDialog::done(logic_.result);
}

void CLoginDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // firstPaint_ is per dialog, so the hook runs once for each dialog instance.
    if (firstPaint_) {
        firstPaint_ = false;
        if (g_firstPaintHook != nullptr) g_firstPaintHook();
    }
}
