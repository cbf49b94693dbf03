// The command helpers and the page loader against a view stand-in: what each command leaves in the
// print state, the titles, when a finished load goes to preview, cancelled dialogs, the quitting
// flag, and the wait for a running loader at exit.
#include <gtest/gtest.h>

#include <QApplication>

#include <condition_variable>

#include "platform/ui/scripted_prompt_provider.h"

#include "service/calls/service_globals.h"
#include "service/calls/soap_pool.h"
#include "service/session/glyph_coords.h"
#include "service/session/local_cache.h"
#include "service/transfer/download_wnd.h"
#include "service/transfer/trans_manager.h"
#include "sheets/command_helpers.h"
#include "sheets/page_loader.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/miao_hong_handler.h"
#include "sheets/tracing/tracing_view_controller.h"
#include "tests/service/calls/trace_log_fixture.h"
#include "tests/service/transfer/fake_step.h"
#include "tests/sheets/tracing/fake_view.h"
#include "tests/sheets/tracing/page_fixture.h"
#include "tests/support/pump_until.h"

namespace {

using namespace std::chrono_literals;

class CommandTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        page_.reset();
        previousPrompts_ = SetPromptProvider(prompts_);
        // The glyphs are in the library already, and so are the characters' page addresses: the
        // loads below need no service. The characters each load asks coordinates for are kept.
        previousRunner_ = SetGlyphStepRunner([this](QWidget*, const GlyphCoordPlan& plan, int) {
            std::lock_guard<std::mutex> hold(tableLock_);
            for (const GlyphCoordStep& step : plan.steps) fetched_ += step.characters;
            return 1;
        });
        for (const wchar_t* c : {L"口", L"二"}) lib_->PutText(kResContent, WebUrlKey(c), L"http://pages/");
        state_ = std::make_unique<CBookMsgHandler>(nullptr, kScreenW, kScreenH);
        TracePage& page = state_->Page();
        page.SetLibrary(lib_.get());
        page.SetSessionFactory([this] { return std::make_unique<ServiceSession>(pool_, *lib_); });
        page.SetCustomTableSource(
            [this](const std::wstring& id, std::wstring& text, std::vector<std::wstring>&) {
                std::unique_lock<std::mutex> hold(tableLock_);
                asked_ = true;
                tableAsked_.notify_all();
                tableChanged_.wait(hold, [this] { return !holdTable_; });
                tableReturned_ = true;
                text = tables_.count(id) ? tables_[id] : L"";
                return tables_.count(id) ? 1 : 0;
            });
        handler_ = std::make_unique<CMiaoHongHandler>(page, queue_);
        g_appQuitting = false;
    }
    void TearDown() override {
        Release();
        handler_.reset();
        state_.reset();
        g_appQuitting = false;
        SetGlyphStepRunner(previousRunner_);
        SetPromptProvider(previousPrompts_);
        PageTest::TearDown();
    }

    // The loader posts to a view that takes no messages here, so the test finishes the load.
    void FinishLoad() { FinishPageLoad(view_); }
    void FinishFailedLoad() {
        ASSERT_TRUE(WaitServingRequests([this] { return state_->loaderFinished_.load(); }, 10s))
            << "the loader did not end";
        CleanupFailedLoad(view_);
    }
    // A table of three pages, shown on its first.
    void OpenLongTable() {
        Cmd_ShowHome(view_);
        view_.next = {L"long", L"自定义生字表", L"长", L"表", {}, 0};
        ASSERT_TRUE(Cmd_NewTable(view_));
        FinishLoad();
        ASSERT_EQ(Page().PageCount(), 3);
    }
    // What the view's paint does: the page is rendered again and copied to the view.
    void Paint() {
        std::lock_guard<std::mutex> hold(g_drawLock);
        PaintView(view_, view_.SurfaceContext(), 0, 0);
    }
    std::vector<std::wstring> Messages() const {
        std::vector<std::wstring> texts;
        for (const auto& shown : prompts_->History()) texts.push_back(shown.caption + L": " + shown.text);
        return texts;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> hold(tableLock_);
            holdTable_ = false;
        }
        tableChanged_.notify_all();
    }

    TracePage& Page() { return state_->Page(); }

    SoapPool pool_;
    FakeView view_{kScreenW, kScreenH};
    TraceRequestQueue queue_;
    std::unique_ptr<CBookMsgHandler> state_;
    std::unique_ptr<CMiaoHongHandler> handler_;
    std::mutex tableLock_;
    std::condition_variable tableAsked_;
    std::condition_variable tableChanged_;
    bool holdTable_ = false;
    bool asked_ = false;
    bool tableReturned_ = false;
    GlyphStepRunner previousRunner_;
    std::wstring fetched_;
    std::map<std::wstring, std::wstring> tables_{{L"t1", L"口二"}, {L"long", std::wstring(140, L'口')}};
    std::shared_ptr<ScriptedPromptProvider> prompts_ = std::make_shared<ScriptedPromptProvider>();
    std::shared_ptr<PromptProvider> previousPrompts_;
};

}  // namespace

