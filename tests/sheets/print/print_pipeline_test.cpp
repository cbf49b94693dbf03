// The print pipeline end to end against the stand-in service: a lesson printed to PDF and read back
// with poppler, the point check and the print log, the preview, and the refusals.
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/gdi/qpainter_dc.h"
#include "platform/ui/msg_bridge.h"
#include "sheets/print/print_commands.h"
#include "sheets/print/print_preview.h"
#include "tests/sheets/print/print_fixture.h"
#include "tests/support/pump_until.h"
#include "tests/support/run_text.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;

const std::wstring kLesson = L"课文/三年级上册/爷爷的菜园";
const std::wstring kTable = L"生字表/一年级上册/一年级上册生字表";

using kvr::test::PdfPages;
using kvr::test::RunText;

// The folder the test writes its pictures to, beside the test program's working folder.
fs::path OutputFolder() {
    const fs::path folder = fs::current_path() / "print_output";
    fs::create_directories(folder);
    return folder;
}

// Rows of ten per line of text, ten rows per page, counted line by line.
int LessonPages(const std::wstring& text) {
    int rows = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        const size_t length = (end == std::wstring::npos ? text.size() : end + 1) - start;
        rows += static_cast<int>((length + 9) / 10);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return (rows + 9) / 10;
}

int DarkPixels(const QImage& image, int left, int top, int right, int bottom) {
    int dark = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
        for (int x = std::max(0, left); x < std::min(image.width(), right); ++x) {
            if (qGray(image.pixel(x, y)) < 96) ++dark;
        }
    }
    return dark;
}

TEST_F(PrintJobTest, LessonPrintsToPdfWithTitlePinyinFooterAndOutlinesInTheCells) {
    OpenResource(kLesson);
    ASSERT_TRUE(controller_->Print(*printer_));
    EXPECT_EQ(defaultLayout_, KeWenItem::kTracing);  // the dialog starts with its own preset
    EXPECT_EQ(maxPage_, LessonPages(subject_.pageText));
    EXPECT_FALSE(printing_);

    const std::string info = RunText("pdfinfo '" + pdf_.string() + "'");
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_EQ(PdfPages(pdf_), maxPage_) << info;

    const std::string text = RunText("pdftotext -layout -enc UTF-8 '" + pdf_.string() + "' -");
    for (const char* expected : {"爷", "菜", "园", "yé", "cài", "yuán", "shū"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
    EXPECT_TRUE(std::regex_search(text, std::regex("共1页\\s+第1页"))) << text;

    // One advertising line for the whole job; one log with the job's pages and copies.
    EXPECT_EQ(Calls("GetAD"), 1);
    const auto logs = Control().Captured("writePrintLog");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].request.Number("npage"), 1);
    EXPECT_EQ(logs[0].request.Number("ncopy"), 1);
    EXPECT_EQ(logs[0].request.Text("tag"), "课文/三年级上册/爷爷的菜园");
    EXPECT_EQ(logs[0].request.Text("printer"), "PDF####PDF####file");
    EXPECT_EQ(Points(), 99);

    // Page 1 at 60 dpi: ink inside the cells of the first row, none in the side margins.
    const fs::path png = OutputFolder() / "lesson-page1";
    RunText("pdftoppm -r 60 -png -f 1 -l 1 -singlefile '" + pdf_.string() + "' '" + png.string() + "'");
    QImage page(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    const kvr::DeviceFacts facts = kvr::PrinterFacts(*printer_);
    const KeWenItem& item = dispatch_->keWen;
    auto at60 = [](int printerPixels) { return printerPixels / 10; };
    const int gridTop = facts.physicalOffsetY + item.Frame().topMargin + item.RowGap() + 1;
    int inked = 0;
    for (int i = 0; i < 10; ++i) {
        const int x =
            facts.physicalOffsetX + item.Frame().leftMargin + 1 + i * (item.Cell() + item.ColumnGap());
        const int inset = item.Cell() / 5;
        if (DarkPixels(page, at60(x + inset), at60(gridTop + inset), at60(x + item.Cell() - inset),
                       at60(gridTop + item.Cell() - inset)) > 10) {
            ++inked;
        }
    }
    EXPECT_GE(inked, 9);
    const int leftEdge = at60(facts.physicalOffsetX + item.Frame().leftMargin) - 1;
    const int rightEdge = at60(facts.physicalOffsetX + item.Frame().pageWidth - item.Frame().leftMargin) + 1;
    EXPECT_EQ(DarkPixels(page, 0, 0, leftEdge, page.height()), 0);
    EXPECT_EQ(DarkPixels(page, rightEdge, 0, page.width(), page.height()), 0);
}

// Pages 2 to 4 twice need 6 points: the tip and nothing printed below that, one print and one log
// from it on; a balance that cannot be read is a network failure.
TEST_F(PrintJobTest, PointCheckGuardsRealPrinting) {
    struct Case {
        const char* name;
        int balance;
        bool serviceDown;
        bool prints;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"five points", 5, false, false, L"您的打印点数不足"},
        {"six points", 6, false, true, nullptr},
        {"balance unreadable", 100, true, false, kPointsUnreadableText},
    };
    int user = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "user" + std::to_string(++user);
        ASSERT_GT(service_->Store().AddUser(name, "secret99", c.balance, 0), 0);
        g_userName.Set(std::wstring(name.begin(), name.end()));
        if (c.serviceDown) {
            Control().SetScript("GetPoint", kvr::standin::Script::Of(kvr::standin::ScriptKind::HttpError));
        }
        fs::remove(pdf_);
        OpenResource(kTable);
        from_ = 2;
        to_ = 4;
        copies_ = 2;
        const size_t shownBefore = script_->Count();

        EXPECT_EQ(controller_->Print(*printer_), c.prints);
        EXPECT_EQ(fs::exists(pdf_), c.prints);
        const auto logs = Control().Captured("writePrintLog");
        if (c.prints) {
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0].request.Number("npage"), 3);
            EXPECT_EQ(logs[0].request.Number("ncopy"), 2);
            EXPECT_EQ(service_->Store().GetPoints(name), 0);
            EXPECT_EQ(PdfPages(pdf_), 6);  // three pages, each copy in turn
        } else {
            EXPECT_TRUE(logs.empty());
            EXPECT_EQ(service_->Store().GetPoints(name), c.balance);
        }
        if (c.message != nullptr) {
            const auto history = script_->History();
            ASSERT_GT(history.size(), shownBefore);
            EXPECT_NE(history.back().text.find(c.message), std::wstring::npos);
        }
        Control().ClearScripts();
    }
}

