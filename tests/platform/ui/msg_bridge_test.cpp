#include "platform/ui/msg_bridge.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/prompt_provider.h"
#include "platform/ui/qt_prompt_provider.h"
#include "platform/ui/scripted_prompt_provider.h"

namespace {

struct Received {
    unsigned id;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};

class RecordingWindow : public QWidget, public MsgReceiver {
  public:
    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override {
        received.push_back({id, wParam, lParam, std::this_thread::get_id()});
        return static_cast<LRESULT>(wParam) + lParam;
    }
    std::vector<Received> received;
};

// A real GUI thread: the QApplication lives on the test's main thread, which serves the bridge.
class GuiBridge : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_platform_ui";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override { scope_ = std::make_unique<GuiThreadScope>(); }
    void TearDown() override {
        scope_.reset();
        SetPromptProvider(std::make_shared<QtPromptProvider>());
    }

    static QApplication* app_;
    std::unique_ptr<GuiThreadScope> scope_;
    const std::thread::id gui_ = std::this_thread::get_id();
};
QApplication* GuiBridge::app_ = nullptr;

// Clicks the button with this text in the modal dialog that is open, from inside its event loop.
void ClickWhenModal(QTimer& timer, const QString& buttonText) {
    QObject::connect(&timer, &QTimer::timeout, [buttonText] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        for (auto* button : modal->findChildren<QPushButton*>()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
    });
    timer.start(10);
}

TEST_F(GuiBridge, PostedMessagesArriveInOrderAndSkipAWindowThatWentAway) {
    RecordingWindow window;
    auto doomed = std::make_unique<RecordingWindow>();
    const MsgTarget target(&window);
    const MsgTarget gone(doomed.get());
    std::atomic<int> drops{0};
    auto countDrop = [&drops] { ++drops; };

    std::thread worker([&] {
        for (unsigned i = 0; i < 3; ++i) EXPECT_TRUE(PostMsg(target, ZTM_PAGE_LOADED + i, i, -1, countDrop));
        EXPECT_TRUE(PostMsg(gone, ZTM_PAGE_LOAD_FAILED, 0, 0, countDrop));
    });
    worker.join();
    EXPECT_TRUE(window.received.empty()) << "posting never calls the handler at once";
    doomed.reset();
    EXPECT_FALSE(PostMsg(gone, ZTM_PAGE_LOADED, 0, 0, countDrop));
    EXPECT_EQ(drops, 1) << "a message that is not queued is dropped at once";
    QCoreApplication::processEvents();

    ASSERT_EQ(window.received.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(window.received[i].id, ZTM_PAGE_LOADED + i);
        EXPECT_EQ(window.received[i].wParam, i);
        EXPECT_EQ(window.received[i].thread, gui_);
    }
    EXPECT_EQ(drops, 2) << "the message to the window that went away was dropped, the others delivered";
}

TEST_F(GuiBridge, MessagesStillQueuedWhenTheGuiThreadEndsAreDropped) {
    RecordingWindow window;
    std::atomic<int> drops{0};
    EXPECT_TRUE(PostMsg(MsgTarget(&window), ZTM_SHOW_CHAR_INFO, 0, 0, [&drops] { ++drops; }));
    scope_.reset();
    EXPECT_EQ(drops, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.received.empty());
}

TEST_F(GuiBridge, SendRunsTheHandlerOnTheGuiThreadAndReturnsItsResult) {
    RecordingWindow window;
    const MsgTarget target(&window);

    bool delivered = false;
    EXPECT_EQ(SendMsg(target, ZTM_TRACE_STOP, 2, 3, &delivered), 5);
    EXPECT_TRUE(delivered);
    ASSERT_EQ(window.received.size(), 1u) << "a send on the owner's thread is a direct call";

    std::atomic<bool> finished{false};
    LRESULT fromWorker = 0;
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        fromWorker = SendMsg(target, KVR_DOWNLOAD_PROGRESS, 40, 2);
        // The handler has returned by now: its record is there.
        EXPECT_EQ(window.received.size(), 2u);
        finished = true;
        NotifyGuiWaiters();
    });
    ASSERT_TRUE(JoinServingRequests(worker, finished, std::chrono::seconds(30)));
    EXPECT_EQ(fromWorker, 42);
    EXPECT_EQ(window.received.back().id, KVR_DOWNLOAD_PROGRESS);
    EXPECT_EQ(window.received.back().thread, gui_);
    EXPECT_NE(workerId, gui_);
}