TEST_F(CommandTest, StartUpIgnoresCommandsUntilTheHomePageShows) {
    EXPECT_TRUE(g_pageLoading);
    EXPECT_EQ(GetResourceType(), L"首页");
    EXPECT_EQ(state_->windowTitle, ApplicationTitle());
    Cmd_ShowHome(view_);
    EXPECT_FALSE(g_pageLoading);
    EXPECT_FALSE(g_pageRedraw);
    EXPECT_EQ(GetResourceTitle(), L"首页");
    EXPECT_EQ(view_.title, ApplicationTitle() + L"--首页");
}

TEST_F(CommandTest, OpenNewAndDelete) {
    Cmd_ShowHome(view_);
    // A cancelled Open keeps the page and title but remembers where the dialog ended.
    view_.accept = false;
    view_.dialogEndFolder = L"课文/二年级";
    EXPECT_FALSE(Cmd_OpenResource(view_));
    EXPECT_EQ(state_->folder, L"课文/二年级");
    EXPECT_EQ(GetResourceType(), L"首页");
    EXPECT_FALSE(g_pageLoading);

    // A picture goes straight to preview; the page shows an empty text.
    view_.accept = true;
    view_.next = {L"jpg/花", L"jpg", L"花", L"图片/花草", {}, 0};
    ASSERT_TRUE(Cmd_OpenResource(view_));
    EXPECT_EQ(view_.startFolder, L"课文/二年级");
    EXPECT_TRUE(g_pageLoading);
    EXPECT_FALSE(g_isTextType);
    EXPECT_EQ(view_.fontFace, L"仿宋");
    FinishLoad();
    EXPECT_FALSE(g_pageLoading);
    EXPECT_EQ(view_.previews, 1);
    EXPECT_EQ(Page().GetText(), L"");

    // A new table after it stays on screen; the folder may hold "/" itself.
    view_.next = {L"t1", L"自定义生字表", L"我的字", L"我的/表", {}, 1};
    ASSERT_TRUE(Cmd_NewTable(view_));
    FinishLoad();
    EXPECT_EQ(view_.previews, 1);
    EXPECT_TRUE(g_isTextType);
    EXPECT_EQ(view_.fontFace, L"楷体");
    EXPECT_EQ(view_.title, ApplicationTitle() + L"--我的/表/我的字");
    EXPECT_EQ(Page().GlyphCount(), 2);
    EXPECT_EQ(Page().CurrentPage(), 1);

    // Deleting the open table shows the home page.
    view_.deleteOpen = true;
    ASSERT_TRUE(Cmd_DeleteTables(view_));
    EXPECT_EQ(GetResourceTitle(), L"首页");
    EXPECT_EQ(view_.title, ApplicationTitle() + L"--首页");
    EXPECT_EQ(Page().GlyphCount(), 0);
}

