// A bound book of about forty pages of every kind of item (lessons, poems, plain texts, a character
// table, idiom fill-ins, Schulte tables, drills, an exercise book, a stick drawing, a picture,
// generated exercise cards and a card set) prepared from a warm cache and printed to PDF at 600 dpi,
// against the in-process stand-in service. Counters: pages, the preparation, the median and the
// slowest page, and the slowest page over the median.
#include <benchmark/benchmark.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gdi/qpainter_dc.h"
#include "platform/ui/msg_bridge.h"
#include "service/calls/service_globals.h"
#include "service/calls/soap_pool.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_card_maker.h"
#include "sheets/print/print_dispatch.h"
#include "standin/service/content_service.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kBookList[] =
    "课文/一年级上册/小手\t1\t1\n"
    "小学数学题-一年级-20以内进位加法\t3\t0\n"
    "小学成语填空练习题/成语填空\t2\t0\n"
    "课文/一年级上册/数一数\t1\t1\n"
    "益智—提高注意力/舒尔特表\t2\t5\n"
    "文本/写字姿势歌\t1\t0\n"
    "作业本/田字格练习本\t4\t0\n"
    "课文/一年级上册/日出\t1\t2\n"
    "幼儿算术题/十以内加减法\t5\t0\n"
    "题卡/一年级数学题卡集\t1\t0\n"
    "简笔画/小猫.jpg\t1\t0\n"
    "唐诗/一年级上册/画\t1\t1\n"
    "图片/夜空.jpg\t1\t0\n"
    "文本/笔顺规则\t1\t0\n"
    "简笔画/太阳花.jpg\t1\t0\n"
    "文本/家长须知\t1\t0\n"
    "课文/一年级上册/雨点\t1\t0\n"
    "唐诗/一年级上册/咏鹅\t1\t0\n";

class NoAccount : public PrintAccount {
  public:
    bool CheckCommand() override { return true; }
    bool GetPoints(int& points) override {
        points = 1000;
        return true;
    }
    std::vector<std::wstring> GetTip(const std::wstring&) override { return {}; }
    std::wstring GetAdvert() override { return L"每天练字十分钟，一笔一画写端正。"; }
    void WritePrintLog(const std::wstring&, int, int, const std::wstring&, const std::wstring&) override {}
};

// The program folder, the stand-in on a copy of the content with the bench's book, and the dispatch.
struct BookJob {
    QTemporaryDir home;
    std::unique_ptr<kvr::standin::ContentService> service;
    SoapPool pool;
    std::unique_ptr<KVRResLib> lib;
    NoAccount account;
    PrintSubject subject;
    std::unique_ptr<PrintDispatch> dispatch;

    bool Start() {
        const fs::path root = home.path().toStdString();
        const fs::path source = fs::path(KVR_SOURCE_DIR) / "data";
        setenv("KVR_HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        fs::create_directories(root / "servicedata");
        fs::copy(source / "content", root / "servicedata/content", fs::copy_options::recursive);
        fs::create_directory_symlink(source / "glyphs", root / "servicedata/glyphs");
        fs::create_directory_symlink(source / "reslib", root / "servicedata/reslib");
        fs::create_directory_symlink(source / "lib", root / "servicedata/lib");
        fs::create_directory_symlink(source / "lib", root / "lib");
        fs::create_directories(root / "TMP");
        std::ofstream(root / "servicedata/content/texts/合订本/bench.txt") << kBookList;

        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = root / "service.db";
        config.contentDir = root / "servicedata/content";
        config.demoPassword = "secret99";
        service = std::make_unique<kvr::standin::ContentService>(config, kvr::standin::MakeSoapCodec());
        std::string error;
        if (!service->Start(0, error)) return false;
        g_endpointOverride = service->Address();
        g_userName.Set(L"demo");
        lib = std::make_unique<KVRResLib>(QString(home.path() + "/KVRResLib/").toStdWString());
        SetCardLookupLibrary(lib.get());

        dispatch = std::make_unique<PrintDispatch>([this] { return subject; }, account,
                                                   [](OptionsDialog&) { return DialogEnd::kOther; });
        SheetTransfer transfer;
        transfer.pool = &pool;
        transfer.library = lib.get();
        dispatch->book.transfer = transfer;
        subject.category = L"book";
        subject.resourceId = L"合订本/bench";
        // The first preparation fills the cache.
        return dispatch->Prepare();
    }
    ~BookJob() {
        dispatch.reset();
        SetCardLookupLibrary(nullptr);
        lib.reset();
        if (service) service->Stop();
    }
};

void BM_BoundBook40PagesToPdf(benchmark::State& state) {
    BookJob job;
    if (!job.Start()) {
        state.SkipWithError("the stand-in or the first preparation failed");
        return;
    }
    int pages = 0;
    double prepareMs = 0;
    // Each page's fastest time over the iterations: the machine's other work does not make a page slow.
    std::vector<double> pageMs;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!job.dispatch->Prepare()) {
            state.SkipWithError("preparation failed");
            return;
        }
        prepareMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        job.dispatch->GetPageCount(pages);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(job.home.filePath("book.pdf"));
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        kvr::PrinterDC dc(printer);
        pageMs.resize(pages, 1e9);
        for (int page = 1; page <= pages; ++page) {
            const auto begin = Clock::now();
            if (page > 1) dc.NewPage();
            job.dispatch->DrawPage(page, dc);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            pageMs[page - 1] = std::min(pageMs[page - 1], ms);
        }
        dc.End();
    }
    std::vector<double> sorted = pageMs;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    const double slowest = sorted.empty() ? 0 : sorted.back();
    state.counters["pages"] = pages;
    state.counters["prepare_ms"] = prepareMs;
    state.counters["median_page_ms"] = median;
    state.counters["slowest_page_ms"] = slowest;
    state.counters["slowest_over_median"] = median > 0 ? slowest / median : 0;
}
BENCHMARK(BM_BoundBook40PagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (!kvr::EnsureGuiApplication()) return 1;
    GuiThreadScope gui;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
