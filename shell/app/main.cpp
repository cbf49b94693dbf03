// KelVaRon: start-up, the message loop, and the orderly end of every thread.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <QApplication>

#include "platform/log/zt_log.h"
#include "platform/os/stuck_thread.h"
#include "platform/settings/registry.h"
#include "platform/text/diagnostics.h"
#include "platform/text/text_codec.h"
#include "platform/ui/msg_bridge.h"
#include "service/transfer/glyph_transaction.h"
#include "service/ui/download_dialog.h"
#include "sheets/preview_miniatures.h"
#include "shell/app/program.h"
#include "shell/app/self_replace.h"
#include "shell/app/startup.h"
#include "shell/app/ui_script.h"
#include "shell/login/login_dialog.h"
#include "shell/update/update_windows.h"

#ifndef KVR_BUILD_STAMP
#define KVR_BUILD_STAMP "unknown"
#endif

namespace {

// The threads that run before Qt starts (a sanitizer's own) are no part of the program.
std::vector<pid_t> g_threadsAtStart;

// Registered before Qt starts, so it runs after the static destructors of what Qt makes later, one
// of which stops Qt's D-Bus thread; the process ends only once such threads are gone too.
void WaitForLibraryThreads() {
    constexpr std::chrono::seconds kBound(1);
    if (!WaitForThreadsSince(g_threadsAtStart, kBound))
        kvr::ReportDiagnostic("some library threads still run at the end of the process");
}

}  // namespace

int main(int argc, char** argv) {
    // The self-replacing copy needs no display, and must not open the run log or the resource
    // library that the new program it starts is about to use.
    if (argc >= 2 && std::string_view(argv[1]) == "cpy") {
        std::vector<std::wstring> args;
        for (int i = 0; i < argc; ++i) args.push_back(kvr::Utf8ToWide(argv[i]));
        RunCopyModeCommand(args);
        return 0;
    }
    g_threadsAtStart = ThreadIds();
    std::atexit(WaitForLibraryThreads);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KelVaRon"));
    GuiThreadScope gui;
    // Transactions (a page's glyphs, a sheet's files) show the download window.
    InstallDownloadDialog();
    InstallGlyphTransactionRunner();
    UpdateUiHooks updateUi = MakeUpdateWindowHooks();
    updateUi.startSelfReplace = [](const SelfReplaceRequest& request) {
        // Only the file this process runs from is replaced; a program started from elsewhere
        // (a build folder beside another program folder) fails the update instead.
        // The check records the new version only after this returns: hand the copy the old one.
        std::wstring installed;
        ReadRegString(g_regKeyPath, L"kvrVersion", installed);
        return IsRunningExecutable(request.runningProgram) &&
               StartSelfReplace(request.programFolder, request.runningProgram, request.newProgram,
                                request.pid, installed);
    };
    InstallUpdateUi(std::move(updateUi));
    InstallPreviewMiniatures();
    UiScript::StartFromEnvironment();
    // The start-up figure reads this line to time the way to the login dialog.
    if (std::getenv("KVR_STARTUP_PROBE") != nullptr) {
        SetLoginFirstPaintHook([] {
            std::fputs("first-paint\n", stderr);
            std::fflush(stderr);
        });
    }
    std::vector<std::wstring> args;
    for (const QString& arg : QApplication::arguments()) args.push_back(arg.toStdWString());
    const StartArgs start = ParseStartArgs(args);
    ProgramGlobals globals(start);
    g_log.WriteLine(L"KelVaRon " + kvr::Utf8ToWide(KVR_BUILD_STAMP) + L" starts.");
    ProgramHost host;
    const StartResult result = RunStartup(start, host);
    host.EndStartupSession();
    if (!result.runLoop) return result.exitCode;
    const int exitCode = QApplication::exec();
    host.ReleaseSingleInstance();
    return exitCode;
}
