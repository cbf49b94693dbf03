// The last five accounts that logged in on this machine, most recent first. Names stay in the
// program's profile (scrambled, sections "USER#1".."USER#5"); a remembered password goes to the
// keyring only.
#pragma once

#include <array>
#include <string>

class PasswordKeyring;

inline constexpr int kRememberedSlots = 5;
// The application profile's key: "Software\qorv\" followed by the application name.
extern const std::wstring kProfileKeyPath;

// Two capital letters per character, from the low byte of each character.
std::wstring ScrambleText(const std::wstring& clear, unsigned short startKey);
std::wstring UnscrambleText(const std::wstring& scrambled, unsigned short startKey);
inline constexpr unsigned short kScrambleStartKey = 0x5A3C;

// A name that may become a settings key and a folder name: not empty, no separators, no control
// characters, not "." or "..".
bool IsUsableUserName(const std::wstring& name);

inline constexpr wchar_t kPasswordNotRememberedText[] = L"系统密钥环不可用，无法记住密码（用户名已记住）。";

class RememberedLogins {
  public:
    explicit RememberedLogins(PasswordKeyring* keyring) : keyring_(keyring) {}

    void Load();
    // Puts the account into slot 0; its password is kept only when remember is set.
    void Promote(const std::wstring& name, const std::wstring& password, bool remember);
    // False when slot 0's password was to be remembered and no keyring took it (the names are
    // saved all the same).
    bool Save();

    std::array<std::wstring, kRememberedSlots> names;
    std::array<std::wstring, kRememberedSlots> passwords;

  private:
    PasswordKeyring* keyring_;
    bool forgetPassword_ = false;  // slot 0's password is to be removed from the keyring
};