TEST_F(GuiBridge, SendToAWindowThatWentAwayIsNotDelivered) {
    auto window = std::make_unique<RecordingWindow>();
    const MsgTarget target(window.get());
    std::atomic<bool> sent{false};
    bool delivered = true;
    LRESULT result = -1;
    window.reset();
    std::thread worker([&] {
        result = SendMsg(target, KVR_CPY_WND, 1, 1, &delivered);
        sent = true;
    });
    ASSERT_TRUE(JoinServingRequests(worker, sent, std::chrono::seconds(30)));
    EXPECT_FALSE(delivered);
    EXPECT_EQ(result, 0);
}

TEST_F(GuiBridge, WorkersPromptIsShownOnTheGuiThreadWhileItWaitsForTheWorker) {
    // The real Qt dialog, answered by a click from inside its own modal loop.
    QTimer clicker;
    ClickWhenModal(clicker, QStringLiteral("重 试"));
    PromptRequest request;
    request.dialogId = 424;
    request.caption = L"网络错误";
    request.text = L"您的网络好像不给力,需要重试吗?";
    request.buttons = {{1, L"重 试", true}, {2, L"取 消", false}};

    std::atomic<bool> finished{false};
    int answer = 0;
    std::thread worker([&] {
        answer = KvrPrompt(request);
        finished = true;
        NotifyGuiWaiters();
    });
    ASSERT_TRUE(JoinServingRequests(worker, finished, std::chrono::seconds(60)));
    EXPECT_EQ(answer, 1);
}

TEST_F(GuiBridge, QtDialogsMapTheirButtonsCloseAndAutoClose) {
    QTimer clicker;
    ClickWhenModal(clicker, QStringLiteral("&No"));
    EXPECT_EQ(KvrMessageBox(L"覆盖吗?", L"KelVaRon", MB_YESNO | MB_ICONQUESTION), IDNO);
    clicker.stop();

    // Esc rejects the prompt: its closed answer.
    QTimer escaper;
    QObject::connect(&escaper, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(modal, &esc);
        }
    });
    escaper.start(10);
    PromptRequest request;
    request.buttons = {{1, L"是", true}};
    request.closedResult = 2;
    EXPECT_EQ(KvrPrompt(request), 2);
    escaper.stop();

    int polls = 0;
    request.autoClose = [&polls] { return ++polls == 3; };
    request.autoCloseResult = 7;
    request.pollMs = 1;
    EXPECT_EQ(KvrPrompt(request), 7);
}

TEST_F(GuiBridge, ScriptedProviderRecordsPromptsOfWorkersOnTheGuiThread) {
    auto script = std::make_shared<ScriptedPromptProvider>();
    SetPromptProvider(script);
    script->Push(IDYES);
    std::atomic<bool> finished{false};
    int answer = 0;
    std::thread worker([&] {
        answer = KvrMessageBox(L"soap pool full!");
        finished = true;
    });
    ASSERT_TRUE(JoinServingRequests(worker, finished, std::chrono::seconds(30)));
    EXPECT_EQ(answer, IDYES);
    const auto shown = script->History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"soap pool full!");
    EXPECT_EQ(shown[0].thread, gui_);
}

// Holds back what would make the GUI thread serve the bridge, the events to its waker (the one plain
// QObject without a parent here), and notes their arrival. The events themselves come from the worker
// and stay unread.
class WakeCatcher : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent*) override {
        if (watched == this || watched->metaObject() != &QObject::staticMetaObject ||
            watched->parent() != nullptr)
            return false;
        caught = true;
        return true;
    }
    bool caught = false;
};

TEST_F(GuiBridge, EndingTheGuiThreadReleasesWaitingWorkers) {
    std::atomic<bool> ran{false};
    bool served = true;
    WakeCatcher catcher;
    app_->installEventFilter(&catcher);
    std::thread worker([&] { served = RunOnGuiThread([&] { ran = true; }); });
    // The worker's request is queued once its wake-up reaches the GUI thread; nobody serves it, so
    // the worker waits until the scope ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!catcher.caught && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    app_->removeEventFilter(&catcher);
    EXPECT_TRUE(catcher.caught) << "the worker's request never reached the GUI thread";
    EXPECT_FALSE(ran);
    scope_.reset();
    worker.join();
    EXPECT_FALSE(served);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran) << "a dropped request never runs later";
}

}  // namespace
