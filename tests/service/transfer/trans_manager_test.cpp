// The transaction manager and the download window's logic with steps that need no network, and the
// deadlock cases with real service calls: a step failing while another row runs, Cancel during the
// network-error prompt, closing the window during a transfer.
#include <gtest/gtest.h>

#include <set>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/ui/qt_prompt_provider.h"

#include "service/remote/remote_content.h"
#include "tests/service/transfer/fake_step.h"
#include "tests/service/transfer/transfer_fixture.h"
#include "tests/support/wait_until.h"

using namespace std::chrono_literals;
using kvr::test::WaitUntil;

class ManagerTest : public TransferTest {
  protected:
    FakeStep* Add(CWSTransManager& manager, const wchar_t* name, std::wstring comment,
                  FakeStep::Body body = nullptr) {
        auto* step = new FakeStep(name, std::move(comment), &manager, std::move(body));
        manager.operations.push_back(step);
        return step;
    }
};

TEST_F(ManagerTest, EmptyManagerOpensNoWindow) {
    CWSTransManager manager;
    Prepare(manager);
    EXPECT_FALSE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
    EXPECT_EQ(record_.views, 0);
    // A notification to no window only logs, under the message's name.
    EXPECT_TRUE(SendNotifyMsg(KVR_OPERATION_FAIL, MsgTarget(), nullptr));
    EXPECT_NE(log_.Bytes().find(kvr::WideToUtf16LE(L"Enter SendNotifyMsg not defined.")), std::string::npos);
    EXPECT_STREQ(NotifyMessageName(KVR_DOWNLOAD_PROGRESS), L"KVR_DOWNLOAD_PROGRESS");
    EXPECT_STREQ(NotifyMessageName(KVR_CPY_WND), L"KVR_CPY_WND");
}

// Without the request bridge the window could never hear from its rows: fail at once, never hang.
TEST_F(ManagerTest, NoGuiThreadFailsWithoutOpeningTheWindow) {
    Watchdog watchdog(30s, "no GUI thread");
    scope_.reset();
    CWSTransManager manager;
    Prepare(manager);
    FakeStep* step = Add(manager, L"PrintJpg", L"a");
    EXPECT_FALSE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
    EXPECT_EQ(record_.views, 0);
    EXPECT_FALSE(step->ran);
}

// The details pane opens and closes only in the two-rows layout, and never once the window stops.
TEST_F(ManagerTest, DetailsToggleOnlyInTwoRowsLayout) {
    for (const bool twoRows : {false, true}) {
        CWSTransManager manager;
        ZtDownloadWnd window(&manager, twoRows, L"");
        window.OnBtnDetails();
        EXPECT_EQ(window.DetailsShown(), twoRows);
        window.OnBtnDetails();
        EXPECT_FALSE(window.DetailsShown());
    }
}

// The ticker scrolls one character a step; hovering stops it at its start.
TEST_F(ManagerTest, TickerScrollsAndStopsUnderTheMouse) {
    CWSTransManager manager;
    ZtDownloadWnd window(&manager, true, L"");
    const std::wstring start = window.TickerText();
    EXPECT_EQ(start, std::wstring(kTickerText) + std::wstring(25, L' '));
    window.OnTickerHover(false);  // the mouse leaving starts the ticker
    window.OnTickerTimer();
    window.OnTickerTimer();
    EXPECT_EQ(window.TickerText(), start.substr(2) + start.substr(0, 2));
    window.OnTickerHover(true);
    EXPECT_TRUE(window.TickerHovered());
    EXPECT_EQ(window.TickerText(), start);
    window.OnTickerHover(false);
    EXPECT_FALSE(window.TickerHovered());
}

TEST_F(ManagerTest, TwoRowsTakeAlternateStepsAndEndTheWindowOnce) {
    Watchdog watchdog(60s, "two rows");
    CWSTransManager manager;
    Prepare(manager);
    manager.twoRows = true;
    FakeStep* a = Add(manager, L"PrintJpg", L"x/a.jpg");
    FakeStep* b = Add(manager, L"PrintJpg", L"y/a.jpg");
    FakeStep* c = Add(manager, L"PrintWmf", L"c");
    ASSERT_TRUE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
    EXPECT_TRUE(a->ran && b->ran && c->ran);
    EXPECT_EQ(a->thread, c->thread);
    EXPECT_NE(a->thread, b->thread);
    EXPECT_EQ(record_.ends, 1);
    EXPECT_EQ(record_.endCode, IDOK);
    EXPECT_EQ(g_cancelTransfer, 0);

    // One step on two rows runs one row.
    CWSTransManager single;
    Prepare(single);
    single.twoRows = true;
    Add(single, L"PrintJpg", L"only");
    single.SplitRows();
    EXPECT_EQ(single.rows.size(), 1u);
}

