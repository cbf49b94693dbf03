/*
 * Turns the command line into StartArgs and runs the start-up steps against a StartupHost in a
 * fixed order, stopping at the first step that fails or ends the run.
 */
#include "shell/app/startup.h"

#include "platform/text/text_codec.h"

StartArgs ParseStartArgs(std::vector<std::wstring> args) {
    StartArgs out;
    out.args = std::move(args);
    const auto& a = out.args;
    // Only an exact "cpy" as argument 1 selects copy mode, e.g. {"prog", "cpy"}.
    out.copyMode = a.size() >= 2 && a[1] == L"cpy";
    out.localUpdate = a.size() >= 3 && a[2] == L"-Local";
    // In copy mode argument 3 is the replaced program's path, not an endpoint.
    if (!out.copyMode && a.size() >= 4 && a[3].size() > 1)
        out.endpointOverride = kvr::WideToUtf8(a[3].substr(1));
    return out;
}

StartResult RunStartup(const StartArgs& args, StartupHost& host) {
    // Neither result runs the loop; they differ only in exit code, 1 against 0.
    constexpr StartResult kFail{false, 1};
    constexpr StartResult kQuietEnd{false, 0};
    // Copy mode skips every later step, the single-instance lock included.
    if (args.copyMode) {
        host.RunCopyMode(args);
        return kQuietEnd;
    }
    std::wstring unwritable;
    if (!host.CheckFolders(unwritable)) {
        host.MessageBox(unwritable);
        return kFail;
    }
    if (!host.AcquireSingleInstance()) {
        host.MessageBox(kAlreadyRunningText);
        return kFail;
    }
    // Runs only once this instance holds the lock.
    host.DeleteTempExe();
    host.InitRegistryDefaults();
    // Per the host's codes, 0, 1 and 4 go on, 2 ends quietly, and 3 or any other value fails.
    switch (host.CheckForUpdate(args.localUpdate)) {
        case 0:
        case 1:
        case 4:
            break;
        case 2:
            return kQuietEnd;
        default:
            return kFail;
    }
    if (!host.OpenStartupSession()) return kFail;
    std::vector<std::wstring> tip;
    if (host.GetTip(tip) != 1) return kFail;
    // A list of at least 7 entries with a non-empty first one is shown; exactly one empty entry
    // means blocked; any other shape goes on silently.
    if (tip.size() >= 7 && !tip[0].empty()) {
        host.ShowTip(tip);
    } else if (tip.size() == 1 && tip[0].empty()) {
        host.MessageBox(kNetworkBlockedText);
        return kFail;
    }
    host.SaveOperation(L"打开软件");
    // A login not ending in 1 exits with code 0, not 1.
    if (host.RunLogin() != 1) return kQuietEnd;
    host.SaveOperation(L"登陆成功");
    host.AfterLogin();
    if (!host.CreateMainWindow()) return kFail;
    return {true, 0};
}
