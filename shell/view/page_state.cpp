/*
 * Draws the view's page until a resource page takes over. HomePageCommands keeps the sheet
 * category and the opened resource's title in SharedText fields, loads the home picture, runs the
 * Open and settings dialogs, and paints either the home picture or a line naming what is open.
 * ShowHome and OpenResource set the category that Present and Extent then read, and both write the
 * frame title through the view. It also defines g_printing, which starts false.
 */
#include "shell/view/page_state.h"

#include <QPainter>

#include "service/reslib/res_lib.h"
#include "service/session/service_session.h"
#include "sheets/view_settings.h"
#include "shell/app/app_title.h"
#include "shell/open/open_dialog.h"
#include "shell/view/morvane_view.h"
#include "shell/view/setting_dialog.h"

std::atomic<bool> g_printing{false};

HomePageCommands::HomePageCommands() {
    category_.Set(L"首页");
    title_.Set(L"首页");
}

void HomePageCommands::ShowHome(CMorvaneView& view) {
    category_.Set(L"首页");
    title_.Set(L"首页");
    QImage picture;
    // LoadCachedImage must return 1 and give a non-null image; otherwise the picture is asked of
    // the service session, and if that also yields nothing, Present draws the application title
    // instead.
    if (LoadCachedImage(GlobalResLib(), L"home.jpg", picture) != 1 || picture.isNull()) {
        ServiceSession session;
        SilentProxy silent(session.Proxy());
        session.GetJpgImage(L"home.jpg", picture);
    }
    home_ = picture;
    // The home picture's size is recorded in the shared view settings; a null picture records 0 ×
    // 0.
    g_viewSettings.homeWidth = home_.width();
    g_viewSettings.homeHeight = home_.height();
    view.SetWindowTitle(g_appTitle);
}

bool HomePageCommands::OpenResource(CMorvaneView& view) {
    // When the application is already quitting, no dialog is shown and the main window is closed
    // instead.
    if (g_appQuitting) {
        if (view.MainWindow() != nullptr) view.MainWindow()->close();
        return false;
    }
    SessionOpenSource source;
    COpenDlg dialog(source, openPath, view.window());
    const bool chosen = dialog.Run() == QDialog::Accepted;
    const OpenLogic& result = dialog.Logic();
    // The folder is kept even on cancel, so the next Open dialog starts from the last folder the
    // user was in.
    openPath = result.path;
    if (!chosen) return false;
    category_.Set(result.resultType);
    title_.Set(result.resultTitle);
    // Font index 1 picks 楷体; any other index picks 仿宋.
    g_viewSettings.SetFontFace(result.fontIndex == 1 ? L"楷体" : L"仿宋");
    view.SetWindowTitle(g_appTitle + L"--" + result.path + L"/" + result.resultTitle);
    return true;
}

void HomePageCommands::Settings(CMorvaneView& view) {
    CSettingDlg dialog(g_viewSettings, category_.Get(), view.window());
    dialog.exec();
}

QSize HomePageCommands::Extent() const {
    const ViewExtent extent = GetViewExtent(g_viewSettings, category_.Get());
    return {extent.width, extent.height};
}

void HomePageCommands::Present(QPainter& painter, const QSize& area, const QPoint& scroll) {
    if (category_.Get() == L"首页") {
        if (!home_.isNull()) {
            // The picture moves up and left by the scroll offset; with scroll (0, 300) its top 300
            // rows fall outside the area.
            painter.drawImage(-scroll, home_);
        } else {
            painter.setPen(QColor(60, 60, 60));
            painter.drawText(QRect(QPoint(0, 0), area), Qt::AlignCenter, QString::fromStdWString(g_appTitle));
        }
        return;
    }
    // Until the tracing page draws the resource, the view names what is open.
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRect(QPoint(20, 20) - scroll, area), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromStdWString(category_.Get() + L"：" + title_.Get()));
}
