// The update check of one start (Updater) and the worker of an accepted update (UpdateWorker): the
// three version texts over one connection or from the local folder, the resource update, the offer,
// and the download, signature check and installation of the pack.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ui/msg_bridge.h"
#include "service/update/update_ui.h"

class KVRResLib;

inline constexpr wchar_t kUpdateErrorMarker[] = L"zt update error";
inline constexpr wchar_t kDownloadingText[] = L"发现新版本,下载中……";
inline constexpr wchar_t kExtractingText[] = L"正在提取文件……";
inline constexpr char kUpdatePathPrefix[] = "/update/kvr/";

struct UpdateSettings {
    std::string host = kDefaultUpdateHost;
    int port = kDefaultUpdatePort;
    std::filesystem::path localDir;
    std::wstring trustedKeys;
    std::filesystem::path programFolder;
    std::wstring programName;                  // the running executable's file name
    std::chrono::milliseconds timeout{10000};  // each receive
    // Each answer as a whole: a version text within textLimit; the pack and its signature each
    // within packLimit and at packMinRate bytes a second or more over every packRateWindow. The size
    // the server announces stretches neither.
    std::chrono::milliseconds textLimit{4000};
    std::chrono::milliseconds packLimit{std::chrono::minutes(15)};
    size_t packMinRate = 16 * 1024;
    std::chrono::milliseconds packRateWindow{30000};
    KVRResLib* resLib = nullptr;  // the program's library when null
};

// The settings of kUpdate*Value with their defaults, the program folder and the executable's name.
UpdateSettings ReadUpdateSettings();

// The version information for the dialog: lines up to the first empty one, each ended by CR LF (a
// line's own CR LF counts as one line end); a
// line of 1,024 characters or more ends the text after its first 1,023.
std::wstring NormalizeInfoLines(const std::wstring& text);

using UpdateProgress = std::function<void(int percent, const std::wstring& text)>;

class Updater {
  public:
    Updater(bool local, UpdateSettings settings);

    // -1 when the version texts could not be fetched, 0 when no newer program is offered, 1 when one
    // is; the resource update runs in both of the last two cases.
    int Check(std::wstring& description);
    bool FetchVersionTexts();
    // The rest of Check once FetchVersionTexts has run with the result `fetched`.
    int Decide(bool fetched, std::wstring& description);
    // Ends a fetch of the version texts that runs on another thread early, as failed.
    void StopFetch() { stop_ = true; }
    // Ends a running update's download early, as failed, before anything is installed.
    void StopUpdate() { cancel_ = true; }
    void ParseVersionTexts();
    int DecideSoftware();
    void UpdateResources();

    bool Mandatory() const { return mandatory_; }
    UpdateOffer Offer(const std::wstring& description) const;

    // The worker's whole run on an accepted offer: kUpdateResultInstalled or kUpdateResultReplacing,
    // else kUpdateResultMandatoryEnd or kUpdateResultSkipped as the offer was mandatory or not.
    int RunUpdate(const UpdateProgress& progress);

    const std::wstring& LatestVersionText() const { return latest_; }
    const std::wstring& LatestResVersionText() const { return latestRes_; }
    const std::wstring& VersionInfoText() const { return info_; }
    const std::wstring& SoftwareVer() const { return softwareVer_; }
    const std::wstring& UpdatePack() const { return updatePack_; }
    const std::string& LastError() const { return error_; }

  private:
    bool FetchPack(std::string& pack, std::string& signature, const UpdateProgress& progress);
    bool ReadLocalPack(std::string& pack, std::string& signature, const UpdateProgress& progress);
    int Fail(std::string message);

    bool local_;
    UpdateSettings settings_;
    std::wstring latest_;
    std::wstring latestRes_;
    std::wstring info_;
    std::wstring softwareVer_;
    std::wstring updatePack_;
    std::wstring resVersion_;
    std::wstring resDiscription_;
    std::wstring installed_;
    bool mandatory_ = false;
    std::string error_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cancel_{false};
};

// Fetches the version texts on its own thread for the check window, so that a slow update server
// never holds the start without a window the user can end.
class VersionFetchWorker : public UpdateCheckJob {
  public:
    explicit VersionFetchWorker(Updater& updater) : updater_(updater) {}
    ~VersionFetchWorker() override;

    void Start(const MsgTarget& window) override;
    void Stop() override { updater_.StopFetch(); }
    void Wait() override;
    // FetchVersionTexts's result; false while running or when stopped.
    bool Fetched() const { return fetched_.load(); }

  private:
    Updater& updater_;
    ServedThread thread_;
    std::atomic<bool> fetched_{false};
};

// Runs Updater::RunUpdate on its own thread for the update window.
class UpdateWorker : public UpdateJob {
  public:
    explicit UpdateWorker(Updater& updater) : updater_(updater) {}
    ~UpdateWorker() override;

    void Start(const MsgTarget& window) override;
    void Stop() override { updater_.StopUpdate(); }
    void Wait() override;
    // The posted result; 0 while running.
    int Result() const { return result_.load(); }

  private:
    Updater& updater_;
    ServedThread thread_;
    std::atomic<int> result_{0};
};

// The check with the given hooks: offer, window and worker; the result codes of CheckForUpdate.
int RunUpdateCheck(Updater& updater, const UpdateUiHooks& hooks);