// Two files of one base name in different folders are two lines of the window, not one.
TEST_F(ManagerTest, ItemsAreKeyedByStepNotByDisplayText) {
    CWSTransManager manager;
    Prepare(manager);
    std::map<ZtDownloadWnd::ItemKey, ZtDownloadWnd::ListedItem> items;
    Add(manager, L"PrintJpg", L"x/a.jpg");
    Add(manager, L"PrintJpg", L"y/a.jpg", [&](FakeStep&, ProgressInfo&, const MsgTarget&) {
        RunOnGuiThread([&] { items = record_.window.load()->Items(); });
        return 1;
    });
    ASSERT_TRUE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
    ASSERT_EQ(items.size(), 2u);
    for (const auto& [key, item] : items) EXPECT_EQ(item.name, L"获取“a.jpg”");
}

TEST_F(ManagerTest, FailureInOneRowStopsTheOtherBeforeItsNextStep) {
    Watchdog watchdog(60s, "failing row");
    CWSTransManager manager;
    Prepare(manager);
    manager.twoRows = true;
    // Row 0 is busy while row 1 fails; it must not start its next step.
    Add(manager, L"PrintJpg", L"a", [](FakeStep&, ProgressInfo&, const MsgTarget&) {
        return WaitUntil("the stop flag", 10s, [] { return g_cancelTransfer != 0; }) ? 1 : 0;
    });
    Add(manager, L"PrintJpg", L"b", [](FakeStep&, ProgressInfo&, const MsgTarget&) { return 0; });
    FakeStep* c = Add(manager, L"PrintJpg", L"c");
    EXPECT_FALSE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
    EXPECT_FALSE(c->ran);
    EXPECT_EQ(record_.ends, 1);
    EXPECT_EQ(record_.endCode, IDCANCEL);
    EXPECT_EQ(g_cancelTransfer, 0) << "the stop clears the flag once the rows are gone";
}

TEST_F(ManagerTest, BothRowsFailingStopOnce) {
    Watchdog watchdog(60s, "two failures");
    CWSTransManager manager;
    Prepare(manager);
    manager.twoRows = true;
    std::atomic<int> arrived{0};
    auto failTogether = [&](FakeStep&, ProgressInfo&, const MsgTarget&) {
        ++arrived;
        WaitUntil("both rows", 10s, [&] { return arrived == 2; });
        return 0;
    };
    Add(manager, L"PrintJpg", L"a", failTogether);
    Add(manager, L"PrintJpg", L"b", failTogether);
    const unsigned failures = FailedTransferCount();
    EXPECT_FALSE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
    EXPECT_EQ(record_.ends, 1);
    EXPECT_EQ(FailedTransferCount(), failures + 1) << "one failed transfer";
}

// A bound book's step runs a nested transaction attached to the open window from its row.
TEST_F(ManagerTest, AttachedTransactionAddsItsGroupAndSendsNoDone) {
    Watchdog watchdog(60s, "attached");
    CWSTransManager manager;
    Prepare(manager);
    bool nested = false;
    int innerGroupLevel = -1;
    Add(manager, L"PrintBook", L"book", [&](FakeStep& outer, ProgressInfo&, const MsgTarget&) {
        CWSTransManager inner;
        Prepare(inner);
        inner.twoRows = true;
        Add(inner, L"PrintJpg", L"p1");
        Add(inner, L"PrintJpg", L"p2");
        nested = CWSTransManager::Execute_PT(outer.notifyWnd, &inner, false, outer.segID);
        innerGroupLevel = manager.downloadWnd->Progress().GetGroupLevel(inner.operations[0]->pgID);
        return nested ? 1 : 0;
    });
    Add(manager, L"PrintJpg", L"after");
    ASSERT_TRUE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
    EXPECT_TRUE(nested);
    EXPECT_EQ(innerGroupLevel, 1);
    EXPECT_EQ(record_.endCode, IDOK);
}

