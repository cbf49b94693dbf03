/*
 * Keeps the account dialog's state apart from any widgets: the view calls InitDialog once, then
 * SelectTab on each tab change, ClickOk on OK and AfterPageAction after a page's own button, and
 * it acts on the Outcome each returns. Pages fetch their data through the shared pool when their
 * tab is chosen. The global quitting flag, which a successful password change sets, turns Stay
 * into Cancel.
 */
#include "shell/account/account_logic.h"

#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/remote/remote_account.h"

const wchar_t* const CManageAccDlg::kTabLabels[kTabCount] = {
    L"修改密码", L"联系方式", L"我的点卡", L"我的积分", L"我的推广", L"奖励通知", L"其它明细", L"规则说明"};

// Members are built in declaration order, so the options fetch in CManageJiFenDlg and the notice
// fetch in CRewardsNotifyDlg run before the user information below.
CManageAccDlg::CManageAccDlg(SoapPool& pool)
    : changePw(pool),
      userInfo(pool),
      point(pool),
      jifen(pool),
      yaoQing(pool),
      rewards(pool),
      other(pool),
      rules(pool) {
    ServiceProxy proxy(pool);
    Remote_GetUserInfo(&proxy, realName, email, address, postcode, telephone, passwordField, invitationCode);
    // The page shows what was fetched here, also after a save.
    userInfo.FillPage(realName, email, address, postcode, telephone);
}

CManageAccDlg::Outcome CManageAccDlg::QuittingCheck(Outcome otherwise) const {
    return g_appQuitting ? Outcome::Cancel : otherwise;
}

CManageAccDlg::Outcome CManageAccDlg::InitDialog() {
    point.FillPage();
    currentTab = kTabPoints;
    title = L"用户管理-" + g_userName.Get();
    return QuittingCheck(Outcome::Stay);
}

CManageAccDlg::Outcome CManageAccDlg::SelectTab(int tab) {
    switch (tab) {
        // These two pages fetch nothing on selection; the reward notice was read at construction.
        case kTabPassword:
        case kTabReward:
            break;
        case kTabContact:
            userInfo.FillPage(realName, email, address, postcode, telephone);
            break;
        case kTabPoints:
            point.FillPage();
            break;
        case kTabJifen:
            jifen.FillPage();
            break;
        case kTabInvitation:
            yaoQing.FillPage(invitationCode);
            break;
        case kTabOther:
            other.FillList();
            break;
        case kTabRules:
            rules.FillRules();
            break;
        // An unknown tab leaves currentTab as it was.
        default:
            return QuittingCheck(Outcome::Stay);
    }
    currentTab = tab;
    return QuittingCheck(Outcome::Stay);
}

CManageAccDlg::Outcome CManageAccDlg::ClickOk() {
    switch (currentTab) {
        case kTabPassword:
            return changePw.ChangePassword() != 0 ? Outcome::Ok : Outcome::Stay;
        case kTabContact:
            return userInfo.SaveUserInfo() != 0 ? Outcome::Ok : Outcome::Stay;
        case kTabReward:
            return rewards.Claim() == CRewardsNotifyDlg::ClaimOutcome::Stay ? Outcome::Stay : Outcome::Ok;
        // Pages without an OK action close the dialog at once; on the reward tab, only Cancel in
        // the claim prompt keeps it open.
        default:
            return Outcome::Ok;
    }
}

CManageAccDlg::Outcome CManageAccDlg::AfterPageAction(PageOutcome outcome) const {
    return outcome == PageOutcome::CloseDialog ? Outcome::Cancel : Outcome::Stay;
}
