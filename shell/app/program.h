// The program's real collaborators: its globals, built explicitly in order and torn down in
// reverse, and the start-up host that shows the real windows against the real service.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/prompt_provider.h"
#include "shell/app/startup.h"
#include "shell/login/login_logic.h"
#include "shell/login/login_prefetch.h"

class CBookMsgHandler;
class CLoginDlg;
class CMainFrame;
class CMorvaneView;
class PasswordKeyring;
class RememberedLogins;
class ServiceSession;
class SingleInstanceLock;

// The program's globals in the order later ones rely on: the endpoint override before any
// session, the pool before anything that takes a context, the run log and the resource library
// before the sessions that write to them. The destructor marks the program as quitting.
class ProgramGlobals {
  public:
    explicit ProgramGlobals(const StartArgs& args);
    ~ProgramGlobals();
    ProgramGlobals(const ProgramGlobals&) = delete;
    ProgramGlobals& operator=(const ProgramGlobals&) = delete;

  private:
    std::unique_ptr<CBookMsgHandler> printState_;
};

// The print state (g_printState) with the tracing page's settings read from g_viewSettings, and
// the glyph face of the service's coordinate keys; for the program and for tests of the view.
std::unique_ptr<CBookMsgHandler> MakePrintState();

// The prefetch against the service through the local-first getters.
class SessionPrefetchSource : public PrefetchSource {
  public:
    int HomeInfo(const std::atomic<bool>& running) override;
    int HomeImage() override;
    int PreviewImage(const std::wstring& name) override;
    int NextOptions(const std::wstring& path, std::wstring& folders) override;
    int Resources(const std::wstring& path) override;
};

class ProgramHost : public StartupHost, public LoginServices {
  public:
    ProgramHost();
    // Closes the windows, then stops and joins the prefetch thread (bounded).
    ~ProgramHost() override;

    void RunCopyMode(const StartArgs& args) override;
    bool CheckFolders(std::wstring& message) override;
    bool AcquireSingleInstance() override;
    void DeleteTempExe() override;
    void InitRegistryDefaults() override;
    int CheckForUpdate(bool local) override;
    bool OpenStartupSession() override;
    int GetTip(std::vector<std::wstring>& list) override;
    void ShowTip(const std::vector<std::wstring>& list) override;
    void SaveOperation(const std::wstring& operation) override;
    void MessageBox(const std::wstring& text) override;
    int RunLogin() override;
    void AfterLogin() override;
    bool CreateMainWindow() override;

    int CheckLogin(const std::wstring& name, const std::wstring& password, int& userId) override;
    void AfterLogin(const std::wstring& name, const std::wstring& password) override;
    void StartPrefetch() override;
    void StopPrefetch() override;
    void WaitForPrefetch() override;
    void PostToSelf(unsigned id, WPARAM wParam) override;
    void OpenPage(const std::wstring& path) override;

    // Ends the start-up session (its context goes back) once start-up is over.
    void EndStartupSession();
    // Lets a new start in once the last window has closed: what this process still waits for at
    // its end (a call of a closed preview, up to its bound) must not refuse it. Writes the resource
    // library's indexes first, so that the new start reads what this run kept, and closes the
    // library: the folder and the settings are the new start's from then on.
    void ReleaseSingleInstance();

  private:
    // Waits (bounded, serving GUI requests) for the usage entry still on its way.
    void FinishUsageEntry();

    std::vector<std::unique_ptr<SingleInstanceLock>> instances_;
    std::thread usageThread_;
    std::atomic<bool> usageDone_{true};
    std::unique_ptr<ServiceSession> session_;
    std::unique_ptr<PasswordKeyring> keyring_;
    std::unique_ptr<RememberedLogins> logins_;
    std::unique_ptr<LoginPrefetch> prefetch_;
    CLoginDlg* dialog_ = nullptr;
    std::unique_ptr<CMainFrame> frame_;
};

inline constexpr const wchar_t* kAppName = kProgramName;