TEST_F(ManagerTest, ClosingTheWindowAsksAndStopsTheTransfer) {
    Watchdog watchdog(60s, "close during transfer");
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        record_.ends = 0;
        CWSTransManager manager;
        Prepare(manager);
        std::atomic<bool> asked{false};
        FakeStep* busy = Add(manager, L"PrintJpg", L"busy", [&](FakeStep&, ProgressInfo&, const MsgTarget&) {
            WaitUntil("the close question or the stop flag", 10s,
                      [&] { return asked || g_cancelTransfer != 0; });
            return g_cancelTransfer ? 0 : 1;
        });
        script_->Push(answer);
        const unsigned failures = FailedTransferCount();
        std::thread closer([&] {
            OnWindow([](ZtDownloadWnd& window) { window.OnClose(); });
            asked = true;
        });
        const bool result = CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0);
        closer.join();
        EXPECT_EQ(result, answer == IDCANCEL);
        EXPECT_EQ(busy->ran, answer == IDCANCEL);
        EXPECT_EQ(record_.ends, 1);
        EXPECT_EQ(g_cancelTransfer, 0);
        ASSERT_FALSE(script_->History().empty());
        EXPECT_EQ(script_->History().back().text, kCloseQuestion);
        EXPECT_EQ(FailedTransferCount(), failures) << "the user's own stop is no failure";
    }
}

// The close question is left open while the transfer ends by itself: the question goes with the
// window, and the transaction returns without anybody answering it.
TEST_F(ManagerTest, TheCloseQuestionGoesWithTheWindow) {
    Watchdog watchdog(60s, "close question");
    SetPromptProvider(std::make_shared<QtPromptProvider>());
    CWSTransManager manager;
    Prepare(manager);
    std::atomic<bool> asked{false};
    Add(manager, L"PrintJpg", L"slow", [&](FakeStep&, ProgressInfo&, const MsgTarget&) {
        return WaitUntil("the close question", 10s, [&] { return asked.load(); }) ? 1 : 0;
    });
    // Looks for the question among the open windows; one still open after the bound is closed
    // here, and the test fails.
    QPointer<QWidget> question;
    bool leftOpen = false;
    QTimer watch;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->windowTitle() == QString::fromStdWString(kDownloadCaption))
                question = top;
        }
        if (question == nullptr) return;
        asked = true;
        if (std::chrono::steady_clock::now() < deadline || !question->isVisible()) return;
        leftOpen = true;
        question->close();
    });
    watch.start(20);
    std::thread closer([&] { OnWindow([](ZtDownloadWnd& window) { window.OnClose(); }); });
    const bool result = CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0);
    watch.stop();
    closer.join();
    EXPECT_TRUE(asked) << "the question was never shown";
    EXPECT_FALSE(leftOpen) << "the question stayed after its window had gone";
    EXPECT_TRUE(result);
    EXPECT_EQ(record_.endCode, IDOK);
}

// A step that runs out of attempts shows the network-error prompt on the GUI thread while the window
// is open: Cancel on the prompt, or the transfer being cancelled while it is open, ends everything.
TEST_F(ManagerTest, CancelDuringThePromptEndsTheTransaction) {
    Watchdog watchdog(60s, "cancel during prompt");
    TakeDown("getDpi");
    for (const bool cancelTransfer : {false, true}) {
        SCOPED_TRACE(cancelTransfer);
        CWSTransManager manager;
        Prepare(manager);
        int dpiX = 0, dpiY = 0;
        auto* dpi = new WSTO_GetImgDpi(L"GetImgDpi", L"dpi", &manager);
        dpi->resId = cancelTransfer ? L"r2" : L"r1";
        dpi->dpiX = &dpiX;
        dpi->dpiY = &dpiY;
        manager.operations.push_back(dpi);
        FakeStep* after = Add(manager, L"PrintJpg", L"after");
        const size_t shownBefore = script_->Count();
        script_->PushHoldOpen();
        std::thread user([&] {
            ASSERT_TRUE(script_->WaitShown(shownBefore + 1));
            if (cancelTransfer)
                g_cancelTransfer = 1;  // the window's Cancel, pressed while the prompt is open
            else
                script_->Release(IDCANCEL);
        });
        EXPECT_FALSE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
        user.join();
        EXPECT_FALSE(after->ran);
        EXPECT_EQ(g_cancelTransfer, 0);
        EXPECT_EQ(script_->Count(), shownBefore + 1);
    }
}

