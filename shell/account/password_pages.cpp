/*
 * Checks and sends the password change and the contact save that the dialog's OK triggers on their
 * tabs. Each reports its result to the user and returns a code that ClickOk turns into closing or
 * staying.
 */
#include "shell/account/password_pages.h"

#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/remote/remote_account.h"
#include "shell/account/account_common.h"

// Only the upper bound and the characters are checked here; the six-character minimum lies with
// ChangePassword, so "abc12" passes this test but is refused there.
bool IsValidNewPassword(const std::wstring& text) {
    if (text.size() > 20) return false;
    for (const wchar_t c : text) {
        const bool alnum = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
        if (!alnum) return false;
    }
    return true;
}

int CChangePwDlg::ChangePassword() {
    // Only the old password is trimmed; the new one and its confirmation are checked and compared
    // as typed.
    oldPassword = TrimSpace(oldPassword);
    if (newPassword.size() < 6 || !IsValidNewPassword(newPassword)) {
        KvrMessageBox(L"新密码必须由 6～20 个字母或数字组成！");
        return 0;
    }
    if (newPassword != confirmation) {
        KvrMessageBox(L"新密码与确认新密码必须一致！");
        return 0;
    }
    ServiceProxy proxy(pool_);
    const int r = Remote_UpdatePw(&proxy, oldPassword, newPassword);
    if (r > 0) {
        KvrMessageBox(L"修改密码成功！软件将退出，请重新登录！");
        // Setting the flag makes the dialog's next quitting check answer Cancel.
        g_appQuitting = true;
        return r;
    }
    switch (r) {
        // The program is already quitting, so no message is shown.
        case kCallQuitting:
            return r;
        case kPasswordOldWrong:
            KvrMessageBox(L"您输入的旧密码有误！");
            break;
        case kCallOutcomeUnknown:
            KvrMessageBox(kPasswordUnknownText);
            break;
        default:
            KvrMessageBox(L"修改密码失败！");
            break;
    }
    return 0;
}

void CManageUserInfoDlg::FillPage(const std::wstring& realNameText, const std::wstring& emailText,
                                  const std::wstring& addressText, const std::wstring& postcodeText,
                                  const std::wstring& telephoneText) {
    realName = realNameText;
    email = emailText;
    address = addressText;
    postcode = postcodeText;
    telephone = telephoneText;
}

int CManageUserInfoDlg::SaveUserInfo() {
    ServiceProxy proxy(pool_);
    const int r = Remote_SaveUserInfo(&proxy, realName, email, address, postcode, telephone);
    if (r > 0) {
        KvrMessageBox(L"保存用户信息成功！");
        return r;
    }
    if (r == kCallQuitting) return r;
    KvrMessageBox(L"修改用户信息失败！");
    return 0;
}
