// A new user's steps on the tracing page, against the stand-in service with the shipped content:
// open a lesson, click a stroke, demonstrate the page, practise, turn pages and hover. Screenshots
// of the view's back buffer go to "tracing_screens" in the test's folder and are checked for red
// inside the clicked stroke and none outside its cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <filesystem>
#include <thread>

#include "platform/gdi/region.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/session/service_session.h"
#include "sheets/command_helpers.h"
#include "sheets/page_loader.h"
#include "sheets/print_state.h"
#include "sheets/sheet_view_host.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/miao_hong_handler.h"
#include "sheets/tracing/trace_page.h"
#include "sheets/tracing/tracing_view_controller.h"
#include "sheets/view_settings.h"
#include "standin/service/content_service.h"
#include "tests/support/pump_until.h"
#include "tests/support/standin_harness.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kViewW = 1000;
constexpr int kViewH = 420;
// Screenshot checks compare pixels to this value exactly, so only pixels of precisely this colour
// count as red.
const QRgb kRed = qRgb(255, 0, 0);

// Stands in for the main window's message target. It records each character that a hover reports
// and the last enabled state of each page button.
class MainStub : public QObject, public MsgReceiver {
  public:
    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override {
        if (id == ZTM_SHOW_CHAR_INFO) {
            // The sender allocates the string on the heap. The stub copies it and then deletes it,
            // so every ZTM_SHOW_CHAR_INFO message must carry its own new string.
            auto* text = reinterpret_cast<std::wstring*>(lParam);
            characters.push_back(*text);
            delete text;
        } else if (id == ZTM_PAGE_BUTTONS) {
            (lParam == 0 ? previousEnabled : nextEnabled) = static_cast<int>(wParam);
        }
        return 0;
    }
    std::vector<std::wstring> characters;
    // A value of -1 means no ZTM_PAGE_BUTTONS message has arrived yet. An lParam of 0 updates
    // previousEnabled and any other lParam updates nextEnabled, with wParam as the value.
    int previousEnabled = -1;
    int nextEnabled = -1;
};

// The view as the program has it: a widget that shows its back buffer, handling the tracing and
// loader messages; the dialogs answer as scripted.
class TestView : public QWidget, public MsgReceiver, public SheetViewHost {
  public:
    // The widget and the back buffer get the same size, so paintEvent and Shot map view
    // coordinates one to one.
    TestView() {
        resize(kViewW, kViewH);
        ResizeBackBuffer(kViewW, kViewH);
    }

    // The update is posted as a queued call, so it happens only when the event loop runs. This is
    // why the test pumps events before taking each shot.
    void RequestRepaint() override {
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
    }
    void RepaintNow() override { repaint(); }
    MsgTarget ViewTarget() override { return MsgTarget(this); }
    MsgTarget MainTarget() override { return MsgTarget(&main); }
    void SetMainTitle(const std::wstring& text) override { title = text; }
    // Paints the whole view into the back buffer synchronously under g_drawLock, then schedules a
    // widget update. A Shot taken right after sees the new page without waiting on the event loop.
    void Invalidate() override {
        {
            std::lock_guard<std::mutex> hold(g_drawLock);
            kvr::DeviceContext& dc = SurfaceContext();
            PaintView(*this, dc, 0, 0);
        }
        update();
    }
    void SetHandCursor(bool) override {}
    kvr::RECT ClientRect() override { return {0, 0, kViewW, kViewH}; }
    void SetScrollPosition(int, int) override {}
    void SetFontFace(const std::wstring&) override {}
    bool RunNewDialog(ResourceChoice&) override { return false; }
    // Always accepts and hands back whatever the test stored in next. Cmd_OpenResource therefore
    // opens the resource the test chose.
    bool RunOpenDialog(const std::wstring&, ResourceChoice& choice, std::wstring&) override {
        choice = next;
        return true;
    }
    bool RunDeleteDialog(const std::wstring&, bool&) override { return false; }
    SettingsResult RunSettingsDialog() override { return SettingsResult::Cancelled; }
    void RunAccountDialog() override {}
    bool StartPrintPreview() override { return false; }

    // Sends the worker's stop and resume messages to the controller, so controller must be set
    // before tracing starts. Page-load results go to the loader's completion functions.
    // failedLoads lets the test assert that no load failed.
    LRESULT OnMessage(unsigned id, WPARAM, LPARAM) override {
        if (id == ZTM_TRACE_STOP) controller->OnTraceStop();
        if (id == ZTM_TRACE_RESUME) controller->OnTraceResume();
        if (id == ZTM_PAGE_LOADED) FinishPageLoad(*this);
        if (id == ZTM_PAGE_LOAD_FAILED) {
            ++failedLoads;
            CleanupFailedLoad(*this);
        }
        return 0;
    }

