// The start-up sequence of the program, step by step, over the collaborators it calls: copy mode,
// single instance, update check, start tip, usage log, login and the main window. The real
// collaborators live in ProgramHost; tests inject their own.
#pragma once

#include <string>
#include <vector>

struct StartArgs {
    std::vector<std::wstring> args;  // argument 0 is the program path
    bool copyMode = false;           // argument 1 is "cpy"
    bool localUpdate = false;        // argument 2 is "-Local"
    std::string endpointOverride;    // argument 3 without its first character
};

StartArgs ParseStartArgs(std::vector<std::wstring> args);

class StartupHost {
  public:
    virtual ~StartupHost() = default;
    // Copy mode of the self-update; returns when the copy's work is done.
    virtual void RunCopyMode(const StartArgs& args) = 0;
    // False and the message for the user when the settings folder or the program folder cannot
    // be written: nothing the program keeps would last.
    virtual bool CheckFolders(std::wstring& message) = 0;
    // False when another instance holds the lock.
    virtual bool AcquireSingleInstance() = 0;
    virtual void DeleteTempExe() = 0;
    virtual void InitRegistryDefaults() = 0;
    // 0 none, 1 installed, 2 being replaced, 3 mandatory declined or failed, 4 check failed.
    virtual int CheckForUpdate(bool local) = 0;
    // Builds the start-up session; false when it has no proxy.
    virtual bool OpenStartupSession() = 0;
    virtual int GetTip(std::vector<std::wstring>& list) = 0;
    virtual void ShowTip(const std::vector<std::wstring>& list) = 0;
    virtual void SaveOperation(const std::wstring& operation) = 0;
    virtual void MessageBox(const std::wstring& text) = 0;
    // The login dialog's result (1 OK).
    virtual int RunLogin() = 0;
    virtual void AfterLogin() = 0;  // shipped resources and the TMP folder
    virtual bool CreateMainWindow() = 0;
};

struct StartResult {
    bool runLoop = false;  // a main window is up
    int exitCode = 0;      // when no loop runs
};

inline constexpr wchar_t kAlreadyRunningText[] = L"程序已打开，不能再次装载。";
inline constexpr wchar_t kNetworkBlockedText[] = L"网络传输失败。请确认是否受代理服务器访问限制！";

StartResult RunStartup(const StartArgs& args, StartupHost& host);
