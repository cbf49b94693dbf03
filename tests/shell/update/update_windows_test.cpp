// The update dialog and the update window: their logic headless, and each real window offscreen
// with a worker on its own thread, key presses and a screenshot in the test's output folder.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "platform/settings/registry.h"
#include "platform/ui/prompt_provider.h"
#include "shell/update/update_windows.h"
#include "tests/support/temp_dir.h"

namespace {

// Each GUI test calls this first; the statics give the whole process a single QApplication, and
// argc and argv are static because the application keeps using them for as long as it lives.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_shell_update";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: Qt's own globals are gone before static destructors run.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The shot folder is created before saving. The ".png" suffix picks the format, so a failed grab
// or an unwritable folder shows up as a failed expectation rather than a crash.
void SaveShot(QWidget& window, const std::string& name) {
    std::filesystem::create_directories(KVR_SHOT_DIR);
    EXPECT_TRUE(window.grab().save(QString::fromStdString(std::string(KVR_SHOT_DIR) + "/" + name + ".png")));
}

// The key press goes straight to the widget with sendEvent, so it is handled before Press returns
// and the test can check its effect on the next line. No release event is sent.
void Press(QWidget& widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

// Records what the window logic asks of the screen: repaints split by the erase flag, the last
// end-timer length, and every end code. This lets the logic be tested without a real window.
class RecordingView : public UpdateWndView {
  public:
    void Invalidate(bool erase) override { (erase ? erased : invalidated)++; }
    void StartEndTimer(int milliseconds) override { timerMs = milliseconds; }
    void EndDialog(int code) override { ended.push_back(code); }
    int invalidated = 0;
    int erased = 0;
    int timerMs = 0;
    std::vector<int> ended;
};

// A worker that does nothing but count its calls, so tests can see how often the window starts,
// stops and waits for it.
class NoJob : public UpdateJob {
  public:
    void Start(const MsgTarget&) override { ++starts; }
    void Stop() override { ++stops; }
    void Wait() override { ++waits; }
    int starts = 0;
    int stops = 0;
    int waits = 0;
};

// Delivers progress the way the worker does: the percent in WPARAM and the text pointer in LPARAM,
// where a null pointer means no new text.
LRESULT Progress(ZtUpdateWnd& window, WPARAM percent, const wchar_t* text) {
    return window.OnMessage(ZTM_UPDATE_PROGRESS, percent, reinterpret_cast<LPARAM>(text));
}

// The bar is 300 pixels wide here, so the filled width scales from that. For example, 45 percent
// gives 45 × 300 / 100 = 135.
TEST(UpdateWindowLogic, ProgressMovesTheBarAndKeepsTheTextWithoutOne) {
    NoJob job;
    RecordingView view;
    ZtUpdateWnd window(job);
    window.SetView(&view);
    // Before any progress message arrives, the window shows the checking text.
    EXPECT_EQ(window.StatusText(), kUpdateCheckingText);
    struct Case {
        WPARAM percent;
        const wchar_t* text;
        int width;
        std::wstring shown;
    };
    // The cases run in order on one window, so a null text keeps whatever the previous case
    // showed. 250 percent is held at the full 300 pixels.
    const Case cases[] = {
        {0, L"发现新版本,下载中……", 0, L"发现新版本,下载中……"},
        {45, nullptr, 135, L"发现新版本,下载中……"},
        {100, L"正在提取文件……", 300, L"正在提取文件……"},
        {250, nullptr, 300, L"正在提取文件……"},
    };
    for (const Case& c : cases) {
        Progress(window, c.percent, c.text);
        EXPECT_EQ(window.FilledWidth(), c.width) << c.percent;
        EXPECT_EQ(window.StatusText(), c.shown) << c.percent;
    }
    // Each of the four messages asks for exactly one non-erasing repaint, and none of them ends
    // the dialog.
    EXPECT_EQ(view.invalidated, 4);
    EXPECT_TRUE(view.ended.empty());
}

// Before the result Enter is ignored and Esc or close only stop the worker; the window ends with the
// worker's own result.
TEST(UpdateWindowLogic, KeysAndCloseStopTheWorkerUntilTheResultThenEndWithIt) {
    // Each result code gets a fresh job and view, so the counters start at zero for every code.
    for (int result :
         {kUpdateResultInstalled, kUpdateResultReplacing, kUpdateResultMandatoryEnd, kUpdateResultSkipped}) {
        SCOPED_TRACE(result);
        NoJob job;
        RecordingView view;
        {
            ZtUpdateWnd window(job);
            window.SetView(&view);
            // A second init must not start a second worker.
            window.OnInitDialog();
            window.OnInitDialog();
            EXPECT_EQ(job.starts, 1);
            Progress(window, 30, L"发现新版本,下载中……");
            // Before a result, Enter and the timer neither stop the worker nor end the dialog;
            // only the close request stops it.
            window.OnEndRequest();
            window.OnTimer();
            EXPECT_EQ(job.stops, 0);
            window.OnCloseRequest();
            EXPECT_EQ(job.stops, 1);
            EXPECT_TRUE(view.ended.empty());

            // The first result starts a 1500 ms end timer and one erasing repaint.
            window.OnMessage(ZTM_UPDATE_RESULT, static_cast<WPARAM>(result), 0);
            EXPECT_EQ(view.timerMs, 1500);
            EXPECT_EQ(view.erased, 1);
            // The replacing result has an empty text (see the next test), so the last progress
            // text stays on screen; every other code shows its own result text.
            const std::wstring expected = result == kUpdateResultReplacing
                                              ? std::wstring(L"发现新版本,下载中……")
                                              : UpdateResultText(result);
            EXPECT_EQ(window.StatusText(), expected);
            // A late second result changes nothing.
            window.OnMessage(ZTM_UPDATE_RESULT, kUpdateResultSkipped, 0);
            EXPECT_EQ(window.ResultCode(), result);

            // After the result, close, Enter and the timer together end the dialog exactly once,
            // with the worker's code, and no longer stop the worker.
            window.OnCloseRequest();
            window.OnEndRequest();
            window.OnTimer();
            EXPECT_EQ(view.ended, std::vector<int>{result});
            EXPECT_EQ(job.stops, 1);
            window.SetView(nullptr);
        }
        // The window waits for its worker before it goes.
        EXPECT_EQ(job.waits, 1);
    }
}

// Codes 1 to 4 map to fixed texts, and code 2 (replacing) has none. The stored version "1 0 3" is
// shown with dots in place of the spaces.
TEST(UpdateWindowLogic, ResultTextsAndShownVersion) {
    EXPECT_EQ(UpdateResultText(1), L"升级成功，即将运行新版本软件！");
    EXPECT_EQ(UpdateResultText(2), L"");
    EXPECT_EQ(UpdateResultText(3), L"升级失败，程序即将关闭！");
    EXPECT_EQ(UpdateResultText(4), L"升级失败，即将运行旧版本！");

    TempDir config;
    // XDG_CONFIG_HOME points at an empty temporary folder, so the first read finds no stored
    // version and returns an empty text.
    ScopedEnv env("XDG_CONFIG_HOME", config.path().string());
    EXPECT_EQ(ReadShownVersion(), L"");
    ASSERT_TRUE(CreateRegKey(g_regKeyPath));
    ASSERT_TRUE(WriteRegString(g_regKeyPath, L"1 0 3", L"kvrVersion"));
    EXPECT_EQ(ReadShownVersion(), L"1.0.3");
}

// In the description a lone \n becomes \r\n while an existing \r\n stays as it is. "1 0 10" shows
// as v1.0.10, so each part keeps all its digits.
TEST(UpdateDialogLogic, AnswersAndTexts) {
    UpdateOffer offer;
    offer.installedVersion = L"1 0 3";
    offer.offeredVersion = L"1 0 10";
    offer.description = L"新增题卡\n修正打印\r\n";
    KVRUpdateDlg optional(offer);
    EXPECT_EQ(optional.DescriptionText(), L"新增题卡\r\n修正打印\r\n");
    EXPECT_EQ(optional.VersionLine(), L"最新版本 v1.0.10（当前 v1.0.3）");
    EXPECT_EQ(optional.MandatoryNote(), L"");
    EXPECT_EQ(optional.OnBtnUpgrade(), IDOK);
    EXPECT_TRUE(optional.Accepted());

    // With no installed version, the line names only the offered one. A mandatory offer adds a
    // note, yet declining still answers IDCANCEL.
    offer.mandatory = true;
    offer.installedVersion.clear();
    offer.offeredVersion = L"2 0 0";
    KVRUpdateDlg mandatory(offer);
    EXPECT_EQ(mandatory.VersionLine(), L"最新版本 v2.0.0");
    EXPECT_FALSE(mandatory.MandatoryNote().empty());
    EXPECT_EQ(mandatory.OnBtnLater(), IDCANCEL);
    EXPECT_FALSE(mandatory.Accepted());
    EXPECT_EQ(mandatory.OnCancel(), IDCANCEL);
}

// The real dialog: "开始升级" accepts; "暂不升级", Esc and the close box decline.
TEST(UpdateDialogWindow, ButtonsEscAndCloseAnswer) {
    // All four cases use a mandatory offer, so the checks also show that it can be declined from
    // the real window.
    App();
    UpdateOffer offer;
    offer.installedVersion = L"1 0 3";
    offer.offeredVersion = L"2 0 0";
    offer.mandatory = true;
    offer.description = L"1. 新增成语填空练习\n2. 修正打印预览";
    enum class Act { Start, Later, Esc, Close };
    struct Case {
        Act act;
        bool accepted;
    };
    // The single-shot timer is queued before AskUpdate opens its modal loop and fires inside that
    // loop after 50 ms. It then acts on whichever dialog is active. The screenshot is taken only
    // in the Start case.
    for (const Case& c :
         {Case{Act::Start, true}, Case{Act::Later, false}, Case{Act::Esc, false}, Case{Act::Close, false}}) {
        bool shot = false;
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->objectName(), QStringLiteral("updateDialog"));
            if (!shot && c.act == Act::Start) {
                SaveShot(*dialog, "update_dialog");
                shot = true;
            }
            switch (c.act) {
                case Act::Start:
                    dialog->findChild<QPushButton*>(QStringLiteral("updateStart"))->click();
                    break;
                case Act::Later:
                    dialog->findChild<QPushButton*>(QStringLiteral("updateLater"))->click();
                    break;
                case Act::Esc:
                    Press(*dialog, Qt::Key_Escape);
                    break;
                case Act::Close:
                    dialog->close();
                    break;
            }
        });
        // AskUpdate blocks in the dialog until the timer's action closes it, then reports whether
        // the offer was accepted.
        EXPECT_EQ(AskUpdate(offer), c.accepted) << static_cast<int>(c.act);
    }
}