    // Copies the image under g_drawLock, so the shot is never taken while a paint is halfway
    // through. The copy stays the same even if the buffer is drawn to later.
    QImage Shot() {
        std::lock_guard<std::mutex> hold(g_drawLock);
        return BackBuffer()->Image().copy();
    }

    MainStub main;
    TracingViewController* controller = nullptr;
    ResourceChoice next;
    std::wstring title;
    int failedLoads = 0;

  protected:
    // Only blits the back buffer. All drawing happens in PaintView and the tracing worker, under
    // the same lock.
    void paintEvent(QPaintEvent*) override {
        std::lock_guard<std::mutex> hold(g_drawLock);
        QPainter painter(this);
        painter.drawImage(0, 0, BackBuffer()->Image());
    }
};

using kvr::test::PumpUntil;

std::filesystem::path ScreenFolder() {
    // The folder is relative to the current working directory and is created on every call if it
    // is missing.
    const auto folder = std::filesystem::current_path() / "tracing_screens";
    std::filesystem::create_directories(folder);
    return folder;
}

// A failed save records a non-fatal expectation, so the remaining checks still run.
void Save(const QImage& shot, const char* name) {
    const auto path = ScreenFolder() / name;
    EXPECT_TRUE(shot.save(QString::fromStdString(path.string()))) << path;
}

// A view pixel inside the stroke (0-based) of the glyph at the view position of its cell, with
// every pixel of the stroke's region.
struct StrokeArea {
    // inside stays {-1, -1} when no pixel of the region hit-tests back to this glyph and stroke.
    // Callers assert inside.x >= 0 before clicking.
    kvr::POINT inside{-1, -1};
    std::vector<kvr::POINT> pixels;
};
// Builds the stroke's polygon placed at cell and turns it into a region. It walks the region's
// bounding box and keeps every contained pixel. HitTest answers with 1-based indices, so for glyph
// 0, stroke 0 the first pixel that reports {1, 1} becomes inside. An empty polygon gives an empty
// area.
StrokeArea AreaOf(TracePage& page, int glyph, int stroke, kvr::POINT cell) {
    StrokeArea area;
    const auto polygon = page.Glyph(glyph).StrokePolygon(stroke, cell.x, cell.y);
    if (polygon.empty()) return area;
    const kvr::Region region = kvr::Region::FromPolygon(polygon);
    const kvr::RECT box = region.Box();
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            if (!region.Contains(x, y)) continue;
            area.pixels.push_back({x, y});
            const TracePage::Hit hit = page.HitTest(x, y);
            if (area.inside.x < 0 && hit.glyph == glyph + 1 && hit.stroke == stroke + 1) area.inside = {x, y};
        }
    }
    return area;
}

// Counts how many of the given pixels are exactly kRed.
int RedIn(const QImage& shot, const std::vector<kvr::POINT>& pixels) {
    int red = 0;
    for (const kvr::POINT p : pixels) red += shot.pixel(p.x, p.y) == kRed ? 1 : 0;
    return red;
}

// The cell bounds are inclusive on all four sides. A cellRect of {10, 10, 10 + pitch, 10 + pitch}
// therefore admits pitch + 1 pixels per side.
int RedOutside(const QImage& shot, const kvr::RECT& cell) {
    int red = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const bool inside = x >= cell.left && x <= cell.right && y >= cell.top && y <= cell.bottom;
            if (!inside && shot.pixel(x, y) == kRed) ++red;
        }
    }
    return red;
}

// Looks only at the current page's glyphs, from PageStart up to the smaller of GlyphCount and
// PageStart + CellsPerPage. For example, start 0 with 12 cells and 30 glyphs checks glyphs 0 to
// 11. Strokes with empty strips have nothing to animate and are skipped.
bool AllStrokesDone(TracePage& page) {
    const int start = page.PageStart();
    const int end = std::min(page.GlyphCount(), start + page.CellsPerPage());
    for (int i = start; i < end; ++i) {
        TraceGlyph& glyph = page.Glyph(i);
        for (int s = 0; s < glyph.StrokeCount(); ++s) {
            if (!glyph.Strips()[static_cast<size_t>(s)].empty() && !glyph.IsStrokeDone(s)) return false;
        }
    }
    return true;
}

}  // namespace

