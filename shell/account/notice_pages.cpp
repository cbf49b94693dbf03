/*
 * Fills the invitation, reward, other-transaction and rules pages from service calls. Each method
 * opens a ServiceProxy for its calls, and the proxy is dropped when the method returns. The record
 * texts are parsed by FillRecordList, and the claim and copy actions report to the user through
 * KvrMessageBox.
 */
#include "shell/account/notice_pages.h"

#include "platform/ui/prompt_provider.h"
#include "service/calls/service_proxy.h"
#include "service/remote/remote_account.h"
#include "shell/account/account_common.h"

void CYaoQingDlg::FillPage(const std::wstring& invitationCode) {
    ServiceProxy proxy(pool_);
    std::wstring rules, link, recordText;
    Remote_GetYqRules(&proxy, rules);
    Remote_GetYqLink(&proxy, link);
    Remote_GetYqRecords(&proxy, recordText);
    rulesText = rules;
    // The link shown is the fetched base with the user's code appended, so an empty base leaves
    // just the code.
    linkText = link + invitationCode;
    codeText = invitationCode;
    FillRecordList(records, {{L"注册积分", 100}, {L"注册点数", 50}, {L"充值积分", 100}, {L"充值点数", 100}},
                   recordText, L"邀请%d");
}

void CYaoQingDlg::OnCopyLink(const std::function<void(const std::wstring&)>& toClipboard) {
    toClipboard(linkText);
    KvrMessageBox(L"复制邀请链接成功！");
}

void CYaoQingDlg::OnCopyCode(const std::function<void(const std::wstring&)>& toClipboard) {
    toClipboard(codeText);
    KvrMessageBox(L"复制邀请码成功！");
}

CRewardsNotifyDlg::CRewardsNotifyDlg(SoapPool& pool) : pool_(pool) {
    ServiceProxy proxy(pool_);
    Remote_GetRewardContent(&proxy, noticeText);
}

CRewardsNotifyDlg::ClaimOutcome CRewardsNotifyDlg::Claim() {
    ServiceProxy proxy(pool_);
    std::wstring info;
    Remote_GetMyRewardInfo(&proxy, info);
    // With no pending reward, the dialog ends without a prompt.
    if (info.empty()) return ClaimOutcome::EndDialog;
    const int answer = KvrMessageBox(info + L"\n请您认真阅读开奖信息后选择是否领取奖品！", L"",
                                     MB_YESNOCANCEL | MB_ICONINFORMATION);
    // Cancel keeps the dialog open; No, or any other answer, ends it without claiming.
    if (answer == IDCANCEL) return ClaimOutcome::Stay;
    if (answer != IDYES) return ClaimOutcome::EndDialog;
    // The reward's id is the text before the first tab; with no tab, an empty id is sent.
    const size_t tab = info.find(L'\t');
    const std::wstring id = tab == std::wstring::npos ? std::wstring() : info.substr(0, tab);
    const int r = Remote_ExchangeMyReward(&proxy, id);
    // Only an answer of 2 counts as claimed and shows no message; the dialog ends in every case.
    if (r == kCallOutcomeUnknown) {
        KvrMessageBox(kClaimUnknownText);
    } else if (r != 2) {
        KvrMessageBox(L"服务器故障，未完成兑奖！");
    }
    return ClaimOutcome::EndDialog;
}

void COtherExchangeDlg::FillList() {
    ServiceProxy proxy(pool_);
    std::wstring text;
    Remote_GetOtherExchange(&proxy, text);
    FillRecordList(records, {{L"类型", 100}, {L"积分", 100}, {L"点数", 100}, {L"交易日期", 120}}, text,
                   L"%d");
}

void CRuleDlg::FillRules() {
    ServiceProxy proxy(pool_);
    std::wstring text;
    if (Remote_GetRules(&proxy, text) == kCallSucceeded) rulesText = text;
}
