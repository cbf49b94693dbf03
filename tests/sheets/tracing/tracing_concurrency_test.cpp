// Clicks, demonstrations, clears, hovers, paints, page turns and relayouts in a random order while
// the stroke animation thread runs. Built with the sanitizers (and alone under ThreadSanitizer): no
// race report, no freed glyph touched; a watchdog turns a deadlock into a failure.
#include <gtest/gtest.h>

#include <QApplication>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "sheets/command_helpers.h"
#include "sheets/print_state.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/miao_hong_handler.h"
#include "sheets/tracing/tracing_view_controller.h"
#include "tests/sheets/tracing/fake_view.h"
#include "tests/sheets/tracing/page_fixture.h"
#include "tests/support/wait_until.h"

namespace {

// Aborts the process when the test has not finished within the bound.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds bound)
        : thread_([this, bound] {
              std::unique_lock<std::mutex> hold(lock_);
              if (!done_changed_.wait_for(hold, bound, [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: the tracing threads did not finish, a deadlock\n");
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            done_ = true;
        }
        done_changed_.notify_all();
        thread_.join();
    }

  private:
    std::mutex lock_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread thread_;
};

using namespace std::chrono_literals;

using kvr::test::WaitUntil;

class ConcurrencyTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        page_.reset();
        state_ = std::make_unique<CBookMsgHandler>(nullptr, kScreenW, kScreenH);
        state_->Page().SetLibrary(lib_.get());
        handler_ = std::make_unique<CMiaoHongHandler>(state_->Page(), queue_);
        handler_->SetCommandCheck([] { return true; });
    }
    void TearDown() override {
        handler_.reset();
        state_.reset();
        PageTest::TearDown();
    }

    TracePage& Page() { return state_->Page(); }
    void Paint(FakeView& view, int scrollX) {
        std::lock_guard<std::mutex> hold(g_drawLock);
        kvr::DeviceContext& dc = view.SurfaceContext();
        PaintView(view, dc, scrollX, 0);
    }

    TraceRequestQueue queue_;
    std::unique_ptr<CBookMsgHandler> state_;
    std::unique_ptr<CMiaoHongHandler> handler_;
};

}  // namespace

TEST_F(ConcurrencyTest, RandomCommandsWithTheWorkerRunning) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Watchdog watchdog(std::chrono::seconds(240));

    FakeView view(kScreenW, kScreenH);
    std::wstring text;
    for (int i = 0; i < 150; ++i) text += i % 3 == 0 ? L"口" : (i % 7 == 0 ? L"\n" : L"二");
    Page().SetText(text);
    Page().Relayout();
    Page().SetHomeFlag(false);
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        Page().Render();
    }
    g_pageLoading = false;
    // Short pauses so that animations overlap with the commands.
    handler_->SetSleepHook(
        [&](int ms) { std::this_thread::sleep_for(std::chrono::microseconds(ms > 0 ? 200 : 0)); });
    handler_->StartWorker(view);

    auto point = [&] {
        return std::pair<int, int>{static_cast<int>(random() % kScreenW),
                                   static_cast<int>(random() % kScreenH)};
    };
    TracingViewController controller(view, *handler_, Page());
    for (int step = 0; step < 600; ++step) {
        switch (random() % 11) {
            case 0:
            case 1: {
                const auto [x, y] = point();
                controller.OnLeftButtonDown(x, y);
                break;
            }
            case 2:
                controller.OnDemo();
                break;
            case 3:
                controller.OnClear();
                break;
            case 4: {
                const auto [x, y] = point();
                controller.OnMouseMove(x, y);
                break;
            }
            case 5:
                Paint(view, static_cast<int>(random() % 3) * kScreenW / 2);
                break;
            case 6:
                if (random() % 2) {
                    controller.OnNextPage();
                } else {
                    controller.OnPrevPage();
                }
                break;
            case 7: {
                g_viewSettings.sizeLevel = 6 + static_cast<int>(random() % 4);
                g_viewSettings.columns = 5 + static_cast<int>(random() % 5);
                view.settingsResult = random() % 2 ? SettingsResult::Changed : SettingsResult::Unchanged;
                if (controller.BeginCommand()) Cmd_Settings(view);
                break;
            }
            case 8:
                controller.OnPractice();
                break;
            case 9:
                controller.OnTraceResume();
                break;
            default:
                controller.OnTraceStop();
                break;
        }
        if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
    }
    handler_->StopWorker();
    EXPECT_FALSE(handler_->HasWorker());
    EXPECT_GT(view.repaints, 0);  // the worker did animate meanwhile
    EXPECT_GE(Page().CurrentPage(), 1);
    EXPECT_LE(Page().CurrentPage(), std::max(1, Page().PageCount()));
}

