// The download window's widgets: one offscreen run of a real transaction, photographed mid-transfer
// into the test's output folder, with the keys it must swallow; the progress control's drawing and
// the preview pane's miniatures read back from their surfaces.
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QKeyEvent>

#include "platform/ui/msg_bridge.h"
#include "service/reslib/res_lib.h"
#include "service/transfer/trans_manager.h"
#include "service/ui/download_dialog.h"
#include "service/ui/kvr_preview.h"
#include "service/ui/progress_ctrl.h"
#include "tests/service/transfer/fake_step.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

// Makes one application object for the whole test binary on first call; argc and argv are static
// because the application keeps referring to them while it lives.
QApplication& App() {
    static int argc = 1;
    static char name[] = "download_dialog_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: statics of the drawing layer may outlive a destroyed application.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Images are saved under test_output in the current working directory, created if absent, so they
// can be inspected after the run.
std::filesystem::path OutputFolder() {
    const auto folder = std::filesystem::current_path() / "test_output";
    std::filesystem::create_directories(folder);
    return folder;
}

// Clamps the area to the image, so an area wholly outside gives false, and compares only the low
// 24 bits so alpha never matters; stops at the first matching pixel.
bool HasColor(const QImage& image, const QRect& area, QRgb color) {
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) return true;
    return false;
}

// The RECT's right and bottom are exclusive and QRect's corners inclusive: left 0, right 10 gives
// x 0 to 9, a width of 10.
QRect Q(const kvr::RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace

class DownloadDialogTest : public ::testing::Test {
  protected:
    // The application must exist before the GUI scope and the dialog; the factory in place is
    // saved and cleared so the installed dialog is used, and TearDown puts it back.
    void SetUp() override {
        App();
        scope_ = std::make_unique<GuiThreadScope>();
        previous_ = SetDownloadViewFactory(nullptr);
        InstallDownloadDialog();
    }
    void TearDown() override {
        SetDownloadViewFactory(previous_);
        scope_.reset();
    }
    std::unique_ptr<GuiThreadScope> scope_;
    DownloadViewFactory previous_;
    // home_ is declared before kvrHome_, so the folder exists when KVR_HOME is pointed at it, and
    // the variable is restored before the folder goes.
    TempDir home_;
    ScopedEnv kvrHome_{"KVR_HOME", home_.path().string()};
};

// The glyph step has no body; the second step reports half of 70000 bytes, then sends Escape,
// Return and Enter to the modal dialog on the GUI thread, checks it is still visible and grabs it.
TEST_F(DownloadDialogTest, WindowMidTransferSwallowsKeysAndShowsProgress) {
    CWSTransManager manager;
    manager.rowStartGap = std::chrono::milliseconds(0);
    manager.twoRows = true;
    manager.title = L"准备资源";
    QImage shot;
    bool visibleAfterKeys = false;
    auto* glyphs = new FakeStep(L"GetCoordsByWS", L"天地人", &manager, nullptr);
    glyphs->previewText = L"天地人";
    manager.operations.push_back(glyphs);
    manager.operations.push_back(new FakeStep(
        L"PrintJpg", L"图片/风景/山水.jpg", &manager,
        [&](FakeStep&, ProgressInfo& info, const MsgTarget& notify) {
            // Once the glyph row has finished, its character is in the preview.
            EXPECT_TRUE(kvr::test::WaitUntil("the glyph row's last report", std::chrono::seconds(10),
                                             [&] { return glyphs->ran.load(); }));
            info.item.totalBytes = 70000;
            info.item.ratio = 0.5;
            // Reported before the keys and the grab, so the picture shows a partly filled bar.
            SendNotifyMsg(KVR_DOWNLOAD_PROGRESS, notify, &info);
            RunOnGuiThread([&] {
                QWidget* dialog = QApplication::activeModalWidget();
                // With no modal dialog the shot stays null and the assertion after the transaction
                // fails.
                if (dialog == nullptr) return;
                for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                    QApplication::sendEvent(dialog, &press);
                }
                QApplication::processEvents();
                visibleAfterKeys = dialog->isVisible();
                shot = dialog->grab().toImage();
            });
            return 1;
        }));
    ASSERT_TRUE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
    EXPECT_TRUE(visibleAfterKeys);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), 522);
    EXPECT_EQ(shot.height(), 365);
    EXPECT_TRUE(shot.save(QString::fromStdString((OutputFolder() / "download_window.png").string())));
    // The root bar is partly filled; the glyph cell shows its character in red.
    EXPECT_TRUE(HasColor(shot, QRect(QPoint(9, 192), QPoint(510, 298)), qRgb(64, 64, 255)));
    EXPECT_TRUE(HasColor(shot, QRect(QPoint(143, 25), QPoint(377, 186)), qRgb(255, 0, 0)));
}

