/*
 * Qt widgets that show the update logic and pass the user's input back to it. UpdateDialog takes
 * its result codes from KVRUpdateDlg; UpdateWindow draws ZtUpdateWnd's progress and status and
 * closes only when that logic calls EndDialog; UpdateCheckWindow runs a private event loop until
 * the check job posts its result or the user skips. The free functions build the logic first and
 * the widget over it, so the widget never outlives the logic it refers to.
 */
#include "shell/update/update_windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/ui/prompt_provider.h"

namespace {

QString Q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

QFont SongFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The window's background: a light band with the program's name above the progress bar.
QImage MakeBackground() {
    // Painted once in the constructor and kept in background_, so each paint copies this image
    // instead of drawing the gradient and titles again; the last step draws a one-pixel frame just
    // inside the image edge.
    QImage image(UpdateWindow::kWidth, UpdateWindow::kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, UpdateWindow::kHeight);
    gradient.setColorAt(0, QColor(198, 224, 250));
    gradient.setColorAt(1, QColor(255, 255, 255));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(30, 80, 160));
    painter.setFont(SongFont(40, true));
    painter.drawText(QRect(0, 50, UpdateWindow::kWidth, 60), Qt::AlignCenter, QStringLiteral("凯瓦隆"));
    painter.setFont(SongFont(18));
    painter.drawText(QRect(0, 110, UpdateWindow::kWidth, 30), Qt::AlignCenter, QStringLiteral("软件升级"));
    painter.setPen(QColor(150, 180, 220));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

void CenterOnScreen(QWidget* widget, int width, int height) {
    // Centered on the primary screen's geometry and clamped at 0, so a window larger than the
    // screen is never moved to a negative position; with no primary screen the window is left
    // where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        widget->move(std::max(0, (area.width() - width) / 2), std::max(0, (area.height() - height) / 2));
    }
}

}  // namespace

UpdateDialog::UpdateDialog(KVRUpdateDlg& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
    setObjectName(QStringLiteral("updateDialog"));
    setWindowTitle(Q(kUpdateDialogCaption));
    setModal(true);
    constexpr int kWidth = 474;
    constexpr int kHeight = 292;
    setFixedSize(kWidth, kHeight);

    auto* headline = new QLabel(Q(kUpdateDialogHeadline), this);
    headline->setGeometry(10, 10, 454, 20);
    auto* version = new QLabel(Q(logic_.VersionLine()), this);
    version->setObjectName(QStringLiteral("updateVersion"));
    version->setGeometry(10, 32, 454, 18);
    auto* note = new QLabel(Q(logic_.MandatoryNote()), this);
    note->setObjectName(QStringLiteral("updateMandatory"));
    note->setGeometry(10, 50, 454, 18);
    note->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    // The red warning line is hidden for an optional update, whose note is empty.
    note->setVisible(!logic_.MandatoryNote().empty());

    auto* description = new QPlainTextEdit(this);
    description->setObjectName(QStringLiteral("updateDescription"));
    description->setGeometry(10, 72, 454, 172);
    description->setReadOnly(true);
    // The edit shows CR LF line ends as one break.
    QString text = Q(logic_.DescriptionText());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    description->setPlainText(text);

    auto* start = new QPushButton(QStringLiteral("开始升级"), this);
    start->setObjectName(QStringLiteral("updateStart"));
    start->setGeometry(300, 256, 75, 24);
    start->setDefault(true);
    connect(start, &QPushButton::clicked, this, [this] { done(logic_.OnBtnUpgrade()); });
    auto* later = new QPushButton(QStringLiteral("暂不升级"), this);
    later->setObjectName(QStringLiteral("updateLater"));
    later->setGeometry(388, 256, 75, 24);
    connect(later, &QPushButton::clicked, this, [this] { done(logic_.OnBtnLater()); });
    CenterOnScreen(this, kWidth, kHeight);
}

int UpdateDialog::Run() {
    exec();
    // A dialog that ended without an answer (the application quit) declines.
    if (logic_.Result() == 0) logic_.OnCancel();
    return logic_.Result();
}

void UpdateDialog::reject() {
    done(logic_.OnCancel());
}

