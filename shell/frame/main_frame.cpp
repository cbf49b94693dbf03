/*
 * Builds the main window around the view: a toolbar whose actions all route through OnCommand, a
 * status bar, and three tabbed information panes. UpdateActions takes each toolbar action's
 * enabled state from the view, except the page buttons, whose state arrives through OnMessage. It
 * runs on a 250 ms timer and after every command. The look number is read from the profile key and
 * written back to it. Closing the window sets g_appQuitting unless printing is under way, and from
 * then on the About and pane commands close the window instead of acting.
 */
#include "shell/frame/main_frame.h"

#include <charconv>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>

#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/session/service_session.h"
#include "shell/app/app_title.h"
#include "shell/frame/info_panes.h"
#include "shell/login/remembered_logins.h"
#include "shell/view/morvane_view.h"

namespace {

// prompt becomes the status tip; text is both the button label and its tooltip.
struct ToolButton {
    unsigned id;
    const char* prompt;
    const char* text;
    QStyle::StandardPixmap icon;
};

// Entries appear on the toolbar in this order; each id keys actions_ and names its action
// "cmd<id>".
const ToolButton kToolbar[] = {
    {kCmdNew, "新建生字表", "新建", QStyle::SP_FileIcon},
    {kCmdOpen, "打开描红本", "打开", QStyle::SP_DialogOpenButton},
    {kCmdDelete, "删除自定义生字表", "删除", QStyle::SP_TrashIcon},
    {kCmdPreview, "打印", "打印预览", QStyle::SP_FileDialogContentsView},
    {kCmdDemo, "自动描红", "演示", QStyle::SP_MediaPlay},
    {kCmdPractice, "练习描红", "练习", QStyle::SP_DialogApplyButton},
    {kCmdClear, "清除描红", "清除", QStyle::SP_DialogResetButton},
    {kCmdSettings, "属性设置", "设置", QStyle::SP_FileDialogDetailedView},
    {kCmdPrevPage, "向前翻一页", "上一页", QStyle::SP_ArrowBack},
    {kCmdNextPage, "向后翻一页", "下一页", QStyle::SP_ArrowForward},
    {kCmdAccount, "帐户", "帐户管理", QStyle::SP_DirHomeIcon},
    {kCmdInfoPanes, "信息窗口", "显示窗口", QStyle::SP_FileDialogInfoView},
    {kCmdAbout, "显示程序信息、版本号和版权", "关于", QStyle::SP_MessageBoxInformation},
    {kCmdExit, "退出应用程序", "退出", QStyle::SP_DialogCloseButton},
};

const wchar_t kLookValue[] = L"ApplicationLook";

// The look stored in the profile, 214 when none.
unsigned StoredLook() {
    std::wstring text;
    if (!ReadRegString(kProfileKeyPath, kLookValue, text)) return 214;
    const std::string narrow = kvr::WideToUtf8(text);
    unsigned value = 0;
    // The whole text must be an unsigned decimal number: "300" gives 300, while "30a" or an empty
    // text gives 214.
    const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    return ec == std::errc() && end == narrow.data() + narrow.size() ? value : 214;
}

int PaneLookup(const std::wstring& key, std::wstring& address) {
    // The web and help panes build a new session for each lookup, while the character pane goes
    // through InfoSession().
    ServiceSession session;
    return session.GetWebUrl(key, address);
}

int CharPaneLookup(const std::wstring& key, std::wstring& address) {
    return InfoSession().GetWebUrl(key, address);
}

}  // namespace

