// Pictures, stick drawings and exercise books printed through the real pipeline to PDF against the
// stand-in service and read back with poppler: true sizes, bands, every ruling, covers and refusals.
#include <QImage>
#include <QImageWriter>
#include <cstdio>
#include <fstream>
#include <regex>

#include "platform/gdi/qpainter_dc.h"
#include "platform/ui/msg_bridge.h"
#include "service/transfer/trans_manager.h"
#include "tests/sheets/print/print_fixture.h"
#include "tests/support/run_text.h"

namespace {

namespace fs = std::filesystem;

const std::wstring kSizedPicture = L"图片/尺寸测试.jpg";
const std::wstring kBrokenPicture = L"图片/坏图.jpg";
const std::wstring kSizedDrawing = L"简笔画/测试.jpg";
const std::wstring kEmptyPicture = L"图片/空图.jpg";
const std::wstring kEmptyDrawing = L"简笔画/空.jpg";

using kvr::test::PdfPages;
using kvr::test::RunText;

fs::path OutputFolder() {
    const fs::path folder = fs::current_path() / "print_output";
    fs::create_directories(folder);
    return folder;
}

// One page of the PDF as an image at the given resolution, kept in the test's output folder.
QImage RenderPage(const fs::path& pdf, int page, int dpi, const std::string& name) {
    const fs::path png = OutputFolder() / name;
    RunText("pdftoppm -r " + std::to_string(dpi) + " -aa no -aaVector no -png -f " + std::to_string(page) +
            " -l " + std::to_string(page) + " -singlefile '" + pdf.string() + "' '" + png.string() + "'");
    return QImage(QString::fromStdString(png.string() + ".png"));
}

// The pixels of the test pictures' blue.
QRect BlueBox(const QImage& image) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void AppendLine(const fs::path& file, const std::string& line) {
    std::ofstream out(file, std::ios::app);
    out << line << "\n";
}

class PictureJobTest : public PrintJobTest {
  protected:
    // The shipped content and pictures of the test's own: 600 × 400 pixels at 150 dpi, a drawing of
    // 504 × 700 pixels at 72 dpi, and bytes that are no picture.
    fs::path ContentDir() override {
        const fs::path dir = home_.path() / "content";
        fs::copy(PrintJobTest::ContentDir(), dir, fs::copy_options::recursive);
        auto write = [&](int width, int height, const fs::path& file) {
            QImage picture(width, height, QImage::Format_RGB32);
            picture.fill(QColor(20, 40, 200));
            QImageWriter(QString::fromStdString((dir / "files" / file).string()), "jpeg").write(picture);
        };
        write(600, 400, fs::path("图片") / "尺寸测试.jpg");
        write(504, 700, fs::path("简笔画") / "测试.jpg");
        std::ofstream(dir / "files" / "图片" / "坏图.jpg") << "this is no picture";
        std::ofstream(dir / "files" / "图片" / "空图.jpg");
        std::ofstream(dir / "files" / "简笔画" / "空.jpg");
        AppendLine(dir / "imgdpi.tsv", "图片/尺寸测试.jpg\t150,150");
        AppendLine(dir / "resources.tsv", "图片\t图片/尺寸测试.jpg\t尺寸测试\tjpg");
        AppendLine(dir / "resources.tsv", "图片\t图片/坏图.jpg\t坏图\tjpg");
        AppendLine(dir / "resources.tsv", "简笔画\t简笔画/测试.jpg\t测试\t简笔画");
        AppendLine(dir / "resources.tsv", "图片\t图片/空图.jpg\t空图\tjpg");
        AppendLine(dir / "resources.tsv", "简笔画\t简笔画/空.jpg\t空\t简笔画");
        return dir;
    }

    DialogEnd AnswerOptions(OptionsDialog& dialog) override {
        if (auto* book = dynamic_cast<CZuoYeBenDlg*>(&dialog)) {
            book->cover = cover_;
            book->pages = bookPages_;
            book->numberFormat = 1;
        }
        return PrintJobTest::AnswerOptions(dialog);
    }

