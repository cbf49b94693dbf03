/*
 * Provides the Qt face of a ZtDownloadWnd. The dialog holds no download logic: its buttons, ticker
 * hover and click, and close requests go to the window's handlers, and the window calls back
 * through the DownloadView overrides to redraw progress, preview, ticker, speed and the detail
 * pane. RunModal defers OnInitDialog until exec's loop is running. The ending_ flag keeps Esc and
 * the title-bar close from ending the dialog until EndDialog has been called.
 */
#include "service/ui/download_dialog.h"

#include <charconv>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "platform/settings/registry.h"
#include "platform/ui/prompt_provider.h"
#include "service/ui/kvr_preview.h"
#include "service/ui/progress_ctrl.h"

namespace {

constexpr int kWidth = 522;
constexpr int kHeight = 365;
// A single-row window is this much taller; controlBottom moves down by the same amount (341 - 299
// = 42).
constexpr int kSingleRowExtra = 42;
// The detail pane spans controlBottom + 45 to + 154 inclusive, which is exactly these 110 pixels.
constexpr int kDetailHeight = 110;
constexpr wchar_t kWebPageValue[] = L"makerWebPage";
// Opened when the registry value is missing, empty or not an http(s) address.
constexpr char kDefaultWebPage[] = "http://127.0.0.1:18080/";

QString Q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

QFont SongFont(bool underline) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    font.setUnderline(underline);
    return font;
}

// COLORREF keeps red in the low byte, then green, then blue, so 0x0000FF becomes pure red.
QColor FromColorRef(kvr::COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void OpenMakerPage() {
    std::wstring address;
    QUrl url(QString::fromLatin1(kDefaultWebPage));
    if (ReadRegString(g_regKeyPath, kWebPageValue, address) && !address.empty()) {
        const QUrl configured(Q(address));
        // Only a web address; a setting never starts a local program.
        if (configured.scheme() == QLatin1String("http") || configured.scheme() == QLatin1String("https"))
            url = configured;
    }
    QDesktopServices::openUrl(url);
}

}  // namespace

void InstallDownloadDialog() {
    // Every ZtDownloadWnd created after this gets its own DownloadDialog bound to it.
    SetDownloadViewFactory([](ZtDownloadWnd& window) -> std::unique_ptr<DownloadView> {
        return std::make_unique<DownloadDialog>(window);
    });
}

DownloadDialog::DownloadDialog(ZtDownloadWnd& window, QWidget* parent) : QDialog(parent), window_(window) {
    setWindowTitle(Q(kDownloadCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);
    const bool twoRows = window_.TwoRows();
    setFixedSize(kWidth, BaseHeight());
    // The position is clamped at 0 so a screen smaller than the dialog never pushes it off the
    // top-left edge.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(std::max(0, (area.width() - kWidth) / 2), std::max(0, (area.height() - kHeight) / 2));
    }

    // Both rectangles are built from inclusive corner points: the progress control ends one pixel
    // above controlBottom, and the buttons sit 10 to 34 pixels below it.
    const int controlBottom = twoRows ? 299 : 341;
    progress_ =
        new ZtProgressCtrl(window_.Progress(), QRect(QPoint(9, 192), QPoint(510, controlBottom - 1)), this);
    preview_ = new ZtKVRPreview(QRect(QPoint(143, 25), QPoint(377, 186)), this);

    cancel_ = new QPushButton(QStringLiteral("取 消"), this);
    cancel_->setFont(SongFont(false));
    cancel_->setGeometry(QRect(QPoint(440, controlBottom + 10), QPoint(509, controlBottom + 34)));
    cancel_->setAutoDefault(false);
    // The buttons only forward to the window, which decides what a click means.
    connect(cancel_, &QPushButton::clicked, this, [this] { window_.OnBtnCancel(); });

    details_ = new QPushButton(QStringLiteral("显示细节"), this);
    details_->setFont(SongFont(false));
    details_->setGeometry(QRect(QPoint(9, controlBottom + 10), QPoint(88, controlBottom + 34)));
    details_->setAutoDefault(false);
    details_->setVisible(twoRows);
    connect(details_, &QPushButton::clicked, this, [this] { window_.OnBtnDetails(); });
    detailPane_ = QRect(QPoint(10, controlBottom + 45), QPoint(501, controlBottom + 154));

    ticker_ = new QLabel(this);
    ticker_->setFont(SongFont(false));
    ticker_->setGeometry(QRect(QPoint(115, 8), QPoint(406, 19)));
    // Hover and clicks on the ticker reach eventFilter, which reports hover to the window and
    // opens the maker page on a press.
    ticker_->setMouseTracking(true);
    ticker_->setCursor(Qt::PointingHandCursor);
    ticker_->installEventFilter(this);
    UpdateTicker(window_.TickerText());
}

DownloadDialog::~DownloadDialog() = default;