TEST_F(PrintJobTest, PreviewTurnsPagesAndZoomsWithoutPointsOrLog) {
    OpenResource(kTable);
    int pages = 0;
    bool sawPrinting = false;
    QImage first;
    QImage zoomed;
    int keptRenders = 0;
    QTimer::singleShot(0, [&] {
        PrintPreviewDialog* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = dynamic_cast<PrintPreviewDialog*>(w)) preview = p;
        }
        ASSERT_NE(preview, nullptr);
        sawPrinting = printing_;
        dispatch_->GetPageCount(pages);
        first = preview->Shown();
        // The advertising line may come in between and draw the first page again.
        const int rendersBefore = preview->RenderCount();
        preview->Button(QStringLiteral("下一页"))->click();
        EXPECT_EQ(preview->CurrentPage(), 2);
        preview->Button(QStringLiteral("上一页"))->click();
        EXPECT_EQ(preview->Shown(), first);  // the kept page comes back unchanged
        keptRenders = preview->RenderCount() - rendersBefore + 1;
        preview->Button(QStringLiteral("放大"))->click();
        zoomed = preview->Shown();
        preview->grab().save(QString::fromStdString((OutputFolder() / "preview.png").string()));
        preview->Button(QStringLiteral("关闭"))->click();
    });
    EXPECT_TRUE(controller_->Preview(*printer_, nullptr));
    EXPECT_TRUE(sawPrinting);
    EXPECT_FALSE(printing_);
    EXPECT_GT(pages, 2);
    EXPECT_EQ(keptRenders, 2);
    EXPECT_GT(zoomed.width(), first.width());
    EXPECT_GT(DarkPixels(first, 0, 0, first.width(), first.height()), 1000);
    EXPECT_EQ(printDialogs_, 0);
    EXPECT_EQ(Calls("GetPoint"), 0);
    EXPECT_EQ(Calls("writePrintLog"), 0);
    EXPECT_EQ(Calls("GetAD"), 1);
    EXPECT_FALSE(fs::exists(pdf_));

    // Printing from the preview checks the points and logs what was previewed.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = dynamic_cast<PrintPreviewDialog*>(w)) p->Button(QStringLiteral("打印"))->click();
        }
    });
    EXPECT_TRUE(controller_->Preview(*printer_, nullptr));
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_EQ(Calls("GetPoint"), 1);
    EXPECT_EQ(Calls("writePrintLog"), 1);
    EXPECT_EQ(PdfPages(pdf_), pages);
}