TEST_F(ConcurrencyTest, StopWaitsForTheRunningStrokeAndClickCompletesIt) {
    Watchdog watchdog(std::chrono::seconds(120));
    FakeView view(kScreenW, kScreenH);
    Page().SetText(L"二");
    Page().Relayout();
    Page().SetHomeFlag(false);
    g_pageLoading = false;
    std::atomic<int> pauses{0};
    std::atomic<bool> release{false};
    // The worker stays in its quad pause until it is asked to stop or the test lets it go.
    handler_->SetSleepHook([&](int) {
        ++pauses;
        EXPECT_TRUE(WaitUntil("the stop or the release of the quad pause", 10s,
                              [&] { return release || Page().StopFlag(); }));
    });
    handler_->StartWorker(view);
    const kvr::POINT cell = Page().CellPosition(0);
    const int pitch = Page().Pitch();
    handler_->Suspend();
    ASSERT_TRUE(handler_->HandleClick(cell.x + pitch / 2, cell.y + pitch * 200 / 768));
    ASSERT_TRUE(WaitUntil("the clicked stroke's first quad pause", 10s, [&] { return pauses > 0; }));
    EXPECT_FALSE(Page().Glyph(0).IsStrokeDone(0));

    // A click on the second stroke returns only once the worker let go of the first, which the
    // click completed at once.
    handler_->Suspend();
    ASSERT_TRUE(handler_->HandleClick(cell.x + pitch / 2, cell.y + pitch * 560 / 768));
    EXPECT_EQ(Page().Glyph(0).DoneList(), L"0_");
    release = true;
    EXPECT_TRUE(
        WaitUntil("the second stroke traced", 10s, [&] { return Page().Glyph(0).DoneList() == L"0_1_"; }));
    EXPECT_EQ(Page().Glyph(0).DoneList(), L"0_1_");
    handler_->StopWorker();
}

// "演示" animates again after whatever ended the last demonstration: a pause that was then cleared,
// a pause and a page turn, practice, or its playing to its end (which counts as off, so one press
// starts it). The worker runs; after the last "演示" it must draw, and a press while it draws
// switches it off.
TEST_F(ConcurrencyTest, DemoAnimatesAgainAfterItsPauseWasOvertaken) {
    Watchdog watchdog(std::chrono::seconds(120));
    using Step = std::function<void(TracingViewController&)>;
    const Step demo = [](TracingViewController& c) { c.OnDemo(); };
    const Step clear = [](TracingViewController& c) { c.OnClear(); };
    const Step next = [](TracingViewController& c) { c.OnNextPage(); };
    const Step practice = [](TracingViewController& c) { c.OnPractice(); };
    const Step playedOut = [this](TracingViewController&) {
        EXPECT_TRUE(
            WaitUntil("the demonstration played to its end", 60s, [this] { return !handler_->DemoLeft(); }));
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"演示 pause 清除 演示", {demo, demo, clear}},
        {"演示 pause 下一页 演示", {demo, demo, next}},
        {"演示 练习 演示", {demo, practice}},
        {"演示 to its end, 演示", {demo, playedOut}},
    };
    FakeView view(kScreenW, kScreenH);
    g_pageLoading = false;
    // While set, the worker stays in its quad pause until it is stopped: the demonstration is
    // surely still running when "演示" is pressed.
    std::atomic<bool> holdQuads{false};
    handler_->SetSleepHook([&](int ms) {
        if (holdQuads) {
            EXPECT_TRUE(
                WaitUntil("the stop of the held demonstration", 10s, [&] { return Page().StopFlag(); }));
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(ms > 0 ? 200 : 0));
    });
    handler_->StartWorker(view);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page().SetText(std::wstring(80, L'二'));
        Page().Relayout();
        Page().SetHomeFlag(false);
        {
            std::lock_guard<std::mutex> hold(g_drawLock);
            Page().Render();
        }
        TracingViewController controller(view, *handler_, Page());
        for (const Step& step : c.steps) step(controller);
        // Each of these left the worker idle: whatever it draws now comes from the last "演示".
        controller.FinishPageTurn();
        const int drawn = view.repaints;
        holdQuads = true;
        controller.OnDemo();
        EXPECT_TRUE(controller.Demo());
        EXPECT_TRUE(
            WaitUntil("a stroke drawn by the demonstration", 10s, [&] { return view.repaints > drawn; }));
        controller.OnDemo();
        EXPECT_FALSE(controller.Demo());
        EXPECT_TRUE(handler_->IsSuspended());
        handler_->StopTracing();
        holdQuads = false;
    }
    handler_->StopWorker();
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