// A load that fails leaves the page shown as it was: its text, its glyphs, its title and its
// commands (a category other than the home page's enables them), drawn again by the next paint; the
// user is told once.
TEST_F(CommandTest, AFailedLoadKeepsThePageShown) {
    const std::wstring message = std::wstring(kProgramName) + L": " + kPageLoadFailedText;
    Cmd_ShowHome(view_);
    // From the home page: the home page stays, and so do its title and category.
    view_.next = {L"missing", L"自定义生字表", L"无", L"表", {}, 1};
    ASSERT_TRUE(Cmd_NewTable(view_));
    FinishFailedLoad();
    EXPECT_EQ(GetResourceType(), L"首页");
    EXPECT_EQ(view_.title, ApplicationTitle() + L"--首页");
    EXPECT_EQ(Messages(), std::vector<std::wstring>{message});

    view_.next = {L"t1", L"自定义生字表", L"我的字", L"表", {}, 0};
    ASSERT_TRUE(Cmd_NewTable(view_));
    FinishLoad();
    ASSERT_EQ(Page().GlyphCount(), 2);
    view_.next = {L"missing", L"课文", L"无", L"课文/二年级", {L"wu2"}, 1};
    view_.accept = true;
    ASSERT_TRUE(Cmd_NewTable(view_));
    const int invalidations = view_.invalidations;
    FinishFailedLoad();
    EXPECT_FALSE(g_pageLoading);
    EXPECT_FALSE(state_->HasLoader());
    EXPECT_GT(view_.invalidations, invalidations);
    Paint();
    EXPECT_FALSE(Page().HomeFlag());
    EXPECT_EQ(Page().GetText(), L"口二");
    EXPECT_EQ(Page().GlyphCount(), 2);
    EXPECT_EQ(GetResourceType(), L"自定义生字表");
    EXPECT_EQ(GetResourceTitle(), L"我的字");
    EXPECT_EQ(state_->resourceId, L"t1");
    EXPECT_EQ(view_.title, ApplicationTitle() + L"--表/我的字");
    EXPECT_EQ(view_.fontFace, L"仿宋");
    EXPECT_TRUE(Page().CustomTableFlag());
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{message, message}));
}

// Line breaks and blanks take cells but draw nothing: neither coordinates nor page addresses are
// asked for them.
TEST_F(CommandTest, OnlyDrawnCharactersAreFetched) {
    TraceLog log;
    Cmd_ShowHome(view_);
    tables_[L"lines"] = L"口\n二 口\r\n\u3000二";
    for (const wchar_t* c : {L"\n", L"\r", L" ", L"\u3000"})
        lib_->PutText(kResContent, WebUrlKey(c), L"http://pages/");
    view_.next = {L"lines", L"自定义生字表", L"行", L"表", {}, 0};
    ASSERT_TRUE(Cmd_NewTable(view_));
    ASSERT_TRUE(WaitServingRequests([this] { return state_->loaderFinished_.load(); }, 10s));
    FinishLoad();
    EXPECT_EQ(fetched_, L"二口");
    EXPECT_EQ(Page().GetText(), tables_[L"lines"]);
    const std::string asked =
        TraceLog::Lines({L"操作:Local_GetMultipleWebUrl 开始时间: 09:05:07 ", L"参数 key : 二口"});
    EXPECT_NE(log.Bytes().find(asked), std::string::npos) << "page addresses asked for more than 二口";
}

// A picture shown only in preview: when its transfer fails the user is told, and the home page it
// leaves shows under the home page's title. A transfer the user cancelled says nothing more.
TEST_F(CommandTest, AFailedTransferForThePreviewIsToldAndLeavesTheHomeTitle) {
    GuiThreadScope gui;
    Cmd_ShowHome(view_);
    bool cancelByUser = false;
    view_.preview = [&] {
        CWSTransManager manager;
        manager.rowStartGap = 0ms;
        auto body = [&](FakeStep&, ProgressInfo&, const MsgTarget&) {
            if (cancelByUser) {
                // The user's click on the window's Cancel, taken by the window's own thread.
                ZtDownloadWnd* window = manager.downloadWnd;
                QMetaObject::invokeMethod(
                    window, [window] { window->OnBtnCancel(); }, Qt::QueuedConnection);
                WaitServingRequests([] { return g_cancelTransfer != 0; }, 10s);
            }
            return 0;
        };
        manager.operations.push_back(new FakeStep(L"PrintJpg", L"图片", &manager, body));
        return CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0);
    };
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        cancelByUser = cancelled;
        const size_t before = prompts_->Count();
        view_.next = {L"jpg/花", L"jpg", L"花", L"图片/花草", {}, 0};
        ASSERT_TRUE(Cmd_OpenResource(view_));
        ASSERT_TRUE(WaitServingRequests([this] { return state_->loaderFinished_.load(); }, 10s));
        FinishLoad();
        if (cancelled) {
            EXPECT_EQ(prompts_->Count(), before);
            EXPECT_EQ(view_.title, ApplicationTitle() + L"--图片/花草/花");
        } else {
            ASSERT_EQ(prompts_->Count(), before + 1);
            EXPECT_EQ(prompts_->History().back().text, kFetchFailedText);
            EXPECT_EQ(prompts_->History().back().caption, kProgramName);
            EXPECT_EQ(view_.title, ApplicationTitle() + L"--首页");
            EXPECT_EQ(GetResourceType(), L"首页");
        }
    }
}

