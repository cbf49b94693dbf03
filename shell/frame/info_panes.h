// The three information panes beside the view: web information ("汉字资讯"), the character under
// the mouse ("单字属性") and help ("帮助"). Each page's address comes from the service by key.
#pragma once

#include <functional>
#include <string>

#include <QDockWidget>

class QTextBrowser;

// The key of a character link ("HANZIINFO&curzi=" or "HANZIINFO?curzi=" followed by the key); false
// when the address holds neither marker.
bool FindInfoLinkKey(const std::wstring& address, std::wstring& key);
// The three keys that name panes, not characters: a link to one of them shows the error page.
bool IsReservedInfoKey(const std::wstring& key);

class InfoPane : public QDockWidget {
  public:
    enum class Kind { Web, Char, Help };
    // lookup: the address of a key (1 on success).
    using Lookup = std::function<int(const std::wstring& key, std::wstring& address)>;

    InfoPane(Kind kind, Lookup lookup, QWidget* parent);

    // The first navigation, after the frame is up.
    void InitialUpdate();
    // The character under the mouse; an equal text does nothing.
    void SetChar(const std::wstring& text);
    // A link clicked inside the page.
    void FollowLink(const std::wstring& address);

    const std::wstring& CurrentAddress() const { return address_; }
    const std::wstring& CurrentChar() const { return char_; }

  private:
    void Navigate(const std::wstring& address);
    void ShowKey(const std::wstring& key);

    Kind kind_;
    Lookup lookup_;
    QTextBrowser* page_ = nullptr;
    std::wstring address_;
    std::wstring char_;
};

inline constexpr wchar_t kNoNetworkInfoText[] = L"此版本仅适用于网络正常下使用，请检查防火墙或网络连接状态！";
