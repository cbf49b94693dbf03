// Printing figures: one lesson page to PDF at 600 dpi through the whole sheet code against a bare
// QPainter drawing the same outlines, grid and text; a 20-page character table to PDF; and a
// preview page turn at screen resolution. Outlines are the shipped glyph data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/qpainter_dc.h"
#include "platform/text/text_codec.h"
#include "service/remote/remote_content.h"
#include "sheets/print/print_dispatch.h"
#include "sheets/print/print_preview.h"

namespace {

// "lk" texts of the first characters of the shipped 楷体 data.
std::map<wchar_t, std::wstring> LoadOutlines(size_t count) {
    std::map<wchar_t, std::wstring> outlines;
    gzFile file = gzopen(KVR_SOURCE_DIR "/data/glyphs/kaiti.txt.gz", "rb");
    if (file == nullptr) return outlines;
    std::string data;
    char buffer[1 << 16];
    for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) data.append(buffer, n);
    gzclose(file);
    size_t start = 0;
    while (outlines.size() < count && start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        const std::string line = data.substr(start, end - start);
        start = end + 1;
        const size_t tab = line.find('\t');
        const size_t tab2 = line.find('\t', tab + 1);
        if (tab == std::string::npos || tab2 == std::string::npos) continue;
        const std::wstring ch = kvr::Utf8ToWide(line.substr(0, tab));
        std::string lk = line.substr(tab + 1, tab2 - tab - 1);
        std::string text;
        for (size_t p = 0, bar; p <= lk.size(); p = bar + 1) {
            bar = lk.find('|', p);
            if (bar == std::string::npos) bar = lk.size();
            text += lk.substr(p, bar - p) + "\r\n";
        }
        if (ch.size() == 1) outlines[ch[0]] = kvr::Utf8ToWide(text);
    }
    return outlines;
}

const std::map<wchar_t, std::wstring>& Outlines() {
    static const auto outlines = LoadOutlines(400);
    return outlines;
}

OutlineReader Reader() {
    return [](wchar_t ch) {
        const auto found = Outlines().find(ch);
        return found == Outlines().end() ? std::wstring() : found->second;
    };
}

// A text of `count` characters that all have outlines, with a pinyin for each.
void MakeText(size_t count, std::wstring& text, std::vector<std::wstring>& pinyin) {
    auto it = Outlines().begin();
    for (size_t i = 0; i < count && !Outlines().empty(); ++i) {
        text += it->first;
        pinyin.push_back(L"zhōng");
        if (++it == Outlines().end()) it = Outlines().begin();
    }
}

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

struct Job {
    NoAccount account;
    PrintSubject subject;
    PrintDispatch dispatch;
    explicit Job(const std::wstring& category, size_t characters)
        : dispatch([this] { return subject; }, account, [](OptionsDialog&) { return DialogEnd::kOk; }) {
        subject.category = category;
        subject.title = L"爷爷的菜园";
        subject.titlePinyin = {L"yé", L"ye", L"de", L"cài", L"yuán"};
        MakeText(characters, subject.pageText, subject.charPinyin);
        dispatch.keWen = KeWenItem(Reader());
        dispatch.szb = SZBItem(Reader());
        dispatch.options.lessonLayout = KeWenItem::kReading;
        dispatch.Prepare();
    }
};

void SetUpPrinter(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

void BM_LessonPageSheetCode(benchmark::State& state) {
    QTemporaryDir dir;
    Job job(L"课文", 100);
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, dir.filePath("sheet.pdf"));
        kvr::PrinterDC dc(printer);
        job.dispatch.DrawPage(1, dc);
        dc.End();
    }
}
BENCHMARK(BM_LessonPageSheetCode)->Unit(benchmark::kMillisecond);

