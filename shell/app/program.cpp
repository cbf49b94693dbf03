/*
 * Builds the program's shared state in a fixed order and implements the start-up host and login
 * services that RunStartup drives against the real service and windows. The host checks folders,
 * takes the single-instance locks, opens a start-up session for tips, runs the login dialog and
 * then shows the main window. dialog_ points at the login dialog only while RunLogin runs, and the
 * prefetch and PostToSelf reach it only during that time. Background work, meaning the usage entry
 * and the prefetch, is joined with a bound in the destructor, and the process ends if a worker
 * does not stop.
 */
#include "shell/app/program.h"

#include <filesystem>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QUrl>

#include "platform/files/app_dir.h"
#include "platform/log/zt_log.h"
#include "platform/os/single_instance.h"
#include "platform/os/stuck_thread.h"
#include "platform/settings/registry.h"
#include "platform/text/diagnostics.h"
#include "platform/text/text_codec.h"
#include "platform/ui/msg_bridge.h"
#include "platform/ui/prompt_provider.h"
#include "platform/ui/qt_translations.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/remote/remote_account.h"
#include "service/remote/remote_content.h"
#include "service/remote/remote_tables.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_card_maker.h"
#include "service/session/service_session.h"
#include "service/session/shipped_resources.h"
#include "service/session/shipped_web_pages.h"
#include "service/update/update_ui.h"
#include "sheets/command_helpers.h"
#include "sheets/print_state.h"
#include "sheets/tip_dialog.h"
#include "sheets/view_settings.h"
#include "shell/app/app_title.h"
#include "shell/app/self_replace.h"
#include "shell/frame/main_frame.h"
#include "shell/login/login_dialog.h"
#include "shell/login/password_keyring.h"
#include "shell/login/remembered_logins.h"
#include "shell/tables/zdy_store.h"
#include "shell/view/morvane_view.h"

namespace {

// How long the GUI thread waits for a worker of the start-up (prefetch, usage entry) to end.
constexpr std::chrono::seconds kWorkerBound{30};

// The prefetch's messages to the login dialog; skipped once the dialog has gone.
class DialogSink : public PrefetchSink {
  public:
    explicit DialogSink(MsgTarget target) : target_(std::move(target)) {}
    void Preparing(const std::wstring& text) override {
        // The LPARAM carries the address of the caller's text, so it is only good while this call
        // lasts; Post carries no pointer, only the id and wParam.
        SendMsg(target_, ZTM_PREPARING, 0, reinterpret_cast<LPARAM>(&text));
    }
    void Post(unsigned id, WPARAM wParam) override { PostMsg(target_, id, wParam, 0); }

  private:
    MsgTarget target_;
};

// Falls back to the working directory when GetAppDir fails, so the lock folders and the temporary
// copy still get a path.
std::filesystem::path AppFolder() {
    std::wstring dir;
    if (!GetAppDir(dir)) return std::filesystem::current_path();
    return WidePath(dir);
}

}  // namespace

ProgramGlobals::ProgramGlobals(const StartArgs& args) {
    // Every session of the run, the whole-run ones included, takes the override.
    g_endpointOverride = args.endpointOverride;
    // These calls keep the order the class needs: the pool, then the resource library, and then
    // the run log opened in the library's folder.
    GlobalSoapPool();
    GlobalResLib();
    g_log.Open(GetResLibDir(), L"");
    SetMessageBoxCaption(kAppName);
    // A missing translation only gets a log line; start-up goes on.
    if (!InstallQtTranslations())
        g_log.WriteLine(L"Qt's Chinese texts are not installed; standard buttons read in English.");
    InfoSession();
    // The print state comes last because MakePrintState builds a ServiceSession, which needs the
    // pool, library and log already set up.
    printState_ = MakePrintState();
}

ProgramGlobals::~ProgramGlobals() {
    // The quitting flag is set before the print state goes, so code that runs during its teardown
    // can see that the program is ending.
    g_appQuitting = true;
    printState_.reset();
    g_log.WriteLine(L"KelVaRon ends.");
}

std::unique_ptr<CBookMsgHandler> MakePrintState() {
    SetApplicationTitle(g_appTitle);
    // 1280x800 is used only when Qt reports no primary screen.
    QSize screen(1280, 800);
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->size();
    return std::make_unique<CBookMsgHandler>(std::make_unique<ServiceSession>(), screen.width(),
                                             screen.height());
}