CMainFrame::CMainFrame(CMorvaneView* view) : view_(view) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(QString::fromStdWString(g_appTitle));
    look_ = StoredLook();
    setCentralWidget(view_);
    view_->SetMainWindow(this, MsgTarget(this));

    auto* toolbar = addToolBar(QStringLiteral("toolbar"));
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setMovable(false);
    for (const ToolButton& button : kToolbar) {
        QAction* action =
            toolbar->addAction(style()->standardIcon(button.icon), QString::fromUtf8(button.text));
        // For example "cmd" followed by the decimal id; the UI script finds actions by these
        // names.
        action->setObjectName(QStringLiteral("cmd%1").arg(button.id));
        action->setToolTip(QString::fromUtf8(button.text));
        action->setStatusTip(QString::fromUtf8(button.prompt));
        const unsigned id = button.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        actions_[id] = action;
    }

    // Ctrl+O opens; Ctrl+N starts a new document, whose first update opens the Open dialog too.
    actions_[kCmdOpen]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // This action is neither on the toolbar nor in actions_, so UpdateActions never disables it;
    // adding it to the frame makes the shortcut work anywhere in the window.
    auto* newDocument = new QAction(this);
    newDocument->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newDocument, &QAction::triggered, this, [this] { view_->OnInitialUpdate(); });
    addAction(newDocument);

    auto* bar = statusBar();
    // The stretching spacer pushes the permanent labels to the right.
    bar->addWidget(new QLabel(QStringLiteral("   "), bar), 1);
    auto* welcome = new QLabel(QStringLiteral("欢迎使用凯瓦隆软件打印！  凯瓦隆QQ交流群：10000000"), bar);
    welcome->setMinimumWidth(360);
    bar->addPermanentWidget(welcome);
    bar->addPermanentWidget(
        new QLabel(QStringLiteral("此版本是单机版,但在登录以及打印扣除点数时需访问网络!"), bar));

    webPane_ = new InfoPane(InfoPane::Kind::Web, PaneLookup, this);
    charPane_ = new InfoPane(InfoPane::Kind::Char, CharPaneLookup, this);
    helpPane_ = new InfoPane(InfoPane::Kind::Help, PaneLookup, this);
    addDockWidget(Qt::LeftDockWidgetArea, webPane_);
    // Both panes are tabbed onto the web pane, so all three share one place; raise puts the web
    // pane in front.
    tabifyDockWidget(webPane_, charPane_);
    tabifyDockWidget(webPane_, helpPane_);
    webPane_->raise();

    // Writes the stored look back to the profile at start-up, creating the key when missing.
    OnApplicationLook(look_);
    idle_ = new QTimer(this);
    idle_->setInterval(250);
    connect(idle_, &QTimer::timeout, this, [this] { UpdateActions(); });
    idle_->start();
    // Sets the first enabled states before the timer's first tick.
    UpdateActions();
    resize(1100, 760);
}

QAction* CMainFrame::Action(unsigned id) const {
    const auto found = actions_.find(id);
    // Null for any id not on the toolbar.
    return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::InitialUpdate() {
    // The web pane may show a message box here when its lookup fails.
    webPane_->InitialUpdate();
    charPane_->InitialUpdate();
    helpPane_->InitialUpdate();
}

void CMainFrame::OnApplicationLook(unsigned id) {
    look_ = id;
    CreateRegKey(kProfileKeyPath);
    // Stored as decimal text, the form StoredLook parses.
    WriteRegString(kProfileKeyPath, std::to_wstring(id), kLookValue);
}

void CMainFrame::UpdateActions() {
    for (const auto& [id, action] : actions_) {
        bool enabled = view_->IsCommandEnabled(id);
        // For the page buttons the view's answer is replaced by the flags set through OnMessage.
        if (id == kCmdPrevPage) enabled = prevEnabled_;
        if (id == kCmdNextPage) enabled = nextEnabled_;
        action->setEnabled(enabled);
    }
}

void CMainFrame::OnCommand(unsigned id) {
    switch (id) {
        case kCmdInfoPanes:
            ShowInfoPanes();
            break;
        case kCmdAbout:
            About();
            break;
        case kCmdExit:
            close();
            break;
        default:
            view_->OnCommand(id);
            break;
    }
    UpdateActions();
}

void CMainFrame::ShowInfoPanes() {
    // Once the program is quitting, this command closes the window instead.
    if (g_appQuitting) {
        close();
        return;
    }
    for (InfoPane* pane : {webPane_, charPane_, helpPane_}) {
        pane->show();
        pane->raise();
    }
}

void CMainFrame::About() {
    if (g_appQuitting) {
        close();
        return;
    }
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("aboutDialog"));
    box.setWindowTitle(QStringLiteral("关于"));
    box.setIconPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    box.setTextFormat(Qt::RichText);
    box.setText(
        QStringLiteral("凯瓦隆2011正式版 v1.0.5<br>电话：010-00000000<br>"
                       "邮件：support@kelvaron.invalid<br>网站：http://127.0.0.1/kvr/<br>Qorv 凯瓦隆软件"));
    // Runs modally until the user dismisses it.
    box.exec();
}

LRESULT CMainFrame::OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) {
    switch (id) {
        case ZTM_SHOW_CHAR_INFO: {
            // The string belongs to the frame from the moment it was posted.
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
            if (text) charPane_->SetChar(*text);
            return 0;
        }
        case ZTM_PAGE_BUTTONS:
            (lParam == 0 ? prevEnabled_ : nextEnabled_) = wParam != 0;
            UpdateActions();
            return 0;
        case WM_CLOSE:
            // Goes through close() so closeEvent runs.
            close();
            return 0;
        default:
            return 0;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // While printing, the quitting flag is left unset.
    if (!g_printing) g_appQuitting = true;
    QMainWindow::closeEvent(event);
}
