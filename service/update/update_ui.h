// What the update check needs of the program's windows and of the self-replacing copy: the check
// window that shows the fetch of the version texts, the update dialog that offers a new version,
// the update window that runs the worker and shows its progress, and the start of the copy that
// swaps the program file after this process has ended. The shell installs the hooks at start-up
// (InstallUpdateUi); without them the check fetches without a window, declines every offer and
// runs nothing, so headless callers never block.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/ui/msg_bridge.h"

// Result codes of CheckForUpdate and of the update window. (Named kUpdateResult*: the resource
// library has its own kUpdateNone.)
inline constexpr int kUpdateResultNone = 0;          // no newer program offered
inline constexpr int kUpdateResultInstalled = 1;     // installed, no new program file
inline constexpr int kUpdateResultReplacing = 2;     // installed; the copy puts the new program in place
inline constexpr int kUpdateResultMandatoryEnd = 3;  // a mandatory update was declined or failed
inline constexpr int kUpdateResultSkipped =
    4;  // the check failed, or an optional update was declined or failed

// Settings (registry values under g_regKeyPath) and their defaults. The public key is the update
// server's Ed25519 key as 64 hex digits; several keys may be given, separated by blanks or commas.
// Packs are installed only with a signature by one of them; an empty setting trusts nothing.
inline constexpr wchar_t kUpdateHostValue[] = L"updateHost";
inline constexpr wchar_t kUpdatePortValue[] = L"updatePort";
inline constexpr wchar_t kUpdateLocalDirValue[] = L"updateLocalDir";
inline constexpr wchar_t kUpdatePublicKeyValue[] = L"updatePublicKey";
inline constexpr char kDefaultUpdateHost[] = "127.0.0.1";
inline constexpr int kDefaultUpdatePort = 18081;
// The local folder defaults to $XDG_DATA_HOME/kelvaron/update/ ($HOME/.local/share when unset).

// What the update dialog shows.
struct UpdateOffer {
    std::wstring installedVersion;  // "1 0 3"; empty when none is recorded
    std::wstring offeredVersion;    // "1 0 4"
    bool mandatory = false;
    std::wstring description;  // the version information, CR LF line ends
};

// The accepted update's worker as the update window sees it. Start runs on the GUI thread once the
// window takes messages; from then on the worker sends ZTM_UPDATE_PROGRESS (wParam the percent
// 0..100; lParam a `const wchar_t*` status text valid only during the call, or 0 for "text
// unchanged") and posts ZTM_UPDATE_RESULT once (wParam kUpdateResultInstalled..kUpdateResultSkipped, lParam
// 0). Stop asks it to end early (the user closed the window); it still posts its result. The
// window calls Wait before it goes away; Wait serves GUI requests while it waits.
class UpdateJob {
  public:
    virtual ~UpdateJob() = default;
    virtual void Start(const MsgTarget& window) = 0;
    virtual void Stop() = 0;
    virtual void Wait() = 0;
};

// The fetch of the version texts as the check window sees it. Start runs on the GUI thread once the
// window takes messages; the job posts ZTM_UPDATE_RESULT once when it has ended (wParam 1 when the
// texts were fetched, else 0). Stop asks it to end at once (the user skipped the check), Wait joins
// it and serves GUI requests meanwhile.
class UpdateCheckJob : public UpdateJob {};

// What the running program hands the self-replacing copy. Every path lies inside programFolder.
struct SelfReplaceRequest {
    std::filesystem::path programFolder;   // the folder the program keeps its files in
    std::filesystem::path runningProgram;  // the running executable, programFolder / its file name
    std::filesystem::path newProgram;      // the unpacked program file: programFolder / "~temp" / name
    int pid = 0;                           // the running process, for the copy's pidfd
};

struct UpdateUiHooks {
    // The check window, modal: starts the job and shows that the check runs, with a way to skip
    // it, until the job's result arrives; false when the user skipped.
    std::function<bool(UpdateCheckJob& job)> runCheckWindow;
    // The update dialog: true when the user pressed "开始升级".
    std::function<bool(const UpdateOffer& offer)> askUpdate;
    // The update window, modal: starts the job, shows its progress and returns the result it posted;
    // closing it stops the job.
    std::function<int(UpdateJob& job)> runUpdateWindow;
    // Starts the self-replacing copy; false when it could not be started (the update is then undone
    // and fails). Called on the worker thread after every other file is in place.
    std::function<bool(const SelfReplaceRequest& request)> startSelfReplace;
};

// Installs the hooks for every later check; returns the ones installed before.
UpdateUiHooks InstallUpdateUi(UpdateUiHooks hooks);
const UpdateUiHooks& CurrentUpdateUi();

// CheckForUpdate(local) -> kUpdateResultNone..kUpdateResultSkipped, on the GUI thread before any login.
int CheckForUpdate(bool local);
