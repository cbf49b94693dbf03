// Printing a lesson on a real CUPS printer: where a scheduler answers and has a CUPS-PDF printer,
// the job goes through the scheduler and the PDF it writes is read back; elsewhere the test skips,
// or fails when CI is set.
#include <QImage>
#include <regex>

#include "tests/sheets/print/print_fixture.h"
#include "tests/support/cups_pdf.h"

namespace {

namespace fs = std::filesystem;
using namespace kvr::test;

TEST_F(PrintJobTest, LessonPrintsThroughTheCupsScheduler) {
    const std::string printer = CupsPdfPrinter();
    if (printer.empty()) {
        if (CupsPdfRequired()) FAIL() << "CI is set, but no CUPS scheduler with a CUPS-PDF printer answers";
        GTEST_SKIP() << "no CUPS scheduler with a CUPS-PDF printer answers here";
    }
    const fs::path output = CupsPdfOutput();
    const PdfSnapshot before = PdfFiles(output);

    printer_->setOutputFileName(QString());
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(QString::fromStdString(printer));
    OpenResource(L"课文/三年级上册/爷爷的菜园");
    ASSERT_TRUE(controller_->Print(*printer_));

    const auto logs = Control().Captured("writePrintLog");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].request.Text("printer").rfind(printer + "####", 0), 0u);
    EXPECT_NE(logs[0].request.Text("printer").find("####cups-pdf:/"), std::string::npos)
        << logs[0].request.Text("printer");

    // The scheduler writes the file on its own time; wait for it with a bound.
    const fs::path written = WaitForWrittenPdf(printer, output, before, std::chrono::seconds(60));
    ASSERT_FALSE(written.empty()) << "no new PDF in " << output << " of a finished job within 60 s";
    // CUPS-PDF rewrites the fonts without their text mapping, so the page is read back as a picture.
    const fs::path folder = fs::current_path() / "print_output";
    fs::create_directories(folder);
    const fs::path kept = folder / "cups-lesson.pdf";
    fs::copy_file(written, kept, fs::copy_options::overwrite_existing);
    fs::remove(written);
    const std::string info = RunText("pdfinfo '" + kept.string() + "'");
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+1\\n"))) << info;
    const fs::path png = folder / "cups-lesson-page1";
    RunText("pdftoppm -r 60 -png -singlefile '" + kept.string() + "' '" + png.string() + "' 2>/dev/null");
    QImage page(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    auto dark = [&](int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) count += qGray(page.pixel(x, y)) < 96 ? 1 : 0;
        }
        return count;
    };
    // 60 dpi: the grid's first rows lie between 45 and 100 mm from the top; 10 mm of side margin.
    const int mm10 = 24;
    EXPECT_GT(dark(3 * mm10, 45 * 60 / 25, page.width() - 3 * mm10, 100 * 60 / 25), 2000);
    EXPECT_EQ(dark(0, 0, mm10, page.height()), 0);
}

// A job counts once the scheduler holds it: a queue that refuses it costs nothing and says so, a
// stopped queue that takes it keeps it and charges it.
TEST_F(PrintJobTest, OnlyAJobTheSchedulerHoldsIsCharged) {
    struct Case {
        const char* name;
        std::string queue;
        bool charged;
    };
    const Case cases[] = {
        {"refusing queue", RefusingCupsQueue(), false},
        {"stopped queue", StoppedCupsQueue(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.queue.empty()) {
            if (CupsPdfRequired()) FAIL() << "CI is set, but the scheduler has no " << c.name;
            GTEST_SKIP() << "the scheduler here has no " << c.name;
        }
        printer_->setOutputFileName(QString());
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(QString::fromStdString(c.queue));
        ASSERT_EQ(printer_->printerName().toStdString(), c.queue);
        OpenResource(L"课文/三年级上册/爷爷的菜园");
        const int pointsBefore = Points();
        const size_t shownBefore = script_->Count();
        const bool heldBefore = !RunText("lpstat -o '" + c.queue + "' 2>/dev/null").empty();

        EXPECT_EQ(controller_->Print(*printer_), c.charged);
        EXPECT_EQ(Calls("writePrintLog"), c.charged ? 1 : 0);
        EXPECT_EQ(Points(), c.charged ? pointsBefore - 1 : pointsBefore);
        EXPECT_EQ(script_->Count(), shownBefore + (c.charged ? 0 : 1));
        if (!c.charged) {
            EXPECT_TRUE(controller_->OutputFailed());
            EXPECT_EQ(script_->History().back().text, kPrintFailedText);
        }
        // The stopped queue keeps the job; it goes, so that the queue is as it was.
        const bool held = !RunText("lpstat -o '" + c.queue + "' 2>/dev/null").empty();
        EXPECT_EQ(held, c.charged || heldBefore);
        if (c.charged) RunText("cancel -a '" + c.queue + "' 2>/dev/null");
    }
}

}  // namespace
