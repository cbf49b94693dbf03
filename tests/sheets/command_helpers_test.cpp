// The command helpers and the page loader against a view stand-in: what each command leaves in the
// print state, the titles, when a finished load goes to preview, cancelled dialogs, the quitting
// flag, and the wait for a running loader at exit.
#include <gtest/gtest.h>

#include <QApplication>

#include <condition_variable>

#include "service/calls/service_globals.h"
#include "service/calls/soap_pool.h"
#include "service/session/glyph_coords.h"
#include "service/session/local_cache.h"
#include "sheets/command_helpers.h"
#include "sheets/page_loader.h"
#include "sheets/tracing/miao_hong_handler.h"
#include "tests/service/calls/trace_log_fixture.h"
#include "tests/sheets/tracing/fake_view.h"
#include "tests/sheets/tracing/page_fixture.h"

namespace {

class CommandTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        page_.reset();
        // The glyphs are in the library already, and so are the characters' page addresses: the
        // loads below need no service.
        previousRunner_ = SetGlyphStepRunner([](QWidget*, const GlyphCoordPlan&, int) { return 1; });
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
        PageTest::TearDown();
    }

    // The loader posts to a view that takes no messages here, so the test finishes the load.
    void FinishLoad() { FinishPageLoad(view_); }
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
    GlyphStepRunner previousRunner_;
    std::map<std::wstring, std::wstring> tables_{{L"t1", L"口二"}};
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

TEST_F(CommandTest, AFailedLoadKeepsThePageShown) {
    Cmd_ShowHome(view_);
    view_.next = {L"t1", L"自定义生字表", L"我的字", L"表", {}, 0};
    ASSERT_TRUE(Cmd_NewTable(view_));
    FinishLoad();
    ASSERT_EQ(Page().GlyphCount(), 2);
    view_.next = {L"missing", L"自定义生字表", L"无", L"表", {}, 0};
    ASSERT_TRUE(Cmd_NewTable(view_));
    while (!state_->loaderFinished_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CleanupFailedLoad(view_);
    EXPECT_FALSE(g_pageLoading);
    EXPECT_FALSE(state_->HasLoader());
    EXPECT_EQ(Page().GlyphCount(), 2);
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
    g_appQuitting = true;
    view_.startFolder = L"untouched";
    EXPECT_FALSE(Cmd_OpenResource(view_));
    EXPECT_EQ(view_.startFolder, L"untouched");
    EXPECT_FALSE(Cmd_NewTable(view_));
    EXPECT_FALSE(Cmd_Settings(view_));
    EXPECT_FALSE(Cmd_NextPage(view_));
    EXPECT_FALSE(g_pageLoading);
}

TEST_F(CommandTest, PreviousOnTheFirstPageDoesNothing) {
    Cmd_ShowHome(view_);
    view_.next = {L"t1", L"自定义生字表", L"我的字", L"表", {}, 0};
    ASSERT_TRUE(Cmd_NewTable(view_));
    FinishLoad();
    EXPECT_TRUE(Cmd_PrevPage(view_, [](int) {}));
    EXPECT_EQ(view_.framesShown, 0);
    EXPECT_EQ(Page().CurrentPage(), 1);
}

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
        tableAsked_.wait(hold, [this] { return asked_; });
    }
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Release();
    });
    handler_.reset();
    state_.reset();
    release.join();
    const std::string bytes = log.Bytes();
    const std::string before = TraceLog::Lines({L"CBookMsgHandler::WaitForSingleObject"});
    const std::string after = TraceLog::Lines({L"CBookMsgHandler::WaitForSingleObject OK"});
    // The loader's own cache reads may be logged between the two.
    const size_t waited = bytes.find(before);
    ASSERT_NE(waited, std::string::npos);
    EXPECT_NE(bytes.find(after, waited), std::string::npos);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