// With the advertising call stalled, the preview shows its pages at once and fills the line in
// when the answer comes, without the wait of the call's retries.
TEST_F(PrintJobTest, APreviewShowsItsPagesBeforeTheAdvertComes) {
    GuiThreadScope gui;
    OpenResource(kLesson);
    kvr::standin::Script stall = kvr::standin::Script::Of(kvr::standin::ScriptKind::Delay, 1);
    stall.delay = std::chrono::minutes(5);
    Control().SetScript("GetAD", stall);
    int callsWhenShown = -1;
    QImage before;
    QImage after;
    QTimer::singleShot(0, [&] {
        PrintPreviewDialog* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = dynamic_cast<PrintPreviewDialog*>(w)) preview = p;
        }
        ASSERT_NE(preview, nullptr);
        callsWhenShown = Calls("GetAD");
        before = preview->Shown();
        // Releases the stalled answer: the stand-in drops it and answers the next attempt.
        Control().Interrupt();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (preview->Shown() == before && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        after = preview->Shown();
        preview->Button(QStringLiteral("关闭"))->click();
    });
    EXPECT_TRUE(controller_->Preview(*printer_, nullptr));
    Control().Resume();
    EXPECT_LE(callsWhenShown, 1) << "the pages waited for the advertising call's retries";
    ASSERT_FALSE(before.isNull());
    EXPECT_NE(after, before) << "the advertising line never came";
    // The grey line at the foot of the page.
    const auto footInk = [](const QImage& page) {
        int ink = 0;
        for (int y = page.height() * 88 / 100; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
        }
        return ink;
    };
    EXPECT_GT(footInk(after), footInk(before));
    EXPECT_EQ(Calls("GetAD"), 2);
}

// The session's account with its advertising call held until the test lets it go, or a bound passes
// (a close that waited for the call returns only then).
class HeldAdvertAccount : public PrintAccount {
  public:
    static constexpr std::chrono::seconds kHold{20};

    explicit HeldAdvertAccount(PrintAccount& inner) : inner_(inner) {}
    bool CheckCommand() override { return inner_.CheckCommand(); }
    bool GetPoints(int& points) override { return inner_.GetPoints(points); }
    std::vector<std::wstring> GetTip(const std::wstring& flag) override { return inner_.GetTip(flag); }
    std::wstring GetAdvert() override {
        started = true;
        {
            std::unique_lock hold(lock_);
            if (!released_.wait_for(hold, kHold, [this] { return open_; })) heldToTheBound = true;
        }
        std::wstring advert = inner_.GetAdvert();
        returned = true;
        return advert;
    }
    void WritePrintLog(const std::wstring& resourceId, int copies, int pages, const std::wstring& device,
                       const std::wstring& tag) override {
        inner_.WritePrintLog(resourceId, copies, pages, device, tag);
    }
    void Release() {
        std::lock_guard hold(lock_);
        open_ = true;
        released_.notify_all();
    }

    std::atomic<bool> started{false};
    std::atomic<bool> heldToTheBound{false};
    std::atomic<bool> returned{false};

  private:
    PrintAccount& inner_;
    std::mutex lock_;
    std::condition_variable released_;
    bool open_ = false;
};

class PreviewCloseTest : public PrintJobTest {
  protected:
    void SetUp() override {
        PrintJobTest::SetUp();
        held_ = std::make_unique<HeldAdvertAccount>(*account_);
        MakeDispatch(*held_);
    }
    void TearDown() override {
        held_->Release();
        controller_.reset();
        dispatch_.reset();
        held_.reset();
        PrintJobTest::TearDown();
    }
    std::unique_ptr<HeldAdvertAccount> held_;
};

