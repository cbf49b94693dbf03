/*
 * Carries the login dialog's state and rules without any widgets. InitDialog loads the remembered
 * accounts and starts the prefetch. ClickOk checks the account with the service, stores it and
 * posts one login step. The prefetch's messages move the status band, and End records the first
 * result and reports it through onEnd. Changed reports every visible change to the window.
 */
#include "shell/login/login_logic.h"

#include "platform/ui/prompt_provider.h"
#include "shell/login/remembered_logins.h"

SharedText g_password;

LoginLogic::LoginLogic(RememberedLogins& logins, LoginServices& services)
    : logins_(logins), services_(services) {}

void LoginLogic::InitDialog() {
    logins_.Load();
    listedSlots_.clear();
    // Only filled slots are listed, so a combo index maps to a slot through listedSlots_; for
    // example, names only in slots 0 and 2 give {0, 2}, and index 1 means slot 2.
    for (int n = 0; n < kRememberedSlots; ++n) {
        if (!logins_.names[n].empty()) listedSlots_.push_back(n);
    }
    SelectUser(0);
    statusShown = true;
    prefetchRunning = true;
    services_.StartPrefetch();
    timerRunning = true;
    Changed();
}

std::vector<std::wstring> LoginLogic::ListedNames() const {
    std::vector<std::wstring> out;
    for (int slot : listedSlots_) out.push_back(logins_.names[slot]);
    return out;
}

void LoginLogic::SelectUser(int index) {
    // With no remembered account, or an index outside the list, nothing changes.
    if (listedSlots_.empty() || index < 0 || index >= static_cast<int>(listedSlots_.size())) return;
    selectedSlot = index;
    const int slot = listedSlots_[index];
    name = logins_.names[slot];
    password = logins_.passwords[slot];
    remember = !password.empty();
    Changed();
}

void LoginLogic::EditUser(const std::wstring& text) {
    name = text;
    // A typed name no longer matches the remembered password, so both the password and the
    // remember box are cleared.
    password.clear();
    remember = false;
    Changed();
}

void LoginLogic::ClickOk() {
    if (name.empty() || password.empty()) {
        KvrMessageBox(L"用户名、密码不能为空！");
        return;
    }
    // The name becomes a settings key and a folder beside the program.
    if (!IsUsableUserName(name)) {
        KvrMessageBox(L"用户名不能含有“/”、“\\”或控制字符，也不能是“.”或“..”！");
        return;
    }
    // OK stays disabled during the blocking call, and after a successful login, so a second click
    // cannot start a second login.
    okEnabled = false;
    Changed();
    int userId = -1;
    const int r = services_.CheckLogin(name, password, userId);
    // Only a completed call counts; a negative code is a failure, never a login.
    if (r != 1) {
        okEnabled = true;
        Changed();
        KvrMessageBox(L"服务连接出错！");
        return;
    }
    // The service answered, but an id of zero or below means the name or password was refused.
    if (userId <= 0) {
        okEnabled = true;
        Changed();
        KvrMessageBox(L"用户名或密码错误！");
        return;
    }
    services_.AfterLogin(name, password);
    logins_.Promote(name, password, remember);
    if (!logins_.Save()) KvrMessageBox(kPasswordNotRememberedText, kProgramName);
    // This is one of the two steps OnLoginStep counts; the other is posted by the prefetch after
    // the preview pictures.
    services_.PostToSelf(ZTM_LOGIN_STEP, 0);
}

void LoginLogic::OnLoginStep() {
    ++steps;
    // Only the second step ends the dialog, in whichever order the two steps arrive.
    if (steps == 2) End(kOk);
}

void LoginLogic::OnPreparing(const std::wstring& text) {
    statusText = text;
    Changed();
}

void LoginLogic::StopTimer() {
    timerRunning = false;
}

void LoginLogic::OnPrepareDone() {
    StopTimer();
    okEnabled = true;
    prefetchRunning = false;
    Changed();
}

void LoginLogic::OnPrepareFail(WPARAM code) {
    StopTimer();
    prefetchRunning = false;
    statusShown = false;
    if (code == 0) KvrMessageBox(L"您的网络不给力，无法正确登录！");
    // Waits for the prefetch thread before the status band is removed and OK is enabled again.
    services_.WaitForPrefetch();
    okEnabled = true;
    statusText.clear();
    statusRemoved = true;
    Changed();
}

void LoginLogic::OnPrepareCancel() {
    services_.WaitForPrefetch();
    StopTimer();
    End(kCancel);
}

void LoginLogic::Close() {
    if (closing) return;
    // With no prefetch to stop, the dialog ends at once; otherwise it waits for the prefetch's
    // cancel message, and repeated calls while closing do nothing.
    if (!prefetchRunning) {
        End(kCancel);
        return;
    }
    prefetchRunning = false;
    closing = true;
    services_.StopPrefetch();
    exitText = L"正在退出，请稍候……";
    Changed();
}

void LoginLogic::Escape() {
    if (prefetchRunning || closing)
        Close();
    else
        End(kClose);
}

void LoginLogic::Tick() {
    if (!timerRunning) return;
    frame = frame == 5 ? 1 : frame + 1;
    Changed();
}

void LoginLogic::End(Result r) {
    // The first result wins; later End calls, such as a cancel after kOk, are ignored.
    if (result != kRunning) return;
    result = r;
    if (onEnd) onEnd(r);
}

void LoginLogic::Changed() {
    if (onChanged) onChanged();
}
