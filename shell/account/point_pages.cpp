/*
 * Runs the point card and reward point pages. Each FillPage reads the balance and a history into a
 * RecordList. OnRecharge and OnExchange each send one change, report it, and refill the page when
 * it may have taken effect. Once the quitting flag is set they return CloseDialog, so the dialog
 * ends through AfterPageAction. The exchange options are parsed once from a "points:cost;" text
 * and shown as labels whose selection sets the cost.
 */
#include "shell/account/point_pages.h"

#include "platform/text/string_helpers.h"
#include "platform/text/text_codec.h"
#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/remote/remote_account.h"

namespace {

// A decimal number of at most nine digits (no sign); the empty text is 0.
bool ParseCount(std::wstring_view text, int& value) {
    // Nine digits at most keeps the value below 1,000,000,000, well inside int, so the loop cannot
    // overflow.
    if (text.size() > 9) return false;
    value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
    }
    return true;
}

}  // namespace

void CManagePointDlg::FillPage() {
    ServiceProxy proxy(pool_);
    Remote_GetCurPoint(&proxy, balance);
    std::wstring text;
    Remote_GetChargePointHistory(&proxy, text);
    FillRecordList(history,
                   {{L"充值码", 100}, {L"金额", 50}, {L"积分", 100}, {L"点数", 100}, {L"充值时间", 120}},
                   text, L"%d");
}

PageOutcome CManagePointDlg::OnRecharge() {
    rechargeCode = TrimSpace(rechargeCode);
    // The length is counted after trimming, so surrounding spaces do not count against the 16
    // units.
    if (kvr::Utf16Length(rechargeCode) != static_cast<size_t>(kRechargeCodeLength)) {
        KvrMessageBox(L"请输入有效的充值码！");
        return PageOutcome::Stay;
    }
    int r = 0;
    {
        ServiceProxy proxy(pool_);
        r = Remote_ChangePoint(&proxy, rechargeCode);
    }
    if (g_appQuitting) return PageOutcome::CloseDialog;
    switch (r) {
        case 1:
            KvrMessageBox(L"充值成功!");
            FillPage();
            break;
        case -1:
            KvrMessageBox(L"充值失败，您的充值码无效！");
            break;
        case -2:
            KvrMessageBox(L"充值失败，您的充值码已被充值！");
            break;
        // A lost answer may hide a completed recharge, so the page is refilled to show the
        // service's balance.
        case kCallOutcomeUnknown:
            KvrMessageBox(kRechargeUnknownText);
            FillPage();
            break;
        default:
            KvrMessageBox(L"抱歉，充值失败，请重试！");
            break;
    }
    return PageOutcome::Stay;
}

std::vector<JifenOption> ParseJifenScales(const std::wstring& text) {
    std::vector<JifenOption> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L';', at);
        if (end == std::wstring::npos) end = text.size();
        // For "10:5;20;" the pairs are "10:5" and "20", giving {10, 5} and {20, 0}; the final ";"
        // moves at past the end and ends the loop.
        const std::wstring_view pair = std::wstring_view(text).substr(at, end - at);
        at = end + 1;
        const size_t colon = pair.find(L':');
        JifenOption option;
        const bool ok = ParseCount(pair.substr(0, colon), option.points) &&
                        (colon == std::wstring_view::npos || ParseCount(pair.substr(colon + 1), option.cost));
        if (ok) out.push_back(option);
    }
    return out;
}

CManageJiFenDlg::CManageJiFenDlg(SoapPool& pool) : pool_(pool) {
    ServiceProxy proxy(pool_);
    std::wstring text;
    Remote_GetJifenPointScales(&proxy, text);
    options = ParseJifenScales(text);
}

void CManageJiFenDlg::FillPage() {
    optionTexts.clear();
    for (const JifenOption& option : options) optionTexts.push_back(FormatNumber(L"%d点", option.points));
    // Selects the first option, or none when there are no options, which also sets the cost text.
    OnSelectOption(0);
    ServiceProxy proxy(pool_);
    Remote_GetCurJifen(&proxy, balance);
    std::wstring text;
    Remote_GetJifen2PointHistory(&proxy, text);
    FillRecordList(history, {{L"积分", 102}, {L"点数", 102}, {L"兑换时间", 120}}, text, L"%d");
}

void CManageJiFenDlg::OnSelectOption(int index) {
    const bool valid = index >= 0 && static_cast<size_t>(index) < options.size();
    selected = valid ? index : -1;
    costText = valid ? IntToWString(options[index].cost) : std::wstring();
}

PageOutcome CManageJiFenDlg::OnExchange() {
    if (selected < 0) {
        KvrMessageBox(L"请选择兑换类型！");
        return PageOutcome::Stay;
    }
    const JifenOption option = options[selected];
    // The balance compared here is the one read by the last FillPage.
    if (option.cost > balance) {
        KvrMessageBox(L"您的积分不足，无法完成此次兑换！");
        return PageOutcome::Stay;
    }
    if (KvrMessageBox(FormatNumber(L"此次兑换将会扣除%d积分，是否继续？", option.cost), L"", MB_YESNO) !=
        IDYES)
        return PageOutcome::Stay;
    int r = 0;
    {
        ServiceProxy proxy(pool_);
        r = Remote_Jifen2Point(&proxy, option.cost, option.points);
    }
    if (g_appQuitting) return PageOutcome::CloseDialog;
    // An unknown outcome still refills the page, as a success does; a plain failure leaves the
    // page as it was.
    if (r == kCallOutcomeUnknown) {
        KvrMessageBox(kExchangeUnknownText);
    } else if (r <= 0) {
        KvrMessageBox(L"抱歉，兑换失败，请重试！");
        return PageOutcome::Stay;
    }
    FillPage();
    return PageOutcome::Stay;
}