// Asks for three addresses in turn, each only after the previous one returned 1, and stops after
// helpInfo once running is cleared. For example, if helpInfo gives 1 and webInfo gives 2,
// "default" is skipped and the result is 2. Without a proxy the result is 0.
int SessionPrefetchSource::HomeInfo(const std::atomic<bool>& running) {
    ServiceSession session;
    if (session.Proxy() == nullptr) return 0;
    session.Proxy()->interactive = false;
    std::wstring address;
    int r = session.GetWebUrl(L"helpInfo", address);
    if (r == 1 && running) {
        r = session.GetWebUrl(L"webInfo", address);
        if (r == 1) r = session.GetWebUrl(L"default", address);
    }
    return r;
}

// The picture is not kept; only the getter's result reaches the caller.
int SessionPrefetchSource::HomeImage() {
    ServiceSession session;
    QImage picture;
    return session.GetJpgImage(L"home.jpg", picture);
}

int SessionPrefetchSource::PreviewImage(const std::wstring& name) {
    ServiceSession session;
    std::unique_ptr<unsigned char[]> bytes;
    size_t length = 0;
    // The bytes are decoded only when the getter returned 1; the result is r either way, whatever
    // the decoding does.
    const int r = session.GetJpg(name, bytes, length);
    if (r == 1) {
        QImage picture;
        LoadImageFromBytes(bytes.get(), length, picture);
    }
    return r;
}

// Same contract as HomeInfo: 0 without a proxy, and otherwise folders is filled by the getter.
int SessionPrefetchSource::NextOptions(const std::wstring& path, std::wstring& folders) {
    auto session = std::make_unique<ServiceSession>();
    if (session->Proxy() == nullptr) return 0;
    session->Proxy()->interactive = false;
    return session->GetNextOptions(path, folders);
}

int SessionPrefetchSource::Resources(const std::wstring& path) {
    ServiceSession session;
    std::wstring list;
    return session.GetResources(path, list);
}

ProgramHost::ProgramHost() = default;

ProgramHost::~ProgramHost() {
    // The windows close first, then the usage entry is awaited, then the prefetch is stopped, and
    // the start-up session goes last.
    frame_.reset();
    FinishUsageEntry();
    // Stops and joins the thread, or ends the process when it does not stop.
    prefetch_.reset();
    session_.reset();
}

void ProgramHost::RunCopyMode(const StartArgs& args) {
    RunCopyModeCommand(args.args);
}

bool ProgramHost::CheckFolders(std::wstring& message) {
    // The writable check runs only after the registry location passes; either one can write the
    // message.
    if (CheckRegistryLocation(message) && CheckAppDirWritable(message)) return true;
    // Without a program folder there is no run log: say it where it can still be read.
    kvr::ReportDiagnostic(kvr::WideToUtf8(message));
    return false;
}

bool ProgramHost::AcquireSingleInstance() {
    // A lock held by another process in any folder refuses the start. A folder whose lock file
    // cannot be made is logged and skipped. Locks that were taken stay in instances_ until
    // ReleaseSingleInstance.
    for (const std::filesystem::path& folder : InstanceLockFolders(AppFolder())) {
        std::unique_ptr<SingleInstanceLock> lock;
        const auto outcome = SingleInstanceLock::Acquire(folder, kInstanceMutexName, lock);
        if (outcome == SingleInstanceLock::Outcome::HeldElsewhere) return false;
        if (outcome == SingleInstanceLock::Outcome::Failed)
            g_log.WriteLine(L"A single-instance lock file cannot be made; going on without it: " +
                            PathToWide(folder));
        if (lock) instances_.push_back(std::move(lock));
    }
    return true;
}

void ProgramHost::ReleaseSingleInstance() {
    // The library is closed before the locks are dropped, so a new start cannot get in while its
    // indexes are still being written.
    GlobalResLib().Close();
    instances_.clear();
}

void ProgramHost::DeleteTempExe() {
    ::DeleteTempExe(AppFolder());
}

void ProgramHost::InitRegistryDefaults() {
    ::InitRegistryDefaults();
}

int ProgramHost::CheckForUpdate(bool local) {
    return ::CheckForUpdate(local);
}

bool ProgramHost::OpenStartupSession() {
    session_ = std::make_unique<ServiceSession>();
    // session_ is kept even when it has no proxy; EndStartupSession or the destructor releases it.
    return session_->Proxy() != nullptr;
}

void ProgramHost::EndStartupSession() {
    session_.reset();
}

int ProgramHost::GetTip(std::vector<std::wstring>& list) {
    // Requires OpenStartupSession to have run, since session_ is dereferenced without a check.
    return Remote_GetTip(list, L"version", session_->Proxy());
}

