// The tip dialog: a service-supplied text with links, in a dialog whose size, link placement and
// font the service may set. TipLayout holds the rules; CTipDlg is the thin window over it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

class QLabel;
class QPushButton;

struct TipLayout {
    int width = 420;
    int height = 200;
    int linkX = 20;
    int linkY = 20;
    int linkWidth = 400;
    int linkHeight = 100;
    int buttonX = 185;
    int buttonY = 130;
    std::wstring text =
        L"凯瓦隆：为孩子打印描红、拼音和算术练习。<a href=\"http://127.0.0.1/kvr/\">了解更多</a>";
    std::wstring face = L"楷体_GB2312";
    int fontSize = 18;

    // More than six parameters replace the defaults: text, size and link placement from the first
    // seven; font size and face only when all nine are there.
    void Apply(const std::vector<std::wstring>& parameters);
};

// A link of the tip text is opened only when it is http or https.
bool IsOpenableTipLink(const std::wstring& address);

class CTipDlg : public QDialog {
  public:
    // opener: opens an address (QDesktopServices by default); tests record instead.
    explicit CTipDlg(std::vector<std::wstring> parameters, QWidget* parent = nullptr,
                     std::function<void(const std::wstring&)> opener = nullptr);

    const TipLayout& Layout() const { return layout_; }
    // What a click on a link does: open it when allowed, else log it. True when it was opened.
    bool OnClickLink(const std::wstring& address);

  private:
    TipLayout layout_;
    QLabel* link_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::function<void(const std::wstring&)> opener_;
};