// 365 with two rows and 407 with one; SetDetailsButton adds kDetailHeight on top of this.
int DownloadDialog::BaseHeight() const {
    return kHeight + (window_.TwoRows() ? 0 : kSingleRowExtra);
}

int DownloadDialog::RunModal() {
    // The rows start once the dialog's loop runs, so their first messages find it serving.
    QTimer::singleShot(0, this, [this] { window_.OnInitDialog(); });
    return exec();
}

// ending_ is set before done() so that reject and closeEvent, which otherwise refuse, let the
// close through from now on.
void DownloadDialog::EndDialog(int code) {
    ending_ = true;
    done(code);
}

void DownloadDialog::reject() {
    // Esc ends nothing; the window ends only through its own handlers.
    if (ending_) QDialog::reject();
}

void DownloadDialog::keyPressEvent(QKeyEvent* event) {
    // Keys named by SwallowsKey are consumed here and never reach QDialog's default-button or Esc
    // handling.
    if (ZtDownloadWnd::SwallowsKey(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DownloadDialog::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // The title-bar close is refused, and the window's OnClose decides what happens instead.
    event->ignore();
    window_.OnClose();
}

bool DownloadDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ticker_) {
        if (event->type() == QEvent::Enter) window_.OnTickerHover(true);
        if (event->type() == QEvent::Leave) window_.OnTickerHover(false);
        if (event->type() == QEvent::MouseButtonPress) OpenMakerPage();
    }
    // The base filter still runs, so the label keeps its normal event handling.
    return QDialog::eventFilter(watched, event);
}

void DownloadDialog::RedrawProgress() {
    ZtDownloadWnd::StatusText status = window_.Text();
    progress_->Redraw(status);
}

void DownloadDialog::ShowPreview(const ProgressItem& item) {
    preview_->ShowItem(item.previewText, item.data, item.typeCode, item.dataSize);
}

void DownloadDialog::SetCancelEnabled(bool enabled) {
    cancel_->setEnabled(enabled);
}

void DownloadDialog::SetDetailsButton(bool visible, bool enabled, bool shown) {
    details_->setVisible(visible);
    details_->setEnabled(enabled);
    details_->setText(shown ? QStringLiteral("隐藏细节") : QStringLiteral("显示细节"));
    // With two rows and details shown the height becomes 365 + 110 = 475; hiding the details
    // shrinks it back.
    setFixedSize(kWidth, BaseHeight() + (shown ? kDetailHeight : 0));
    update(detailPane_);
}

void DownloadDialog::UpdateDetails() {
    update(detailPane_);
}

void DownloadDialog::UpdateTicker(const std::wstring& text) {
    // Hovered text is underlined red; otherwise it is plain blue.
    ticker_->setFont(SongFont(window_.TickerHovered()));
    QPalette palette = ticker_->palette();
    palette.setColor(QPalette::WindowText, window_.TickerHovered() ? QColor(255, 0, 0) : QColor(64, 64, 255));
    ticker_->setPalette(palette);
    ticker_->setText(Q(text));
}

void DownloadDialog::UpdateSpeed(const ProgressModel::SpeedTexts& texts) {
    progress_->ShowSpeed(texts);
}

void DownloadDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The pane is painted only in two-row mode with the details shown.
    if (!window_.TwoRows() || !window_.DetailsShown()) return;
    QPainter painter(this);
    painter.fillRect(detailPane_, FromColorRef(kFaceColor));
    painter.setPen(FromColorRef(kHighlightColor));
    painter.drawLine(detailPane_.topLeft(), detailPane_.topRight());
    painter.setPen(FromColorRef(kShadowColor));
    // The highlight line with the shadow line just below it gives the pane a raised top edge.
    painter.drawLine(detailPane_.topLeft() + QPoint(0, 1), detailPane_.topRight() + QPoint(0, 1));
    painter.setFont(SongFont(false));
    painter.setPen(Qt::black);
    int top = detailPane_.top() + 10;
    for (const auto& [key, item] : window_.Items()) {
        const std::wstring name = ShortenQuotedName(
            item.name + (item.sized && item.size != 0 ? SizeText(item.size) : std::wstring()));
        char percent[32];
        // The percentage uses fixed notation with one decimal, so a ratio of 0.05 gives "5.0",
        // which is right-justified to " 5.0" so that values line up.
        const auto end =
            std::to_chars(percent, percent + sizeof percent, item.ratio * 100.0, std::chars_format::fixed, 1)
                .ptr;
        QString number = QString::fromLatin1(percent, int(end - percent)).rightJustified(4, QLatin1Char(' '));
        const QRect line(detailPane_.left() + 5, top, detailPane_.width() - 10, 15);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, Q(name));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("已完成 ") + number + QStringLiteral("%"));
        // Each item takes one 15-pixel line, starting 10 pixels below the pane's top.
        top += 15;
    }
}