// The page loader asks for the window from its own thread: the window runs on the GUI thread.
TEST_F(ManagerTest, WorkerThreadTransactionRunsItsWindowOnTheGuiThread) {
    Watchdog watchdog(60s, "worker transaction");
    const auto gui = std::this_thread::get_id();
    std::thread::id windowThread;
    bool result = false;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        CWSTransManager manager;
        Prepare(manager);
        Add(manager, L"GetCoordsByWS", L"天", [&](FakeStep&, ProgressInfo&, const MsgTarget&) {
            RunOnGuiThread([&] { windowThread = std::this_thread::get_id(); });
            return 1;
        });
        result = CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0);
        done = true;
        NotifyGuiWaiters();
    });
    // The GUI thread waits for the loader serving its requests, as the view does.
    WaitServingRequests([&] { return done.load(); });
    loader.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(windowThread, gui);
}

// The standard steps in one transaction on two rows, against the stand-in.
TEST_F(ManagerTest, StandardStepsFillTheirOutputs) {
    Watchdog watchdog(60s, "standard steps");
    SetGlyphFontFaceSource([] { return std::wstring(L"楷体"); });
    CWSTransManager manager;
    Prepare(manager);
    manager.twoRows = true;
    std::wstring contentId = L"课文/春天", content, cardId = L"T1", tika, answer;
    std::wstring head = L"keep", headRatio = L"keep", bottom = L"keep", bottomRatio = L"keep";
    std::vector<int> margins;
    int dpiX = 0, dpiY = 0;
    auto* text = new WSTO_GetContent(L"PrintPuzzle", L"课文", &manager);
    text->resId = &contentId;
    text->text = &content;
    auto* margin = new WSTO_GetPageMargin(L"GetPageMargin", L"边距", &manager);
    margin->resId = L"x";
    margin->kind = L"jpg";
    margin->margins = &margins;
    auto* dpi = new WSTO_GetImgDpi(L"GetImgDpi", L"分辨率", &manager);
    dpi->resId = L"图片/猫.jpg";
    dpi->dpiX = &dpiX;
    dpi->dpiY = &dpiY;
    auto* card = new WSTO_GetTikaFileName(L"GetTikaFileName", L"题卡", &manager);
    card->resId = &cardId;
    card->tikaFile = &tika;
    card->answerFile = &answer;
    card->headPicture = &head;
    card->headRatio = &headRatio;
    card->bottomPicture = &bottom;
    card->bottomRatio = &bottomRatio;
    auto* coords = new WSTO_GetCoordsByWS(L"GetCoordsByWS", L"天", &manager);
    coords->chars = L"天";
    manager.operations = {text, margin, dpi, card, coords};
    ASSERT_TRUE(CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0));
    EXPECT_FALSE(content.empty());
    EXPECT_EQ(margins, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(dpiX, 96);
    EXPECT_EQ(dpiY, 96);
    EXPECT_EQ(tika, L"T1_q.emf");
    EXPECT_EQ(answer, L"T1_a.emf");
    std::wstring lk;
    EXPECT_EQ(GetCachedLkCoords(*lib_, L'天', lk), 1);
    EXPECT_FALSE(lk.empty());
    EXPECT_EQ(head, L"head.wmf");
    EXPECT_NE(bottomRatio, L"keep");

    // A two-line card answer leaves the picture outputs as they were.
    head = bottomRatio = L"keep";
    WSTO_GetTikaFileName split(L"GetTikaFileName", L"", nullptr);
    split.tikaFile = &tika;
    split.answerFile = &answer;
    split.headPicture = &head;
    split.bottomRatio = &bottomRatio;
    split.SplitResult(L"q.wmf\n\na.wmf\n");
    EXPECT_EQ(tika, L"q.wmf");
    EXPECT_EQ(answer, L"a.wmf");
    EXPECT_EQ(head, L"keep");
    EXPECT_EQ(bottomRatio, L"keep");

    // A failing "mh" fetch does not try "lk" and fails the transaction.
    TakeDown("GetMHCoordsByType");
    script_->Push(IDCANCEL);
    const int outlines = Calls("GetZXCoordsByType");
    CWSTransManager failing;
    Prepare(failing);
    auto* missing = new WSTO_GetCoordsByWS(L"GetCoordsByWS", L"人", &failing);
    missing->chars = L"人";
    failing.operations.push_back(missing);
    EXPECT_FALSE(CWSTransManager::Execute_PT(MsgTarget(), &failing, false, 0));
    EXPECT_EQ(Calls("GetZXCoordsByType"), outlines);
    SetGlyphFontFaceSource(nullptr);
}