TEST_F(CommandTest, SettingsWithoutAChangeResumeAndRenderAgain) {
    Cmd_ShowHome(view_);
    handler_->Suspend();
    const int invalidations = view_.invalidations;
    view_.settingsResult = SettingsResult::Unchanged;
    EXPECT_TRUE(Cmd_Settings(view_));
    EXPECT_FALSE(handler_->IsSuspended());
    EXPECT_TRUE(g_pageRedraw);
    EXPECT_EQ(view_.invalidations, invalidations + 1);
    handler_->Suspend();
    view_.settingsResult = SettingsResult::Cancelled;
    EXPECT_FALSE(Cmd_Settings(view_));
    EXPECT_FALSE(handler_->IsSuspended());
}

TEST_F(CommandTest, QuittingClosesInsteadOfRunning) {
    Cmd_ShowHome(view_);
    PageTurner turner(view_, Page(), {});
    g_appQuitting = true;
    view_.startFolder = L"untouched";
    EXPECT_FALSE(Cmd_OpenResource(view_));
    EXPECT_EQ(view_.startFolder, L"untouched");
    EXPECT_FALSE(Cmd_NewTable(view_));
    EXPECT_FALSE(Cmd_Settings(view_));
    EXPECT_FALSE(Cmd_NextPage(view_, turner));
    EXPECT_FALSE(g_pageLoading);
}

TEST_F(CommandTest, PreviousOnTheFirstPageDoesNothing) {
    Cmd_ShowHome(view_);
    view_.next = {L"t1", L"自定义生字表", L"我的字", L"表", {}, 0};
    ASSERT_TRUE(Cmd_NewTable(view_));
    FinishLoad();
    PageTurner turner(view_, Page(), {});
    EXPECT_TRUE(Cmd_PrevPage(view_, turner));
    EXPECT_FALSE(turner.Running());
    EXPECT_EQ(view_.framesShown, 0);
    EXPECT_EQ(Page().CurrentPage(), 1);
}

// A page turn returns at once and plays its frames from a timer; turning again while it plays shows
// the end of the first turn at once and goes on.
TEST_F(CommandTest, PageTurnsPlayFromATimerAndAQuickClickFinishesTheTurn) {
    ASSERT_NO_FATAL_FAILURE(OpenLongTable());
    TracingViewController controller(view_, *handler_, Page());
    controller.OnNextPage();
    EXPECT_EQ(view_.framesShown, 1);
    EXPECT_TRUE(controller.Turning());
    EXPECT_EQ(Page().CurrentPage(), 1);
    controller.OnNextPage();
    EXPECT_EQ(Page().CurrentPage(), 2);
    EXPECT_EQ(view_.framesShown, 2);
    EXPECT_TRUE(controller.Turning());
    ASSERT_TRUE(kvr::test::PumpUntil([&] { return !controller.Turning(); }, 10))
        << "the turn's frames did not play";
    EXPECT_EQ(Page().CurrentPage(), 3);
    EXPECT_EQ(view_.framesShown, 8);
    // The last page shows the rest of the table: 140 - 2 * 63 glyphs.
    EXPECT_EQ(Page().ShownPage(), 3);
}