TEST_F(DownloadDialogTest, ProgressControlDrawsFilledBlocksUpToTheFraction) {
    ProgressModel model(2, false);
    kvr::RECT client;
    client.right = 502;
    client.bottom = 107;
    model.Layout(client);
    // One level-0 group whose single segment covers the whole ratio, so setting the item to 0.5
    // should fill about half the bar.
    model.AddGroups(
        L"progress=((level=0,id=0,parentPgID=-1,parentSegID=-1,comment='t',seg=(id=(0),ratio=(1.0))))");
    model.SetRowGroup(0, 0);
    model.SetItemProgress(0, 0, L"", 0.5);
    kvr::MemoryDC dc(kvr::DeviceFacts::Screen(502, 107), 502, 107);
    DrawProgressControl(dc, model, ZtDownloadWnd::StatusText::Cancel, {});
    const QImage& image = *dc.SourceImage();
    image.save(QString::fromStdString((OutputFolder() / "progress_control.png").string()));
    const auto bar = model.Bar(0);
    // Samples along the bar's middle line: fill colour near the left edge, empty colour near the
    // right, and no fill colour anywhere past the segment's fill end.
    const int y = (bar.bar.top + bar.bar.bottom) / 2;
    const int filledEnd = bar.segments[0].fill;
    EXPECT_EQ(image.pixel(bar.bar.left + 3, y) & 0xFFFFFF, qRgb(64, 64, 255) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(bar.bar.right - 5, y) & 0xFFFFFF, qRgb(190, 190, 200) & 0xFFFFFF);
    EXPECT_FALSE(
        HasColor(image, QRect(QPoint(filledEnd + 1, y), QPoint(bar.bar.right, y)), qRgb(64, 64, 255)));
    // The cancel text is red.
    EXPECT_TRUE(HasColor(image, QRect(150, 10, 200, 14), qRgb(255, 0, 0)));
}

TEST_F(DownloadDialogTest, PreviewMiniaturesFollowTheirFirstDrawRules) {
    KVRResLib lib(home_.wide() + L"KVRResLib/");
    QWidget host;
    ZtKVRPreview preview(QRect(143, 25, 235, 162), &host, &lib);
    // Copies the surface so that later drawing does not change a snapshot already taken.
    auto surface = [&] { return preview.Surface().copy(); };

    // The first exercise-book item draws its template; a later one draws nothing new.
    preview.ShowItem(L"", nullptr, 10, 0);
    const QImage book = surface();
    EXPECT_FALSE(preview.FirstDraw());
    EXPECT_TRUE(HasColor(book, Q(preview.RightArea()), qRgb(200, 200, 200)));
    // A kind-2 item between two kind-10 items leaves the template as first drawn.
    preview.ShowItem(L"", nullptr, 2, 0);
    preview.ShowItem(L"", nullptr, 10, 0);
    EXPECT_EQ(surface(), book);

    // A glyph item shows the last Chinese character of its text.
    preview.ShowItem(L"ab天地玄黄宇宙x", nullptr, 2, 0);
    const QImage last = surface();
    EXPECT_TRUE(HasColor(last, Q(preview.MainArea()), qRgb(255, 0, 0)));
    // A fresh preview given only the last character must draw the same surface, which shows that
    // only that character was drawn.
    ZtKVRPreview other(QRect(143, 25, 235, 162), &host, &lib);
    other.ShowItem(L"宙", nullptr, 2, 0);
    EXPECT_EQ(other.Surface(), last);

    // A card's head picture and a kind-0 item leave the miniature shown.
    const unsigned char bytes[] = {1, 2, 3};
    preview.ShowItem(L"题卡头部文件", bytes, 5, 3);
    EXPECT_EQ(surface(), last);
    // Kind stays 5 after the kind-0 item, so that item changes neither the surface nor the kind.
    preview.ShowItem(L"", nullptr, 0, 0);
    EXPECT_EQ(surface(), last);
    EXPECT_EQ(preview.Kind(), 5);
}
