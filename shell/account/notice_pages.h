// The invitation page ("我的推广"), the reward notice with its claim ("奖励通知"), the other
// transactions ("其它明细") and the rules ("规则说明") of the account dialog.
#pragma once

#include <functional>
#include <string>

#include "shell/account/record_list.h"

class SoapPool;

class CYaoQingDlg {
  public:
    explicit CYaoQingDlg(SoapPool& pool) : pool_(pool) {}

    // Fetches the rules, the link and the records; each text stays empty when its call fails.
    void FillPage(const std::wstring& invitationCode);
    // Puts the link or the code on the clipboard through the view's hook and says so.
    void OnCopyLink(const std::function<void(const std::wstring&)>& toClipboard);
    void OnCopyCode(const std::function<void(const std::wstring&)>& toClipboard);

    std::wstring rulesText, linkText, codeText;
    RecordList records;

  private:
    SoapPool& pool_;
};

class CRewardsNotifyDlg {
  public:
    // Fetches the notice text.
    explicit CRewardsNotifyDlg(SoapPool& pool);

    enum class ClaimOutcome { EndDialog, Stay };
    // Asks the service for a pending reward and, when the user says Yes, claims it.
    ClaimOutcome Claim();

    std::wstring noticeText;

  private:
    SoapPool& pool_;
};

class COtherExchangeDlg {
  public:
    explicit COtherExchangeDlg(SoapPool& pool) : pool_(pool) {}
    void FillList();
    RecordList records;

  private:
    SoapPool& pool_;
};

class CRuleDlg {
  public:
    explicit CRuleDlg(SoapPool& pool) : pool_(pool) {}
    // A failed fetch keeps the previous text.
    void FillRules();
    std::wstring rulesText;

  private:
    SoapPool& pool_;
};