void ProgramHost::ShowTip(const std::vector<std::wstring>& list) {
    CTipDlg dialog(list);
    dialog.setObjectName(QStringLiteral("tipDialog"));
    dialog.exec();
}

void ProgramHost::SaveOperation(const std::wstring& operation) {
    // Nobody reads the result, so the entry travels beside the start-up instead of delaying the
    // login dialog; entries still reach the service in their order.
    FinishUsageEntry();
    // Cleared before the thread starts, so a waiter never sees an earlier "done" for this entry.
    usageDone_ = false;
    usageThread_ = std::thread([this, operation] {
        {
            ServiceSession session;
            if (session.Proxy() != nullptr) Remote_SaveOperation(session.Proxy(), operation, L"");
        }
        usageDone_ = true;
        NotifyGuiWaiters();
    });
}

void ProgramHost::FinishUsageEntry() {
    // Nothing to wait for when no entry was ever started or it was already joined.
    if (!usageThread_.joinable()) return;
    // Its context must not outlive the pool.
    if (!JoinServingRequests(usageThread_, usageDone_, kWorkerBound))
        EndProcessForStuckThread("The usage entry thread");
}

void ProgramHost::MessageBox(const std::wstring& text) {
    KvrMessageBox(text, kAppName);
}

int ProgramHost::RunLogin() {
    // The keyring and the remembered logins are kept by the host and outlive the dialog that uses
    // them.
    keyring_ = std::make_unique<SystemKeyring>(L"KelVaRon");
    logins_ = std::make_unique<RememberedLogins>(keyring_.get());
    CLoginDlg dialog(*logins_, *this);
    dialog_ = &dialog;
    const int result = dialog.Run();
    dialog_ = nullptr;
    return result;
}

void ProgramHost::AfterLogin() {
    // Missing shipped files are copied first, so the installs that follow read a complete shipped
    // folder; the temporary folder is reset last.
    CopyMissingShippedFiles(ShippedSourceDir(), ShippedResourceDir());
    InstallShippedResources(GlobalResLib(), ShippedResourceDir());
    InstallShippedWebPages(ShippedWebPageDir(), WidePath(GlobalResLib().GetRootDir() + L"webPage/"));
    ResetTmpFolder();
}

bool ProgramHost::CreateMainWindow() {
    // The frame is shown before its own initial update, and the view's initial update comes after
    // the frame's; the result is always true.
    auto* view = new CMorvaneView;
    frame_ = std::make_unique<CMainFrame>(view);
    frame_->show();
    frame_->InitialUpdate();
    view->OnInitialUpdate();
    return true;
}

int ProgramHost::CheckLogin(const std::wstring& name, const std::wstring& password, int& userId) {
    ServiceSession session;
    // Without a proxy the result is 0 and userId is left unchanged; otherwise userId is copied
    // from g_userId after the call, whatever the result.
    if (session.Proxy() == nullptr) return 0;
    const int r = Remote_CheckLogin(session.Proxy(), name, password);
    userId = g_userId;
    return r;
}

void ProgramHost::AfterLogin(const std::wstring& name, const std::wstring& password) {
    // The credentials are stored in the globals before ZDY_OnLogin runs.
    g_userName.Set(name);
    g_password.Set(password);
    ZDY_OnLogin();
}

void ProgramHost::StartPrefetch() {
    // At most one prefetch per host, and only while the login dialog is running.
    if (dialog_ == nullptr || prefetch_) return;
    prefetch_ = std::make_unique<LoginPrefetch>(std::make_unique<SessionPrefetchSource>(),
                                                std::make_unique<DialogSink>(dialog_->Target()));
    prefetch_->Start();
}

void ProgramHost::StopPrefetch() {
    // RequestStop is a static call, so it is made even when this host started no prefetch.
    LoginPrefetch::RequestStop();
}

void ProgramHost::WaitForPrefetch() {
    if (!prefetch_) return;
    g_log.WriteLine(L"CLoginDlg::WaitForSingleObject");
    // The join is bounded; a timeout only leaves out the second log line.
    if (prefetch_->Join(kWorkerBound)) g_log.WriteLine(L"CLoginDlg::WaitForSingleObject OK");
}

void ProgramHost::PostToSelf(unsigned id, WPARAM wParam) {
    // Dropped silently once the dialog is gone.
    if (dialog_ != nullptr) PostMsg(dialog_->Target(), id, wParam, 0);
}

void ProgramHost::OpenPage(const std::wstring& path) {
    QDesktopServices::openUrl(QUrl(QString::fromStdWString(L"http://127.0.0.1/kvr" + path)));
}
