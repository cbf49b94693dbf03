// The password page ("修改密码") and the contact page ("联系方式") of the account dialog. Both act
// when the dialog's OK is pressed on their tab; the service judges the old password.
#pragma once

#include <string>

class SoapPool;

// At most 20 characters, each an ASCII letter or digit (the empty text passes).
bool IsValidNewPassword(const std::wstring& text);

class CChangePwDlg {
  public:
    explicit CChangePwDlg(SoapPool& pool) : pool_(pool) {}

    // Sends the change when the new password is acceptable and confirmed. Positive: changed, the
    // program quits so the user logs in again; kCallQuitting: not attempted because the program
    // quits; 0: nothing changed (wrong old password, refused, failed, or not confirmed).
    int ChangePassword();

    // The three edits, as typed.
    std::wstring oldPassword, newPassword, confirmation;

  private:
    SoapPool& pool_;
};

class CManageUserInfoDlg {
  public:
    explicit CManageUserInfoDlg(SoapPool& pool) : pool_(pool) {}

    void FillPage(const std::wstring& realName, const std::wstring& email, const std::wstring& address,
                  const std::wstring& postcode, const std::wstring& telephone);
    // Positive: saved; kCallQuitting: not attempted because the program quits; 0: not saved.
    int SaveUserInfo();

    std::wstring realName, email, address, postcode, telephone;

  private:
    SoapPool& pool_;
};

// The service's answer to a password change whose old password it refused.
inline constexpr int kPasswordOldWrong = -1;