// A worker on its own thread sends progress synchronously, as the update worker does, and posts
// its result once the test lets it.
class ThreadJob : public UpdateJob {
  public:
    // The thread keeps its own copy of the target. Progress is sent synchronously, so sent only
    // becomes true after the window has handled it. The result is posted only after the test sets
    // release.
    void Start(const MsgTarget& window) override {
        thread_ = std::thread([this, window] {
            SendMsg(window, ZTM_UPDATE_PROGRESS, 45, reinterpret_cast<LPARAM>(L"发现新版本,下载中……"));
            sent = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            PostMsg(window, ZTM_UPDATE_RESULT, kUpdateResultInstalled, 0);
            done = true;
            // done is set before the notify, so a waiter that wakes on the notify already sees it.
            NotifyGuiWaiters();
        });
    }
    void Stop() override { ++stops; }
    // The worker is joined while requests from it are still being served, bounded at 30 s. The
    // join fails the test if the worker has not finished by then, and it only happens if Start
    // ran.
    void Wait() override {
        if (thread_.joinable()) {
            EXPECT_TRUE(JoinServingRequests(thread_, done, std::chrono::seconds(30)));
        }
    }
    // These flags are atomic because both the worker thread and the GUI thread read or write them.
    std::atomic<bool> sent{false};
    std::atomic<bool> release{false};
    std::atomic<int> stops{0};
    std::atomic<bool> done{false};