UpdateWindow::UpdateWindow(ZtUpdateWnd& logic, QWidget* parent)
    : QDialog(parent), logic_(logic), background_(MakeBackground()) {
    setObjectName(QStringLiteral("updateWindow"));
    setWindowTitle(QStringLiteral("凯瓦隆升级"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(kWidth, kHeight);
    CenterOnScreen(this, kWidth, kHeight);
    // Links the logic to this view; the destructor unlinks it, so the logic finds no view once the
    // widget is gone.
    logic_.SetView(this);
}

UpdateWindow::~UpdateWindow() {
    logic_.SetView(nullptr);
}

int UpdateWindow::RunModal() {
    // A zero timer fires only once exec's loop runs, so the worker starts when the window can
    // receive its messages. When no result arrived before the loop ended, the window reports
    // kUpdateResultSkipped.
    QTimer::singleShot(0, this, [this] { logic_.OnInitDialog(); });
    exec();
    return logic_.ResultArrived() ? logic_.ResultCode() : kUpdateResultSkipped;
}

void UpdateWindow::Invalidate(bool) {
    update();
}

void UpdateWindow::StartEndTimer(int milliseconds) {
    // The timer has this window as its context, so it never calls the logic after the window is
    // destroyed.
    QTimer::singleShot(milliseconds, this, [this] { logic_.OnTimer(); });
}

void UpdateWindow::EndDialog(int code) {
    // ending_ is set before done(), so a close, reject or accept that comes during or after the
    // end goes to QDialog instead of back to the logic.
    ending_ = true;
    done(code);
}

void UpdateWindow::paintEvent(QPaintEvent*) {
    // The bar covers x 40 to 339 and y 190 to 194. The fill stays inside its border, from x 41 to
    // 40 + width - 1, so the full 300 pixels reach 339 and a width of 0 draws nothing.
    const QRect bar(QPoint(40, 190), QPoint(339, 194));
    QPainter painter(this);
    painter.drawImage(0, 0, background_);
    painter.fillRect(bar, QColor(220, 220, 220));
    painter.setPen(QColor(0, 0, 255));
    painter.setFont(SongFont(12));
    // Text positions are the top left of the text cell.
    const int ascent = painter.fontMetrics().ascent();
    painter.drawText(QPoint(bar.left() + 5, bar.top() - 20 + ascent), Q(logic_.StatusText()));
    if (const std::wstring version = ReadShownVersion(); !version.empty())
        painter.drawText(QPoint(280, 325 + ascent), QStringLiteral("v") + Q(version));
    if (const int width = logic_.FilledWidth(); width > 0)
        painter.fillRect(QRect(QPoint(41, 191), QPoint(40 + width - 1, 193)), QColor(0, 0, 255));
}

void UpdateWindow::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc are accepted here, so QDialog's default handling, which would end the dialog
    // at once, never runs; the logic decides whether the window ends.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            logic_.OnEndRequest();
            return;
        case Qt::Key_Escape:
            event->accept();
            logic_.OnCloseRequest();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // Until EndDialog a close is refused and only reported to the logic. The logic stops a running
    // worker, or ends the window once the result has arrived.
    event->ignore();
    logic_.OnCloseRequest();
}

void UpdateWindow::reject() {
    if (ending_) {
        QDialog::reject();
        return;
    }
    logic_.OnCloseRequest();
}

void UpdateWindow::accept() {
    if (ending_) {
        QDialog::accept();
        return;
    }
    logic_.OnEndRequest();
}

UpdateCheckWindow::UpdateCheckWindow(UpdateCheckJob& job, QWidget* parent) : QDialog(parent), job_(job) {
    setObjectName(QStringLiteral("updateCheck"));
    setWindowTitle(Q(kUpdateDialogCaption));
    setWindowModality(Qt::ApplicationModal);
    constexpr int kWidth = 300;
    constexpr int kHeight = 90;
    setFixedSize(kWidth, kHeight);
    auto* text = new QLabel(Q(kUpdateCheckingText), this);
    text->setGeometry(15, 15, kWidth - 30, 20);
    auto* skip = new QPushButton(QStringLiteral("跳过"), this);
    skip->setObjectName(QStringLiteral("updateCheckSkip"));
    skip->setGeometry(kWidth - 90, kHeight - 35, 75, 24);
    connect(skip, &QPushButton::clicked, this, [this] { End(false); });
    CenterOnScreen(this, kWidth, kHeight);
}

bool UpdateCheckWindow::Run() {
    // A private loop instead of exec lets the window stay hidden. It is shown only if kShowDelayMs
    // pass before End, and hidden after the loop, so a quick result never shows it. The job starts
    // from inside the loop.
    QEventLoop loop;
    loop_ = &loop;
    QTimer::singleShot(0, this, [this] { job_.Start(MsgTarget(this)); });
    QTimer::singleShot(kShowDelayMs, this, [this] {
        if (!ended_) show();
    });
    loop.exec();
    // loop is a local, so an End after Run returns must not reach it.
    loop_ = nullptr;
    hide();
    return arrived_;
}

LRESULT UpdateCheckWindow::OnMessage(unsigned id, WPARAM, LPARAM) {
    if (id == ZTM_UPDATE_RESULT) End(true);
    return 0;
}

void UpdateCheckWindow::reject() {
    End(false);
}

void UpdateCheckWindow::End(bool arrived) {
    // Only the first End counts: a result after a skip leaves arrived_ false, and a skip after the
    // result changes nothing.
    if (ended_) return;
    ended_ = true;
    arrived_ = arrived;
    if (loop_ != nullptr) loop_->quit();
}

bool RunCheckWindow(UpdateCheckJob& job) {
    UpdateCheckWindow window(job);
    return window.Run();
}

bool AskUpdate(const UpdateOffer& offer) {
    KVRUpdateDlg logic(offer);
    UpdateDialog dialog(logic);
    return dialog.Run() == IDOK;
}

int RunUpdateWindow(UpdateJob& job) {
    ZtUpdateWnd logic(job);
    int result = kUpdateResultSkipped;
    {
        UpdateWindow window(logic);
        result = window.RunModal();
    }
    return result;
}

UpdateUiHooks MakeUpdateWindowHooks() {
    UpdateUiHooks hooks;
    hooks.runCheckWindow = RunCheckWindow;
    hooks.askUpdate = AskUpdate;
    hooks.runUpdateWindow = RunUpdateWindow;
    return hooks;
}