    void SetUp() override {
        PrintJobTest::SetUp();
        gui_ = std::make_unique<GuiThreadScope>();
        auto setup = [this](CWSTransManager& manager) {
            manager.pool = &pool_;
            manager.library = lib_.get();
            manager.rowStartGap = std::chrono::milliseconds(0);
        };
        dispatch_->jpg.SetTransferSetup(setup);
        dispatch_->jianBiHua.SetTransferSetup(setup);
        dispatch_->zuoYeBen.SetTransferSetup(setup);
    }
    void TearDown() override {
        gui_.reset();
        PrintJobTest::TearDown();
    }

    // As the Open dialog leaves a resource that goes straight to print.
    void Open(const std::wstring& id) {
        std::wstring title, type;
        ASSERT_EQ(session_->GetTitleType(id, title, type), 1);
        subject_ = {};
        subject_.category = type;
        subject_.resourceId = id;
        subject_.folder = id.substr(0, id.rfind(L'/'));
        subject_.title = title;
        fs::remove(pdf_);
        Control().ClearCaptured();
    }

    // Printer pixels to the pixels of a page rendered at `dpi`.
    int At(int printerPixels, int dpi) const { return printerPixels * dpi / 600; }

    std::unique_ptr<GuiThreadScope> gui_;
    int cover_ = 1;
    int bookPages_ = 1;
};

// 600 × 400 pixels at 150 dpi print 4 × 2.67 inches, centred on the page.
TEST_F(PictureJobTest, PicturePrintsAtItsTrueSize) {
    Open(kSizedPicture);
    ASSERT_TRUE(controller_->Print(*printer_));
    EXPECT_EQ(PdfPages(pdf_), 1);
    const QImage page = RenderPage(pdf_, 1, 100, "picture-150dpi");
    ASSERT_FALSE(page.isNull());
    const QRect box = BlueBox(page);
    const int left = box.left(), right = box.right(), top = box.top(), bottom = box.bottom();
    EXPECT_NEAR(right - left + 1, 400, 2);
    EXPECT_NEAR(bottom - top + 1, 267, 2);
    EXPECT_NEAR(left, page.width() - 1 - right, 3);
    // The service's default picture margin of 15 mm above it.
    EXPECT_NEAR(top, 15 * 100 / 25.4, 2);
}

// 504 × 700 rows at 72 dpi: a full band of 598 rows, 7 × 8.31 inches, then 102 rows, 1.42 inches
// deep, with white below them.
TEST_F(PictureJobTest, StickDrawingPrintsOneBandPerPageAtItsTrueSize) {
    Open(kSizedDrawing);
    ASSERT_TRUE(controller_->Print(*printer_));
    EXPECT_EQ(maxPage_, 2);
    EXPECT_EQ(PdfPages(pdf_), 2);
    const std::string text = RunText("pdftotext -layout -enc UTF-8 '" + pdf_.string() + "' -");
    for (const char* expected : {"测", "试", "- 1 -", "- 2 -"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
    const int rows[] = {415, 71};
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QImage image = RenderPage(pdf_, page, 50, "stick-drawing-page" + std::to_string(page));
        ASSERT_FALSE(image.isNull());
        const QRect box = BlueBox(image);
        EXPECT_NEAR(box.width(), 350, 2);
        EXPECT_NEAR(box.height(), rows[page - 1], 2);
    }
    // Fetched once, decoded once: drawing the second page costs no transfer.
    EXPECT_EQ(Calls("getDpi"), 1);
}

// A real drawing of the service: one band per page under its title.
TEST_F(PictureJobTest, ServiceDrawingPrintsItsBands) {
    Open(L"简笔画/小猫.jpg");
    ASSERT_TRUE(controller_->Print(*printer_));
    EXPECT_EQ(maxPage_, 2);  // 1196 rows
    const std::string text = RunText("pdftotext -layout -enc UTF-8 '" + pdf_.string() + "' -");
    for (const char* expected : {"小", "猫", "- 1 -", "- 2 -"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
    RenderPage(pdf_, 1, 50, "service-drawing-page1");
}

// Bytes that are no picture, and a file of no bytes at all, are reported alike; nothing prints.
TEST_F(PictureJobTest, PictureThatDoesNotDecodeIsReportedAndNothingPrints) {
    for (const std::wstring& id : {kBrokenPicture, kEmptyPicture, kEmptyDrawing}) {
        SCOPED_TRACE(testing::PrintToString(id));
        Open(id);
        const size_t shown = script_->Count();
        EXPECT_FALSE(controller_->Print(*printer_));
        EXPECT_FALSE(fs::exists(pdf_));
        ASSERT_EQ(script_->Count(), shown + 1);
        EXPECT_EQ(script_->History().back().text, kBrokenPictureText);
        EXPECT_EQ(Calls("writePrintLog"), 0);
    }
}

// A stored copy that does not decode (torn while it was fetched) is reported once and forgotten:
// the next open fetches the file again and prints it.
TEST_F(PictureJobTest, StoredPictureThatDoesNotDecodeIsFetchedAgainNextTime) {
    for (const std::wstring& id : {kSizedPicture, kSizedDrawing}) {
        SCOPED_TRACE(testing::PrintToString(id));
        const std::string torn = "torn picture bytes";
        StoreCachedPic(*lib_, id, reinterpret_cast<const unsigned char*>(torn.data()), torn.size());
        Open(id);
        const size_t shown = script_->Count();
        EXPECT_FALSE(controller_->Print(*printer_));
        ASSERT_EQ(script_->Count(), shown + 1);
        EXPECT_EQ(script_->History().back().text, kBrokenPictureText);
        EXPECT_EQ(Calls("GetPartBinFile"), 0);  // the stored copy was taken as fresh

        Open(id);
        ASSERT_TRUE(controller_->Print(*printer_));
        EXPECT_GT(Calls("GetPartBinFile"), 0);
        EXPECT_EQ(script_->Count(), shown + 1);
        EXPECT_GE(PdfPages(pdf_), 1);
    }
}

// Each kind: the cover alone on page 1, then a ruled page whose first line runs across the ruling
// width at the top margin and whose next line is where the kind puts it; the page label below.
TEST_F(PictureJobTest, EveryExerciseBookPrintsItsRuling) {
    struct Case {
        const wchar_t* id;
        int (*second)(const ZuoYeBenItem&);  // the next horizontal line below the top one
        double minimumInk;                   // of that line (dotted lines are sparse)
    };
    const Case cases[] = {
        {L"作业本/笔记本", [](const ZuoYeBenItem& b) { return b.Band() + b.LineSpacing(); }, 0.9},
        {L"作业本/数学作业本", [](const ZuoYeBenItem& b) { return b.Band() + b.LineSpacing(); }, 0.9},
        {L"作业本/拼音本", [](const ZuoYeBenItem& b) { return b.LineSpacing(); }, 0.9},
        {L"作业本/生字本", [](const ZuoYeBenItem& b) { return b.Band(); }, 0.9},
        {L"作业本/田字格练习本", [](const ZuoYeBenItem& b) { return b.LineSpacing(); }, 0.3},
        {L"作业本/作文本", [](const ZuoYeBenItem& b) { return b.LineSpacing(); }, 0.9},
        {L"作业本/五线谱", [](const ZuoYeBenItem& b) { return b.Band(); }, 0.9},
        {L"作业本/英文本", [](const ZuoYeBenItem& b) { return b.Band(); }, 0.9},
    };
    const int dpi = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.id)));
        Open(c.id);
        ASSERT_TRUE(controller_->Print(*printer_));
        EXPECT_EQ(PdfPages(pdf_), 2);
        const std::string name = "book-" + std::to_string(&c - cases);
        const QImage cover = RenderPage(pdf_, 1, 50, name + "-cover");
        const QImage ruled = RenderPage(pdf_, 2, dpi, name + "-ruled");
        ASSERT_FALSE(cover.isNull());
        ASSERT_FALSE(ruled.isNull());

        const kvr::DeviceFacts facts = kvr::PrinterFacts(*printer_);
        const ZuoYeBenItem& book = dispatch_->zuoYeBen;
        const int x0 = At(facts.physicalOffsetX + book.Frame().leftMargin, dpi);
        const int x1 = At(facts.physicalOffsetX + book.Frame().leftMargin + book.RulingWidth(), dpi);
        const int top = facts.physicalOffsetY + book.Frame().topMargin;
        auto ink = [&](int printerY) {
            // The darkest of the rows the line may fall on.
            double best = 0;
            for (int y = At(printerY, dpi) - 1; y <= At(printerY, dpi) + 1; ++y) {
                int dark = 0;
                for (int x = x0 + 2; x < x1 - 2; ++x) dark += qGray(ruled.pixel(x, y)) < 220;
                best = std::max(best, static_cast<double>(dark) / (x1 - x0 - 4));
            }
            return best;
        };
        EXPECT_GT(ink(top), 0.9);
        EXPECT_GE(ink(top + c.second(book)), c.minimumInk);
        // Between the two lines the page is blank but for cell walls.
        const int between = top + c.second(book) / 2;
        if (c.second(book) >= 3 * 600 / dpi) {
            int dark = 0;
            for (int x = x0 + 2; x < x1 - 2; ++x) dark += qGray(ruled.pixel(x, At(between, dpi))) < 220;
            EXPECT_LT(static_cast<double>(dark) / (x1 - x0 - 4), 0.5);
        }
        // Nothing left of the ruling.
        int stray = 0;
        for (int y = 0; y < ruled.height(); ++y) {
            for (int x = 0; x < x0 - 3; ++x) stray += qGray(ruled.pixel(x, y)) < 220;
        }
        EXPECT_EQ(stray, 0);
        // The cover fills the page between the margins.
        int coverInk = 0;
        for (int y = 0; y < cover.height(); ++y) {
            for (int x = 0; x < cover.width(); ++x) coverInk += qGray(cover.pixel(x, y)) < 245;
        }
        EXPECT_GT(coverInk, cover.width() * cover.height() / 10);

        const std::string text = RunText("pdftotext -f 2 -l 2 -layout -enc UTF-8 '" + pdf_.string() + "' -");
        EXPECT_NE(text.find("第"), std::string::npos) << text;
    }
}

// Without the cover nothing is fetched, so a service that cannot send files does not stop the ruled
// pages; with the cover on the same failure stops the job before anything prints.
TEST_F(PictureJobTest, CoverFetchOnlyMattersWhenTheCoverPrints) {
    Control().SetScript("getSysBinFile", kvr::standin::Script::Of(kvr::standin::ScriptKind::HttpError));
    Control().SetScript("GetPartBinFile", kvr::standin::Script::Of(kvr::standin::ScriptKind::HttpError));
    cover_ = 0;
    bookPages_ = 3;
    Open(L"作业本/英文本");
    ASSERT_TRUE(controller_->Print(*printer_));
    EXPECT_EQ(PdfPages(pdf_), 3);
    EXPECT_EQ(Calls("getSysBinFile") + Calls("GetPartBinFile"), 0);
    const std::string text = RunText("pdftotext -layout -enc UTF-8 '" + pdf_.string() + "' -");
    EXPECT_TRUE(std::regex_search(text, std::regex("第 3 页"))) << text;

    cover_ = 1;
    Open(L"作业本/英文本");
    EXPECT_FALSE(controller_->Print(*printer_));
    EXPECT_FALSE(fs::exists(pdf_));
}

}  // namespace
