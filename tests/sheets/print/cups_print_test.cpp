// Printing a lesson on a real CUPS printer: where a scheduler answers and has a CUPS-PDF printer,
// the job goes through the scheduler and the PDF it writes is read back; elsewhere the test skips.
#include <pwd.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "tests/sheets/print/print_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string RunText(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The name of a CUPS-PDF printer of the running scheduler, empty when there is none.
std::string CupsPdfPrinter() {
    if (RunText("lpstat -r 2>/dev/null").find("scheduler is running") == std::string::npos) return {};
    std::smatch match;
    const std::string devices = RunText("lpstat -v 2>/dev/null");
    return std::regex_search(devices, match, std::regex("device for ([^:]+): cups-pdf:/")) ? match[1].str()
                                                                                           : std::string();
}

// Where CUPS-PDF writes this user's files ("Out" of its configuration, ${HOME} by default).
fs::path CupsPdfOutput() {
    std::string out = "${HOME}/PDF";
    std::ifstream conf("/etc/cups/cups-pdf.conf");
    for (std::string line; std::getline(conf, line);) {
        if (line.rfind("Out ", 0) == 0) out = line.substr(4);
    }
    const passwd* user = getpwuid(getuid());
    const std::string home = user != nullptr ? user->pw_dir : "";
    const std::string name = user != nullptr ? user->pw_name : "";
    out = std::regex_replace(out, std::regex("\\$\\{HOME\\}"), home);
    out = std::regex_replace(out, std::regex("\\$\\{USER\\}"), name);
    return out;
}

std::set<fs::path> PdfFiles(const fs::path& folder) {
    std::set<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".pdf") files.insert(entry.path());
    }
    return files;
}

TEST_F(PrintJobTest, LessonPrintsThroughTheCupsScheduler) {
    const std::string printer = CupsPdfPrinter();
    if (printer.empty()) GTEST_SKIP() << "no CUPS scheduler with a CUPS-PDF printer answers here";
    const fs::path output = CupsPdfOutput();
    const std::set<fs::path> before = PdfFiles(output);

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
    fs::path written;
    for (int i = 0; i < 300 && written.empty(); ++i) {
        for (const fs::path& file : PdfFiles(output)) {
            if (!before.contains(file) && fs::file_size(file) > 0) written = file;
        }
        if (written.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(written.empty()) << "no new PDF in " << output;
    // CUPS-PDF rewrites the fonts without their text mapping, so the page is read back as a picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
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

}  // namespace
