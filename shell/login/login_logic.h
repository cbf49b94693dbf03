// The login dialog's rules: remembered accounts, the login call, the two steps (login and preview
// pictures) that end the dialog with OK, and the prefetch's end messages. The window only shows
// this state and forwards clicks and messages.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window_messages.h"
#include "service/calls/service_globals.h"

// The logged-in user's password, empty until a login was accepted.
extern SharedText g_password;

class RememberedLogins;

// What the dialog needs from outside.
class LoginServices {
  public:
    virtual ~LoginServices() = default;
    // Remote_CheckLogin through a short-lived interactive session: 1 when the service answered,
    // with the account's id in `userId` (0: name or password refused).
    virtual int CheckLogin(const std::wstring& name, const std::wstring& password, int& userId) = 0;
    // A login was accepted: the account becomes the program's (g_userName, g_password) and the
    // table store runs its login steps.
    virtual void AfterLogin(const std::wstring& name, const std::wstring& password) = 0;
    // Starts, stops and waits for the prefetch thread.
    virtual void StartPrefetch() = 0;
    virtual void StopPrefetch() = 0;
    virtual void WaitForPrefetch() = 0;
    // Queues a message to the dialog itself.
    virtual void PostToSelf(unsigned id, WPARAM wParam) = 0;
    // Opens a page of the maker's web server.
    virtual void OpenPage(const std::wstring& path) = 0;
};

class LoginLogic {
  public:
    enum Result { kRunning = 0, kOk = 1, kCancel = 2, kClose = 8 };

    LoginLogic(RememberedLogins& logins, LoginServices& services);

    // Loads the remembered accounts, selects the first and starts the prefetch.
    void InitDialog();
    std::vector<std::wstring> ListedNames() const;
    void SelectUser(int index);
    // The user typed in the account field.
    void EditUser(const std::wstring& text);
    void ClickOk();

    void OnLoginStep();
    void OnPreparing(const std::wstring& text);
    void OnPrepareDone();
    void OnPrepareFail(WPARAM code);
    void OnPrepareCancel();
    // The caption's close button.
    void Close();
    void Escape();
    void ClickRegister() { services_.OpenPage(L"/register.aspx?src=kvrClient"); }
    void ClickForgotPassword() { services_.OpenPage(L"/forget.aspx?src=kvrClient"); }

    // Dialog data.
    std::wstring name;
    std::wstring password;
    bool remember = false;

    // What the window shows.
    bool okEnabled = true;
    bool statusShown = false;
    bool prefetchRunning = false;  // the dialog's own view of the prefetch
    bool timerRunning = false;
    bool closing = false;
    std::wstring statusText;
    std::wstring exitText;
    int frame = 1;
    int selectedSlot = 0;
    int steps = 0;
    // The status band lost its height (the window shrinks by it).
    bool statusRemoved = false;

    Result result = kRunning;
    // Called when the dialog must end, with its result.
    std::function<void(Result)> onEnd;
    // Called whenever what the window shows changed.
    std::function<void()> onChanged;

    void Tick();

  private:
    void End(Result r);
    void Changed();
    void StopTimer();

    RememberedLogins& logins_;
    LoginServices& services_;
    std::vector<int> listedSlots_;
};