  private:
    std::thread thread_;
};

// Esc and close ask the running worker to stop, Enter does nothing; the window stays until the
// worker's own result.
TEST(UpdateWindowView, PaintsProgressStopsTheWorkerOnCloseAndEndsWithTheResult) {
    App();
    GuiThreadScope gui;
    TempDir config;
    ScopedEnv env("XDG_CONFIG_HOME", config.path().string());
    CreateRegKey(g_regKeyPath);
    WriteRegString(g_regKeyPath, L"1 0 3", L"kvrVersion");
    ThreadJob job;
    bool checked = false;
    // The check re-queues itself every 10 ms until the modal update window is active and the
    // worker's progress has arrived.
    std::function<void()> check = [&] {
        auto* window = dynamic_cast<UpdateWindow*>(QApplication::activeModalWidget());
        if (window == nullptr || !job.sent) {
            QTimer::singleShot(10, check);
            return;
        }
        QApplication::processEvents();
        const QImage picture = window->grab().toImage();
        SaveShot(*window, "update_window");
        // 45 % fills 135 pixels of the bar from x 41; the rest stays grey.
        EXPECT_EQ(picture.pixelColor(100, 192), QColor(0, 0, 255));
        EXPECT_EQ(picture.pixelColor(200, 192), QColor(220, 220, 220));
        // Return leaves the worker alone. Esc, close and reject each ask it to stop, which makes 3
        // stop calls, yet the window stays open.
        Press(*window, Qt::Key_Return);
        EXPECT_EQ(job.stops, 0);
        Press(*window, Qt::Key_Escape);
        window->close();
        static_cast<QDialog*>(window)->reject();
        QApplication::processEvents();
        EXPECT_EQ(job.stops, 3);
        EXPECT_TRUE(window->isVisible());
        checked = true;
        // The worker is released only after the checks, so its result arrives later.
        // RunUpdateWindow then returns that result as the window's answer.
        job.release = true;
    };
    QTimer::singleShot(0, check);
    EXPECT_EQ(RunUpdateWindow(job), kUpdateResultInstalled);
    EXPECT_TRUE(checked);
}

