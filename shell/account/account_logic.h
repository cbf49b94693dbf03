// The account dialog ("用户管理") of the logged-in user: eight pages on tabs, each filled when its
// tab is chosen, OK acting on the page shown. Its service calls run synchronously on short-lived
// interactive proxies, so a network failure shows the shared retry prompt.
#pragma once

#include <string>

#include "shell/account/notice_pages.h"
#include "shell/account/password_pages.h"
#include "shell/account/point_pages.h"

class SoapPool;

class CManageAccDlg {
  public:
    enum Tab {
        kTabPassword,
        kTabContact,
        kTabPoints,
        kTabJifen,
        kTabInvitation,
        kTabReward,
        kTabOther,
        kTabRules,
        kTabCount
    };
    static const wchar_t* const kTabLabels[kTabCount];

    enum class Outcome { Stay, Ok, Cancel };

    // Fetches the exchange options, the reward notice and the user information, in this order.
    explicit CManageAccDlg(SoapPool& pool);

    // Fills the point page and selects it; Cancel when the program is quitting.
    Outcome InitDialog();
    // Fills the chosen page; a tab outside the eight changes nothing.
    Outcome SelectTab(int tab);
    Outcome ClickOk();
    // After a page's own button.
    Outcome AfterPageAction(PageOutcome outcome) const;

    int currentTab = kTabPoints;
    std::wstring title;

    // The pages, in tab order.
    CChangePwDlg changePw;
    CManageUserInfoDlg userInfo;
    CManagePointDlg point;
    CManageJiFenDlg jifen;
    CYaoQingDlg yaoQing;
    CRewardsNotifyDlg rewards;
    COtherExchangeDlg other;
    CRuleDlg rules;

    // The user information as fetched at construction; the service no longer sends the password,
    // so its field is kept only to read the answer.
    std::wstring realName, email, address, postcode, telephone, passwordField, invitationCode;

  private:
    Outcome QuittingCheck(Outcome otherwise) const;
};
