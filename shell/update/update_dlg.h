// The update dialog's logic: the offer's texts, and the user's answer ("开始升级" accepts; "暂不升级",
// Esc and closing decline). The widgets (UpdateDialog) are a thin view over it.
#pragma once

#include <string>

#include "service/update/update_ui.h"

inline constexpr wchar_t kUpdateDialogCaption[] = L"凯瓦隆升级";
inline constexpr wchar_t kUpdateDialogHeadline[] = L"凯瓦隆更新啦，现在就去升级到最新版本吧^_^";

class KVRUpdateDlg {
  public:
    explicit KVRUpdateDlg(UpdateOffer offer) : offer_(std::move(offer)) {}

    // The description for the multi-line box, every line ending in CR LF.
    std::wstring DescriptionText() const;
    // "最新版本 v1.0.4（当前 v1.0.3）"; without the installed part when none is recorded.
    std::wstring VersionLine() const;
    // The warning that declining ends the program; empty for an optional update.
    std::wstring MandatoryNote() const;

    int OnBtnUpgrade();
    int OnBtnLater();
    // Esc or the close box.
    int OnCancel();

    int Result() const { return result_; }
    bool Accepted() const;
    const UpdateOffer& Offer() const { return offer_; }

  private:
    UpdateOffer offer_;
    int result_ = 0;
};

// "1 0 4" as "v1.0.4"; empty for an empty version.
std::wstring ShownVersion(const std::wstring& version);