// A fetch the test controls: it answers at once or never; Stop only counts.
class CheckJob : public UpdateCheckJob {
  public:
    // With answerAtOnce the result is posted during Start, before the check window's loop runs.
    explicit CheckJob(bool answerAtOnce) : answerAtOnce_(answerAtOnce) {}
    void Start(const MsgTarget& window) override {
        ++starts;
        if (answerAtOnce_) PostMsg(window, ZTM_UPDATE_RESULT, 1, 0);
    }
    void Stop() override { ++stops; }
    void Wait() override {}
    int starts = 0;
    int stops = 0;

  private:
    bool answerAtOnce_;
};

// Counts the check window's appearances.
class ShowCounter : public QObject {
  public:
    // Returning false lets every event pass on unchanged; the filter only counts Show events of
    // the check window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("updateCheck")) ++shows;
        return false;
    }
    int shows = 0;
};

// A check that answers during Start returns true without the window ever being shown. A slow check
// shows the window once, and its skip button makes the run return false.
TEST(UpdateCheckWindowView, AQuickCheckShowsNothingASlowOneCanBeSkipped) {
    App();
    GuiThreadScope gui;
    ShowCounter counter;
    QApplication::instance()->installEventFilter(&counter);
    CheckJob quick(true);
    EXPECT_TRUE(RunCheckWindow(quick));
    EXPECT_EQ(quick.starts, 1);
    EXPECT_EQ(counter.shows, 0);

    CheckJob slow(false);
    int polls = 0;
    bool skipped = false;
    std::function<void()> skip = [&] {
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("updateCheck") && w->isVisible()) window = w;
        }
        // The poll gives up after 1000 tries (about 10 s). It then rejects every open dialog, so
        // RunCheckWindow returns and the test fails instead of hanging.
        if (window == nullptr) {
            if (++polls < 1000) {
                QTimer::singleShot(10, skip);
            } else {
                ADD_FAILURE() << "the check window did not appear";
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
                }
            }
            return;
        }
        SaveShot(*window, "update_check_window");
        skipped = true;
        window->findChild<QPushButton*>(QStringLiteral("updateCheckSkip"))->click();
    };
    QTimer::singleShot(0, skip);
    EXPECT_FALSE(RunCheckWindow(slow));
    EXPECT_TRUE(skipped);
    EXPECT_EQ(slow.starts, 1);
    EXPECT_EQ(counter.shows, 1);
    // The counter is a local, so the filter must be removed before the counter goes out of scope.
    QApplication::instance()->removeEventFilter(&counter);
}

}  // namespace