// A turn cut short by a second click or by another command leaves its end page in the view, as a
// paint of that page shows it, instead of the half-turned frame it had reached.
TEST_F(CommandTest, ATurnEndedEarlyLeavesItsEndPageInTheView) {
    ASSERT_NO_FATAL_FAILURE(OpenLongTable());
    TracingViewController controller(view_, *handler_, Page());
    using Command = std::function<void(TracingViewController&)>;
    const struct {
        const char* name;
        bool next;
        Command end;
        int endPage;
    } cases[] = {
        {"上一页 twice", false, [](TracingViewController& c) { c.OnPrevPage(); }, 1},
        {"下一页, then 设置", true,
         [this](TracingViewController& c) {
             if (c.BeginCommand()) Cmd_Settings(view_);
         },
         3},
        {"下一页, then a resize", true, [](TracingViewController& c) { c.FinishPageTurn(); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From page 2, turned to as a user would.
        while (Page().CurrentPage() != 2) {
            if (Page().CurrentPage() < 2) {
                controller.OnNextPage();
            } else {
                controller.OnPrevPage();
            }
            ASSERT_TRUE(kvr::test::PumpUntil([&] { return !controller.Turning(); }, 10))
                << "a turn to page 2";
        }
        const int shown = view_.framesShown;
        if (c.next) {
            controller.OnNextPage();
        } else {
            controller.OnPrevPage();
        }
        ASSERT_TRUE(kvr::test::PumpUntil([&] { return view_.framesShown >= shown + 3; }, 10))
            << "the turn's third frame";
        ASSERT_TRUE(controller.Turning());
        const QImage torn = view_.BackBuffer()->Image().copy();
        c.end(controller);
        EXPECT_FALSE(controller.Turning());
        EXPECT_EQ(Page().CurrentPage(), c.endPage);
        FakeView painted(kScreenW, kScreenH);
        {
            std::lock_guard<std::mutex> hold(g_drawLock);
            PaintView(painted, painted.SurfaceContext(), 0, 0);
        }
        const QImage& endPage = painted.BackBuffer()->Image();
        EXPECT_NE(torn, endPage) << "the turn was cut before it showed a frame of its own";
        EXPECT_EQ(view_.BackBuffer()->Image(), endPage) << "the view does not show the end page";
    }
}

// The print state's end waits for a loader still inside the page's load: the loader is let go only
// once the wait has begun, and the state ends only after the load came back.
TEST_F(CommandTest, ClosingDuringALoadWaitsForTheLoaderFirst) {
    TraceLog log;
    Cmd_ShowHome(view_);
    {
        std::lock_guard<std::mutex> hold(tableLock_);
        holdTable_ = true;
    }
    view_.next = {L"t1", L"自定义生字表", L"我的字", L"表", {}, 0};
    ASSERT_TRUE(Cmd_NewTable(view_));
    {
        // The loader is inside the page's load when the program closes.
        std::unique_lock<std::mutex> hold(tableLock_);
        ASSERT_TRUE(tableAsked_.wait_for(hold, 10s, [this] { return asked_; })) << "the loader never asked";
    }
    const std::string waitBegins = TraceLog::Lines({L"CBookMsgHandler::WaitForSingleObject"});
    std::atomic<bool> waitSeen{false};
    std::thread release([&] {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!waitSeen && std::chrono::steady_clock::now() < end) {
            waitSeen = log.Bytes().find(waitBegins) != std::string::npos;
            if (!waitSeen) std::this_thread::sleep_for(1ms);
        }
        Release();
    });
    handler_.reset();
    state_.reset();
    bool returnedFirst = false;
    {
        std::lock_guard<std::mutex> hold(tableLock_);
        returnedFirst = tableReturned_;
    }
    release.join();
    EXPECT_TRUE(waitSeen) << "the end never began to wait for the loader";
    EXPECT_TRUE(returnedFirst) << "the state ended while the loader was still inside the load";
    const std::string after = TraceLog::Lines({L"CBookMsgHandler::WaitForSingleObject OK"});
    const std::string bytes = log.Bytes();
    const size_t waited = bytes.find(waitBegins);
    ASSERT_NE(waited, std::string::npos);
    EXPECT_NE(bytes.find(after, waited), std::string::npos);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
