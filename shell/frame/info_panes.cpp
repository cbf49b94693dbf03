/*
 * Dock panes that show pages found by key through a lookup, and the parsing of character links
 * inside those pages. Each pane starts at its kind's key; the character pane moves with SetChar;
 * link clicks come back through FollowLink. FollowLink either looks up a new key, moves to another
 * local page in the same folder, or opens an allowed web address outside the program. Navigate
 * records the address and shows a local file directly, or anything else as a link.
 */
#include "shell/frame/info_panes.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "platform/ui/prompt_provider.h"
#include "service/reslib/res_lib.h"
#include "sheets/tip_dialog.h"

bool FindInfoLinkKey(const std::wstring& address, std::wstring& key) {
    static const std::wstring kMarkers[] = {L"HANZIINFO&curzi=", L"HANZIINFO?curzi="};
    for (const std::wstring& marker : kMarkers) {
        const size_t at = address.find(marker);
        // Markers are tried in order and the first found wins; the key is everything after it,
        // later parameters included: "x?HANZIINFO&curzi=abc" gives "abc".
        if (at == std::wstring::npos) continue;
        key = address.substr(at + marker.size());
        return true;
    }
    return false;
}

bool IsReservedInfoKey(const std::wstring& key) {
    return key == L"default" || key == L"helpInfo" || key == L"webInfo";
}

namespace {

const char* TitleOf(InfoPane::Kind kind) {
    switch (kind) {
        case InfoPane::Kind::Web:
            return "汉字资讯";
        case InfoPane::Kind::Char:
            return "单字属性";
        case InfoPane::Kind::Help:
            return "帮助";
    }
    return "";
}

const wchar_t* StartKey(InfoPane::Kind kind) {
    switch (kind) {
        case InfoPane::Kind::Web:
            return L"webInfo";
        case InfoPane::Kind::Char:
            return L"default";
        case InfoPane::Kind::Help:
            return L"helpInfo";
    }
    return L"";
}

}  // namespace

InfoPane::InfoPane(Kind kind, Lookup lookup, QWidget* parent)
    : QDockWidget(QString::fromUtf8(TitleOf(kind)), parent), kind_(kind), lookup_(std::move(lookup)) {
    // Names come out as "pane_webInfo", "pane_default" and "pane_helpInfo", which the UI script
    // can address.
    setObjectName(QString::fromStdWString(std::wstring(L"pane_") + StartKey(kind)));
    page_ = new QTextBrowser(this);
    // The browser does not follow clicks itself; anchorClicked hands each one to FollowLink.
    page_->setOpenLinks(false);
    page_->setMinimumSize(200, 200);
    setWidget(page_);
    connect(page_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { FollowLink(url.toString().toStdWString()); });
}

void InfoPane::InitialUpdate() {
    std::wstring address;
    // Only the web pane warns when its lookup fails; the other two stay blank.
    if (lookup_(StartKey(kind_), address) == 1) {
        Navigate(address);
    } else if (kind_ == Kind::Web) {
        KvrMessageBox(kNoNetworkInfoText);
    }
}

void InfoPane::SetChar(const std::wstring& text) {
    if (text == char_) return;
    ShowKey(text);
}

void InfoPane::ShowKey(const std::wstring& key) {
    // The key is recorded even when its lookup fails, so SetChar with the same text will not
    // retry.
    char_ = key;
    std::wstring address;
    if (lookup_(key, address) == 1) Navigate(address);
}

void InfoPane::FollowLink(const std::wstring& address) {
    std::wstring key;
    // Character links are handled only in the character pane; in the others they take the
    // local-page or web path below.
    if (kind_ == Kind::Char && FindInfoLinkKey(address, key)) {
        if (IsReservedInfoKey(key)) {
            Navigate(GlobalResLib().GetRootDir() + L"webPage/error.htm");
            return;
        }
        ShowKey(key);
        return;
    }
    // A link between the local pages goes on inside the pane (never out of their folder); a web
    // address opens in the browser.
    const QUrl target = page_->source().resolved(QUrl(QString::fromStdWString(address)));
    const QFileInfo file(target.toLocalFile());
    if (target.isLocalFile() && file.isFile() &&
        file.absolutePath() == QFileInfo(page_->source().toLocalFile()).absolutePath()) {
        Navigate(file.absoluteFilePath().toStdWString());
        return;
    }
    // Anything else opens only when IsOpenableTipLink accepts it; otherwise the click is ignored.
    if (IsOpenableTipLink(address)) QDesktopServices::openUrl(QUrl(QString::fromStdWString(address)));
}

void InfoPane::Navigate(const std::wstring& address) {
    address_ = address;
    const QString text = QString::fromStdWString(address);
    // No browser engine sits in the pane: a local page is shown, a web page is offered as a link.
    if (QFileInfo(text).isFile()) {
        page_->setSource(QUrl::fromLocalFile(text));
        return;
    }
    // The address is escaped both as the link target and as its visible text.
    page_->setHtml(
        QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(text.toHtmlEscaped(), text.toHtmlEscaped()));
}