// Closing a preview returns while its advertising call still runs; the call goes on elsewhere, and
// its answer reaches neither the closed preview nor the dispatch.
TEST_F(PreviewCloseTest, ClosingAPreviewDoesNotWaitForItsAdvertCall) {
    GuiThreadScope gui;
    OpenResource(kLesson);
    QTimer::singleShot(0, [&] {
        PrintPreviewDialog* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = dynamic_cast<PrintPreviewDialog*>(w)) preview = p;
        }
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(kvr::test::WaitUntil("the advertising call", std::chrono::seconds(10),
                                         [&] { return held_->started.load(); }));
        preview->Button(QStringLiteral("关闭"))->click();
    });
    EXPECT_TRUE(controller_->Preview(*printer_, nullptr));
    const bool closedWhileHeld = !held_->heldToTheBound && !held_->returned;
    EXPECT_TRUE(closedWhileHeld) << "the close waited for the advertising call";
    EXPECT_EQ(dispatch_->AdvertFetches().Running(), closedWhileHeld ? 1u : 0u);
    const kvr::DeviceFacts facts = kvr::PrinterFacts(*printer_);
    const QImage closed = RenderPreviewPage(*dispatch_, facts, 1, 0.1);

    held_->Release();
    EXPECT_TRUE(kvr::test::PumpUntil([&] { return dispatch_->AdvertFetches().Running() == 0; }, 30))
        << "the advertising call did not end";
    EXPECT_EQ(Calls("GetAD"), 1);
    // The line that came is nobody's: the page draws as it did when the preview closed.
    EXPECT_EQ(RenderPreviewPage(*dispatch_, facts, 1, 0.1), closed);
}

// Scaled down to the screen, the printer's one-pixel cell outlines stay solid black lines.
TEST_F(PrintJobTest, PreviewKeepsThinLinesSolid) {
    OpenResource(kTable);
    ASSERT_TRUE(dispatch_->Prepare());
    const kvr::DeviceFacts facts = kvr::PrinterFacts(*printer_);
    const double factor = 96.0 / 600.0;
    const QImage page = RenderPreviewPage(*dispatch_, facts, 1, factor);
    const SZBItem& item = dispatch_->szb;
    const int x = static_cast<int>((facts.physicalOffsetX + item.Frame().leftMargin + 1) * factor);
    const int top =
        static_cast<int>((facts.physicalOffsetY + item.Frame().topMargin + item.RowGap() + 1) * factor);
    const int height = static_cast<int>(item.Cell() * factor);
    int black = 0;
    for (int y = top + 2; y < top + height - 2; ++y) {
        int darkest = 255;
        for (int dx = -1; dx <= 1; ++dx) darkest = std::min(darkest, qGray(page.pixel(x + dx, y)));
        black += darkest < 64 ? 1 : 0;
    }
    EXPECT_EQ(black, height - 4);
}

