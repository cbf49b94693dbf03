/*
 * Builds the tip dialog from service parameters: TipLayout::Apply turns the text list into a size,
 * positions and a font, and the constructor places a rich-text label and an OK button from them.
 * Every link click goes through OnClickLink, which opens only http and https addresses, using the
 * injected opener when one is given.
 */
#include "sheets/tip_dialog.h"

#include <algorithm>
#include <charconv>

#include <QDesktopServices>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "platform/log/zt_log.h"
#include "platform/text/text_codec.h"

namespace {

// The decimal number at the start of the text, 0 for a non-number.
int ReadNumber(const std::wstring& text) {
    // Parsed as UTF-8 after skipping leading spaces and tabs, so " 42px" gives 42. Text that
    // from_chars cannot read, or a number too large for int, leaves value at 0.
    const std::string narrow = kvr::WideToUtf8(text);
    const char* begin = narrow.data();
    while (begin != narrow.data() + narrow.size() && (*begin == ' ' || *begin == '\t')) ++begin;
    int value = 0;
    std::from_chars(begin, narrow.data() + narrow.size(), value);
    return value;
}

QString Q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

}  // namespace

void TipLayout::Apply(const std::vector<std::wstring>& p) {
    if (p.size() <= 6) return;
    text = p[0];
    width = ReadNumber(p[1]);
    height = ReadNumber(p[2]);
    linkX = ReadNumber(p[3]);
    linkY = ReadNumber(p[4]);
    linkWidth = ReadNumber(p[5]);
    linkHeight = ReadNumber(p[6]);
    // The button is centred in a 50-wide slot and placed 10 below the link area. The defaults,
    // width 420 and link 20 plus 100, give 185 and 130.
    buttonX = width / 2 - 25;
    buttonY = linkY + linkHeight + 10;
    // With exactly eight parameters the eighth is ignored.
    if (p.size() >= 9) {
        fontSize = ReadNumber(p[7]);
        face = p[8];
    }
}

bool IsOpenableTipLink(const std::wstring& address) {
    const QUrl url(Q(address), QUrl::StrictMode);
    // An address with no host, such as "http:foo", is refused. The scheme test ignores case, so
    // "HTTPS" passes.
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

CTipDlg::CTipDlg(std::vector<std::wstring> parameters, QWidget* parent,
                 std::function<void(const std::wstring&)> opener)
    : QDialog(parent), opener_(std::move(opener)) {
    layout_.Apply(parameters);
    setWindowTitle(QStringLiteral("提示信息"));
    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("tipText"));
    link_->setTextFormat(Qt::RichText);
    link_->setWordWrap(true);
    link_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Kept off so a click raises linkActivated and reaches OnClickLink's scheme check, instead of
    // the label opening the link itself.
    link_->setOpenExternalLinks(false);
    QFont font(Q(layout_.face));
    // A font size of 0 or less, as a non-number gives, falls back to 18 pixels.
    font.setPixelSize(layout_.fontSize > 0 ? layout_.fontSize : 18);
    link_->setFont(font);
    link_->setGeometry(layout_.linkX, layout_.linkY, layout_.linkWidth, layout_.linkHeight);
    link_->setText(Q(layout_.text));
    connect(link_, &QLabel::linkActivated, this,
            [this](const QString& address) { OnClickLink(address.toStdWString()); });
    ok_ = new QPushButton(QStringLiteral("确认"), this);
    ok_->setObjectName(QStringLiteral("tipOk"));
    ok_->setDefault(true);
    ok_->adjustSize();
    // Negative positions, which buttonX takes for any width below 50, are clamped to the dialog's
    // edge.
    ok_->move(std::max(0, layout_.buttonX), std::max(0, layout_.buttonY));
    // A size from the service that would hide the dialog or its button (a non-number reads as 0)
    // must not leave an invisible modal window: the dialog always shows its button.
    const QRect button = ok_->geometry();
    setFixedSize(std::max(layout_.width, std::max(button.right() + 10, 120)),
                 std::max(layout_.height, std::max(button.bottom() + 10, 80)));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

bool CTipDlg::OnClickLink(const std::wstring& address) {
    if (!IsOpenableTipLink(address)) {
        g_log.WriteLine(L"CTipDlg: link not opened (only http and https): " + address);
        return false;
    }
    if (opener_)
        opener_(address);
    else
        QDesktopServices::openUrl(QUrl(Q(address)));
    return true;
}