TEST(TracingEndToEnd, LessonClickDemoPracticePagesAndHover) {
    TempDir home;
    // Points the home and config environment variables into the temporary folder, so the settings
    // the program writes stay inside the test's directory.
    ScopedEnv kvrHome("KVR_HOME", home.path().string());
    ScopedEnv config("XDG_CONFIG_HOME", (home.path() / "config").string());
    CreateRegKey(g_regKeyPath);
    kvr::standin::ServiceConfig serviceConfig;
    serviceConfig.hashStrength = kvr::standin::HashStrength::Min;
    serviceConfig.database = home.path() / "service.db";
    // Uses the content shipped in the source tree, so the lesson opened below is real content.
    serviceConfig.contentDir = std::filesystem::path(KVR_SOURCE_DIR) / "data" / "content";
    serviceConfig.demoPassword = "secret99";
    std::unique_ptr<kvr::standin::ContentService> service;
    kvr::test::StandinHarness harness;
    ASSERT_TRUE(harness.Start(service, serviceConfig, std::make_shared<ScriptedPromptProvider>()));
    g_viewSettings.rows = 3;  // a short page, so that the lesson takes several

    GuiThreadScope gui;
    TestView view;
    view.show();
    {
        // state owns the page that the handler and the controller share. All three live in this
        // block, so they are destroyed before the settings are reset and the harness stops.
        CBookMsgHandler state(std::make_unique<ServiceSession>(), 1280, 800);
        CMiaoHongHandler handler(state.Page(), GlobalTraceQueue());
        handler.SetSleepHook(
            [](int ms) { std::this_thread::sleep_for(std::chrono::microseconds(ms > 0 ? 300 : 0)); });
        TracePage& page = state.Page();
        TracingViewController controller(view, handler, page);
        view.controller = &controller;

        // The first paint shows the home page and starts the worker.
        EXPECT_TRUE(g_pageLoading);
        // Before the first paint the loading flag is set. Showing home clears it, and only after
        // that is the worker started.
        Cmd_ShowHome(view);
        handler.StartWorker(view);
        EXPECT_FALSE(g_pageLoading);
        EXPECT_EQ(GetResourceType(), L"首页");
        Save(view.Shot(), "0-home.png");

        // "课文" -> a lesson.
        view.next = {L"课文/一年级上册/小手", L"课文", L"小手", L"课文/一年级上册", {}, 0};
        // Loading is asynchronous, so the test pumps events until g_pageLoading falls.
        ASSERT_TRUE(Cmd_OpenResource(view));
        ASSERT_TRUE(PumpUntil([] { return !g_pageLoading; }));
        ASSERT_EQ(view.failedLoads, 0);
        EXPECT_EQ(view.title, ApplicationTitle() + L"--课文/一年级上册/小手");
        ASSERT_GT(page.GlyphCount(), 10);
        ASSERT_GE(page.PageCount(), 2);
        ASSERT_GT(page.Glyph(0).StrokeCount(), 1);
        QImage shot = view.Shot();
        Save(shot, "1-lesson.png");
        // Counts pixels of the outline colour across the whole view. More than 2000 shows that the
        // lesson's character outlines were drawn.
        int outline = 0;
        for (int y = 0; y < kViewH; ++y) {
            for (int x = 0; x < kViewW; ++x) outline += shot.pixel(x, y) == qRgb(0xF4, 0xA6, 0xBB) ? 1 : 0;
        }
        EXPECT_GT(outline, 2000);

        // Click the first stroke of the first character: it animates in red inside its cell.
        const kvr::POINT cell0{10, 10};
        const int pitch = page.Pitch();
        // Spans one pitch on each side from the first cell's corner. RedOutside treats its edges
        // as inside.
        const kvr::RECT cellRect{cell0.x, cell0.y, cell0.x + pitch, cell0.y + pitch};
        const StrokeArea first = AreaOf(page, 0, 0, cell0);
        ASSERT_GE(first.inside.x, 0);
        // The click lands on a pixel that hit-tests to glyph 0, stroke 0, so the controller starts
        // animating that stroke.
        controller.OnLeftButtonDown(first.inside.x, first.inside.y);
        ASSERT_TRUE(PumpUntil([&] { return page.Glyph(0).IsStrokeDone(0); }));
        // A predicate that never holds, with a zero limit, gives pending events such as the queued
        // update one more chance to run before the shot.
        PumpUntil([] { return false; }, 0);
        shot = view.Shot();
        Save(shot, "2-clicked-stroke.png");
        // More than a third of the stroke's pixels must be red, and no red may appear outside the
        // clicked cell.
        EXPECT_GT(RedIn(shot, first.pixels), static_cast<int>(first.pixels.size()) / 3);
        EXPECT_EQ(RedOutside(shot, cellRect), 0);
        // The done list records stroke 0 of glyph 0 as finished.
        EXPECT_EQ(page.Glyph(0).DoneList(), L"0_");

        // "演示" animates every stroke of the page.
        controller.OnDemo();
        EXPECT_TRUE(controller.Demo());
        // A full page of strokes takes much longer than one stroke, hence the larger limit.
        ASSERT_TRUE(PumpUntil([&] { return AllStrokesDone(page); }, 180));
        shot = view.Shot();
        Save(shot, "3-demo.png");
        // Checking the second glyph's first stroke shows the demo went beyond the glyph that was
        // clicked earlier.
        const StrokeArea secondGlyph = AreaOf(page, 1, 0, page.CellPosition(1));
        EXPECT_GT(RedIn(shot, secondGlyph.pixels), static_cast<int>(secondGlyph.pixels.size()) / 3);

        // Practice: the second stroke first is refused, the first is taken.
        controller.OnPractice();
        EXPECT_TRUE(page.Practice());
        PumpUntil([] { return false; }, 0);
        const StrokeArea second = AreaOf(page, 0, 1, cell0);
        ASSERT_GE(second.inside.x, 0);
        // In practice mode this is the wrong stroke. The test waits for the trace queue to drain
        // and stops tracing, then expects an empty done list and no red in that stroke.
        controller.OnLeftButtonDown(second.inside.x, second.inside.y);
        ASSERT_TRUE(PumpUntil([] { return GlobalTraceQueue().LooksEmpty(); }));
        ASSERT_TRUE(handler.StopTracing());
        EXPECT_EQ(page.Glyph(0).DoneList(), L"");
        shot = view.Shot();
        Save(shot, "4-practice-wrong-stroke.png");
        EXPECT_EQ(RedIn(shot, second.pixels), 0);
        // The first stroke's pixel is reused, since the glyph and the cell have not moved.
        controller.OnLeftButtonDown(first.inside.x, first.inside.y);
        ASSERT_TRUE(PumpUntil([&] { return page.Glyph(0).IsStrokeDone(0); }));
        PumpUntil([] { return false; }, 0);
        shot = view.Shot();
        Save(shot, "5-practice-right-stroke.png");
        EXPECT_GT(RedIn(shot, first.pixels), static_cast<int>(first.pixels.size()) / 3);
        EXPECT_EQ(RedOutside(shot, cellRect), 0);

        // Next and previous page.
        controller.OnNextPage();
        EXPECT_FALSE(page.Practice());
        ASSERT_TRUE(PumpUntil([&] { return !controller.Turning(); }, 10));
        EXPECT_EQ(page.CurrentPage(), 2);
        // Repaints synchronously so the page buttons are reported. The expectation after the pump
        // checks the result separately, because the pump's own result is ignored.
        view.Invalidate();
        PumpUntil([&] { return view.main.previousEnabled == 1; }, 10);
        EXPECT_EQ(view.main.previousEnabled, 1);
        Save(view.Shot(), "6-next-page.png");
        controller.OnPrevPage();
        ASSERT_TRUE(PumpUntil([&] { return !controller.Turning(); }, 10));
        EXPECT_EQ(page.CurrentPage(), 1);
        view.Invalidate();
        PumpUntil([&] { return view.main.previousEnabled == 0; }, 10);
        EXPECT_EQ(view.main.previousEnabled, 0);

        // Hovering the second cell tells the information pane its character, once.
        const kvr::POINT cell1 = page.CellPosition(1);
        // Two moves one pixel apart inside the same cell must yield exactly one character message,
        // so the second move must not send the character again.
        controller.OnMouseMove(cell1.x + pitch / 2, cell1.y + pitch / 2);
        controller.OnMouseMove(cell1.x + pitch / 2 + 1, cell1.y + pitch / 2);
        ASSERT_TRUE(PumpUntil([&] { return !view.main.characters.empty(); }, 10));
        PumpUntil([] { return false; }, 0);
        EXPECT_EQ(view.main.characters, std::vector<std::wstring>{page.Glyph(1).GetCharacter()});
        Save(view.Shot(), "7-hover.png");

        // The worker is stopped while the handler, controller and page it uses are still alive.
        handler.StopWorker();
    }
    // g_viewSettings is global, so the short page set earlier is undone before the service stops.
    g_viewSettings.SetDefaults();
    harness.Stop(service);
}

// A QApplication must exist before TestView or any other widget is built.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
