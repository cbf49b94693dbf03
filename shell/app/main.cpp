// KelVaRon: start-up, the message loop, and the orderly end of every thread.
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "platform/ui/msg_bridge.h"
#include "service/transfer/glyph_transaction.h"
#include "service/ui/download_dialog.h"
#include "sheets/preview_miniatures.h"
#include "shell/app/program.h"
#include "shell/app/startup.h"
#include "shell/app/ui_script.h"
#include "shell/login/login_dialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KelVaRon"));
    GuiThreadScope gui;
    // Transactions (a page's glyphs, a sheet's files) show the download window.
    InstallDownloadDialog();
    InstallGlyphTransactionRunner();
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
    ProgramHost host;
    const StartResult result = RunStartup(start, host);
    host.EndStartupSession();
    if (!result.runLoop) return result.exitCode;
    return QApplication::exec();
}