// A job whose output cannot be written is reported as failed and costs nothing: a device that takes
// no data (Qt's PDF output does not notice) and a folder that is a file (nothing can be opened).
TEST_F(PrintJobTest, FailedOutputIsReportedAndChargesNothing) {
    struct Case {
        const char* name;
        fs::path output;
        const wchar_t* message;
    };
    const fs::path blocker = home_.path() / "a-file";
    std::ofstream(blocker) << "not a folder";
    const Case cases[] = {
        {"device full", "/dev/full", kPrintFailedText},
        {"folder is a file", blocker / "out.pdf", kPrintStartFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenResource(kLesson);
        printer_->setOutputFileName(QString::fromStdString(c.output.string()));
        const size_t shownBefore = script_->Count();
        EXPECT_FALSE(controller_->Print(*printer_));
        EXPECT_FALSE(printing_);
        EXPECT_EQ(Calls("writePrintLog"), 0);
        EXPECT_EQ(Points(), 100);
        ASSERT_EQ(script_->Count(), shownBefore + 1);
        EXPECT_EQ(script_->History().back().text, c.message);
    }
}

// Qt's PDF writer stays broken after a failed write: the view's commands print the next job on a new
// printer with the same choices, whole and charged once.
TEST_F(PrintJobTest, ViewCommandsPrintAgainAfterAFailedOutput) {
    OpenResource(kTable);
    ViewPrintCommands commands(
        {[this] { return subject_; }, session_.get(), [] {}, [] { return false; }, &printing_});
    commands.Dispatch().szb = dispatch_->szb;
    commands.Printer().setOutputFormat(QPrinter::PdfFormat);
    commands.Printer().setOutputFileName(QStringLiteral("/dev/full"));
    EXPECT_FALSE(commands.OnFileDirectPrint(nullptr));
    ASSERT_EQ(script_->Count(), 1u);
    EXPECT_EQ(script_->History().back().text, kPrintFailedText);
    EXPECT_EQ(Calls("writePrintLog"), 0);

    commands.Printer().setOutputFileName(QString::fromStdString(pdf_.string()));
    ASSERT_TRUE(commands.OnFileDirectPrint(nullptr));
    int pages = 0;
    ASSERT_TRUE(dispatch_->Prepare() && dispatch_->GetPageCount(pages));
    EXPECT_EQ(PdfPages(pdf_), pages);
    EXPECT_EQ(Calls("writePrintLog"), 1);
    EXPECT_EQ(Points(), 100 - pages);
    EXPECT_EQ(script_->Count(), 1u);
}

// Without the advertising text the sheet prints with an empty line and no prompt.
TEST_F(PrintJobTest, AdvertFailurePrintsSilently) {
    OpenResource(kLesson);
    Control().SetScript("GetAD", kvr::standin::Script::Of(kvr::standin::ScriptKind::HttpError));
    ASSERT_TRUE(controller_->Print(*printer_));
    EXPECT_EQ(script_->Count(), 0u);
    EXPECT_EQ(Calls("writePrintLog"), 1);
    const std::string text = RunText("pdftotext -layout -enc UTF-8 '" + pdf_.string() + "' -");
    EXPECT_EQ(text.find("每天练字"), std::string::npos);
    EXPECT_NE(text.find("共1页"), std::string::npos);
}

// While a page loads the loader owns the tracing page: the view's print commands do nothing.
TEST_F(PrintJobTest, ViewCommandsWaitForTheLoader) {
    OpenResource(kLesson);
    bool loading = true;
    ViewPrintCommands commands(
        {[this] { return subject_; }, session_.get(), [] {}, [&] { return loading; }, &printing_});
    commands.Printer().setOutputFormat(QPrinter::PdfFormat);
    commands.Printer().setOutputFileName(QString::fromStdString(pdf_.string()));
    EXPECT_FALSE(commands.OnFilePrintPreview(nullptr));
    EXPECT_FALSE(commands.OnFilePrint(nullptr));
    EXPECT_FALSE(commands.OnFileDirectPrint(nullptr));
    EXPECT_EQ(script_->Count(), 0u);
    EXPECT_EQ(Control().TotalCalls(), 0);

    // Loaded: direct print shows the real options dialog (accepted with its preset) and prints every
    // page without the print dialog.
    loading = false;
    commands.Dispatch().keWen = dispatch_->keWen;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = dynamic_cast<QDialog*>(w); d != nullptr && d->isVisible()) d->accept();
        }
    });
    EXPECT_TRUE(commands.OnFileDirectPrint(nullptr));
    EXPECT_EQ(PdfPages(pdf_), 1);
    EXPECT_EQ(Calls("writePrintLog"), 1);
}

TEST_F(PrintJobTest, RefusalsAndCancelsPrintNothing) {
    struct Case {
        const char* name;
        std::wstring category;
        DialogEnd options;
        bool printDialog;
        bool quitting;
        const wchar_t* message;
        int optionDialogs;
    };
    const Case cases[] = {
        // A picture of the lesson's id: its files cannot be fetched, so nothing prepares.
        {"preparation fails", L"jpg", DialogEnd::kOk, true, false, nullptr, 0},
        {"unknown category", L"首页", DialogEnd::kOk, true, false, kUnsupportedPrintText, 0},
        {"options cancelled", L"课文", DialogEnd::kCancel, true, false, nullptr, 1},
        {"print dialog cancelled", L"课文", DialogEnd::kOk, false, false, nullptr, 1},
        {"quitting", L"课文", DialogEnd::kOk, true, true, nullptr, 0},
        {"a table without printable characters", L"生字表", DialogEnd::kOk, true, false,
         L"没有可以打印的内容。", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenResource(kLesson);
        subject_.category = c.category;
        if (c.category == L"生字表") subject_.pageText = L"abc";
        optionsAnswer_ = c.options;
        printAnswer_ = c.printDialog;
        g_appQuitting = c.quitting;
        optionDialogs_ = 0;
        closeRequests_ = 0;
        const size_t shownBefore = script_->Count();
        EXPECT_FALSE(controller_->Print(*printer_));
        g_appQuitting = false;
        EXPECT_FALSE(fs::exists(pdf_));
        EXPECT_EQ(Calls("writePrintLog"), 0);
        EXPECT_EQ(optionDialogs_, c.optionDialogs);
        EXPECT_EQ(closeRequests_, c.quitting ? 1 : 0);
        if (c.message != nullptr) {
            ASSERT_EQ(script_->Count(), shownBefore + 1);
            EXPECT_EQ(script_->History().back().text, c.message);
        }
    }
}

}  // namespace