// The same page with QPainter calls only: the lesson's geometry at 600 dpi written out by hand.
void BM_LessonPageBareQPainter(benchmark::State& state) {
    QTemporaryDir dir;
    Job job(L"课文", 100);
    const PrintSubject& s = job.subject;
    std::vector<GlyphOutline> glyphs;
    for (wchar_t ch : s.pageText) glyphs.push_back(ParseOutlineCoords(Outlines().at(ch)));
    kvr::LogFont font = SheetFont(CurrentGlyphFontFace());
    auto fontOf = [&](int height) {
        font.height = height;
        return kvr::MakeQFont(font);
    };
    const int left = 372, top = 325 + 472, cell = 354, rowGap = 188, gap = 47;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, dir.filePath("bare.pdf"));
        QPainter p(&printer);
        p.setFont(fontOf(120));
        for (int i = 0; i < 5; ++i) {
            p.drawText(QRect(1730 + i * 360, 325, 360, 975), Qt::AlignHCenter | Qt::AlignTop,
                       QString::fromStdWString(s.titlePinyin[i]));
        }
        p.setFont(fontOf(160));
        for (int i = 0; i < 5; ++i) {
            p.drawText(QRect(1730 + i * 360, 485, 360, 815), Qt::AlignHCenter | Qt::AlignTop,
                       QString::fromStdWString(s.title.substr(i, 1)));
        }
        QPen dotted(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine);
        QPen solid(Qt::black, 1);
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 10; ++c) {
                const int x = left + 1 + c * (cell + gap), y = top + rowGap + 1 + r * (cell + rowGap);
                p.setPen(dotted);
                p.drawLine(x, y + cell / 2, x + cell, y + cell / 2);
                p.drawLine(x + cell / 2, y, x + cell / 2, y + cell);
                p.drawLine(x, y, x + cell, y + cell);
                p.drawLine(x + cell, y, x, y + cell);
                p.setPen(solid);
                p.drawRect(x, y, cell, cell);
            }
        }
        p.setFont(fontOf(120));
        p.setPen(Qt::black);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const int x = left + 1 + static_cast<int>(i % 10) * (cell + gap);
            const int y = top + 1 + static_cast<int>(i / 10) * (cell + rowGap);
            p.drawText(QRect(x, y + 20, cell, rowGap - 20), Qt::AlignHCenter | Qt::AlignTop,
                       QString::fromStdWString(s.charPinyin[i]));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (const auto& polygon : glyphs[i]) {
                QPolygon q;
                for (const auto& pt : polygon)
                    q << QPoint(pt.x * 234 / 768 + 60 + x, pt.y * 234 / 768 + 60 + y + rowGap);
                p.drawPolygon(q, Qt::OddEvenFill);
            }
            p.setPen(Qt::black);
        }
        p.setFont(fontOf(80));
        p.drawText(QRect(372, 6348, 4016, 466), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("共1页   第1页"));
        p.setPen(QColor(0x7A, 0x7A, 0x7A));
        p.drawText(QRect(372, 6468, 4016, 346), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdWString(job.account.GetAdvert()));
        p.end();
    }
}
BENCHMARK(BM_LessonPageBareQPainter)->Unit(benchmark::kMillisecond);

// Every page of a character table of 20 pages (characters of about nine strokes, five per page).
void BM_CharacterTable20Pages(benchmark::State& state) {
    QTemporaryDir dir;
    Job job(L"生字表", 1);
    // Grow the table until it fills 20 pages.
    for (size_t n = 1; job.dispatch.szb.PageCount() < 20 && n < 400; n += 5) {
        job.subject.pageText.clear();
        job.subject.charPinyin.clear();
        MakeText(n, job.subject.pageText, job.subject.charPinyin);
        job.dispatch.Prepare();
    }
    int pages = 0;
    job.dispatch.GetPageCount(pages);
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, dir.filePath("table.pdf"));
        kvr::PrinterDC dc(printer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) dc.NewPage();
            job.dispatch.DrawPage(page, dc);
        }
        dc.End();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_CharacterTable20Pages)->Unit(benchmark::kMillisecond);

// A preview page turn: one lesson page drawn at 96 dpi with the printer's facts.
void BM_PreviewPageTurn(benchmark::State& state) {
    Job job(L"课文", 200);
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const kvr::DeviceFacts facts = kvr::PrinterFacts(printer);
    int page = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderPreviewPage(job.dispatch, facts, page, 96.0 / 600.0));
        page = page == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_PreviewPageTurn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!kvr::EnsureGuiApplication()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
