// The tracing page's figures at 1920 x 1080, each beside a bare QPainter program doing the same
// pixel work: laying out and rendering a page of 63 characters from a warm resource library, one
// animation quad filled on the stroke canvas, the page canvas and the view, and a full-screen
// repaint (page canvas into the view's back buffer, back buffer onto the screen).
#include <benchmark/benchmark.h>

#include <zlib.h>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/region.h"
#include "platform/text/text_codec.h"
#include "service/remote/remote_content.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_cache.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/trace_page.h"
#include "sheets/tracing/view_surface.h"

namespace {

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

class BenchView : public ViewSurface {
  public:
    BenchView() { ResizeBackBuffer(kScreenW, kScreenH); }
    void RequestRepaint() override {}
    void RepaintNow() override {}
};

std::string Entries(const std::string& field) {
    std::string out;
    size_t start = 0;
    for (size_t bar; (bar = field.find('|', start)) != std::string::npos; start = bar + 1) {
        out += field.substr(start, bar - start) + "\r\n";
    }
    return out + field.substr(start) + "\r\n";
}

// The first 63 characters of the shipped glyph data, stored as the service's answers are.
struct WarmLibrary {
    QTemporaryDir dir;
    std::unique_ptr<KVRResLib> lib;
    std::wstring text;

    WarmLibrary() {
        lib = std::make_unique<KVRResLib>(kvr::Utf8ToWide(dir.path().toStdString()) + L"/KVRResLib/");
        gzFile file = gzopen(KVR_SOURCE_DIR "/data/glyphs/kaiti.txt.gz", "rb");
        std::vector<char> line(1 << 20);
        while (file != nullptr && text.size() < 63 &&
               gzgets(file, line.data(), static_cast<int>(line.size()))) {
            std::string row(line.data());
            while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
            const size_t a = row.find('\t');
            const size_t b = row.find('\t', a + 1);
            if (a == std::string::npos || b == std::string::npos) continue;
            const std::wstring character = kvr::Utf8ToWide(row.substr(0, a));
            if (character.size() != 1) continue;
            const std::wstring face = CurrentGlyphFontFace();
            lib->PutText(L"lk", CoordsKey(character[0], face),
                         kvr::Utf8ToWide(Entries(row.substr(a + 1, b - a - 1))));
            lib->PutText(L"mh", CoordsKey(character[0], face), kvr::Utf8ToWide(Entries(row.substr(b + 1))));
            text += character;
        }
        if (file != nullptr) gzclose(file);
    }
};

WarmLibrary& Library() {
    static WarmLibrary library;
    return library;
}

void BM_LayoutAndRenderPage63(benchmark::State& state) {
    TracePage page(kScreenW, kScreenH);
    page.SetLibrary(Library().lib.get());
    page.SetText(Library().text);
    page.SetHomeFlag(false);
    for (auto _ : state) {
        page.Relayout();
        page.Render();
    }
    state.counters["glyphs"] = page.GlyphCount();
}
BENCHMARK(BM_LayoutAndRenderPage63)->Unit(benchmark::kMillisecond);

void BM_RenderPage63(benchmark::State& state) {
    TracePage page(kScreenW, kScreenH);
    page.SetLibrary(Library().lib.get());
    page.SetText(Library().text);
    page.Relayout();
    page.SetHomeFlag(false);
    for (auto _ : state) page.Render();
}
BENCHMARK(BM_RenderPage63)->Unit(benchmark::kMillisecond);

// The same pixels without the page: 63 cells of grid lines and the polygons of the same outlines,
// on a canvas twice the screen each way.
void BM_BareRenderPage63(benchmark::State& state) {
    TracePage page(kScreenW, kScreenH);
    page.SetLibrary(Library().lib.get());
    page.SetText(Library().text);
    page.Relayout();
    std::vector<std::vector<QPolygon>> glyphs;
    for (int i = 0; i < page.GlyphCount(); ++i) {
        std::vector<QPolygon> strokes;
        for (int s = 0; s < page.Glyph(i).StrokeCount(); ++s) {
            QPolygon polygon;
            for (const kvr::POINT p : page.Glyph(i).StrokePolygon(s, 0, 0)) polygon << QPoint(p.x, p.y);
            strokes.push_back(polygon);
        }
        glyphs.push_back(strokes);
    }
    QImage canvas(2 * kScreenW, 2 * kScreenH, QImage::Format_RGB32);
    const QImage skin = MakeSkinStrip()->Image();
    const QColor outline(0xF4, 0xA6, 0xBB);
    for (auto _ : state) {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        for (const QPoint at :
             {QPoint(0, 0), QPoint(0, kScreenH), QPoint(kScreenW, 0), QPoint(kScreenW, kScreenH)}) {
            painter.drawImage(QRect(at, QSize(kScreenW, kScreenH)), skin);
        }
        for (int i = 0; i < 63; ++i) {
            const int x = 10 + (i % 9) * 106;
            const int y = 10 + (i / 9) * 106;
            painter.setPen(QPen(outline, 0));
            painter.drawRect(x, y, 96, 96);
            painter.drawLine(x, y + 48, x + 96, y + 48);
            painter.drawLine(x + 48, y, x + 48, y + 96);
            painter.setPen(QPen(outline, 0, Qt::DashLine));
            painter.drawLine(x, y, x + 96, y + 96);
            painter.drawLine(x + 96, y, x, y + 96);
            painter.setPen(Qt::NoPen);
            painter.setBrush(outline);
            if (static_cast<size_t>(i) < glyphs.size()) {
                for (const QPolygon& polygon : glyphs[static_cast<size_t>(i)]) {
                    painter.drawPolygon(polygon.translated(x, y), Qt::OddEvenFill);
                }
            }
        }
    }
}
BENCHMARK(BM_BareRenderPage63)->Unit(benchmark::kMillisecond);

const std::vector<int> kStrip = {100, 300, 100, 100, 384, 100, 384, 300};

void BM_AnimationQuad(benchmark::State& state) {
    TraceGlyph glyph;
    glyph.LoadFromTexts(L"一", L"0:(100,100) (384,100) (384,300)\r\n", L"");
    kvr::MemoryDC strokeCanvas(kvr::DeviceFacts::Screen(768, 768), 768, 768);
    kvr::MemoryDC pageCanvas(kvr::DeviceFacts::Screen(2 * kScreenW, 2 * kScreenH), 2 * kScreenW,
                             2 * kScreenH);
    BenchView view;
    glyph.SetStrokeCanvas(&strokeCanvas);
    glyph.Draw(pageCanvas, 500, 400);
    glyph.SetCellOffset(500, 400);
    glyph.SetScreenOffset(300, 200);
    for (auto _ : state) glyph.FillQuad(kStrip, 0, &view);
}
BENCHMARK(BM_AnimationQuad)->Unit(benchmark::kMicrosecond);

void BM_BareQuad(benchmark::State& state) {
    QImage strokeCanvas(768, 768, QImage::Format_RGB32);
    QImage pageCanvas(2 * kScreenW, 2 * kScreenH, QImage::Format_RGB32);
    QImage view(kScreenW, kScreenH, QImage::Format_RGB32);
    const QPolygon quad({QPoint(12, 37), QPoint(12, 12), QPoint(48, 12), QPoint(48, 37)});
    // At its best a bare program keeps a painter open on each canvas.
    QPainter strokePainter(&strokeCanvas);
    QPainter pagePainter(&pageCanvas);
    QPainter viewPainter(&view);
    std::mutex lock;
    for (auto _ : state) {
        std::lock_guard<std::mutex> hold(lock);
        for (auto [painter, offset] :
             {std::pair{&strokePainter, QPoint(0, 0)}, std::pair{&pagePainter, QPoint(500, 400)},
              std::pair{&viewPainter, QPoint(300, 200)}}) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::red);
            painter->drawPolygon(quad.translated(offset), Qt::OddEvenFill);
        }
    }
}
BENCHMARK(BM_BareQuad)->Unit(benchmark::kMicrosecond);

void BM_FullScreenRepaint(benchmark::State& state) {
    TracePage page(kScreenW, kScreenH);
    page.SetLibrary(Library().lib.get());
    page.SetText(Library().text);
    page.Relayout();
    page.SetHomeFlag(false);
    page.Render();
    BenchView view;
    QImage screen(kScreenW, kScreenH, QImage::Format_RGB32);
    const kvr::RECT client{0, 0, kScreenW, kScreenH};
    for (auto _ : state) {
        std::lock_guard<std::mutex> hold(g_drawLock);
        {
            kvr::DeviceContext& dc = view.SurfaceContext();
            page.Blit(client, dc);
        }
        QPainter painter(&screen);
        painter.drawImage(0, 0, view.BackBuffer()->Image());
    }
}
BENCHMARK(BM_FullScreenRepaint)->Unit(benchmark::kMillisecond);

// A worker thread cannot paint on a widget, so a bare program that animates keeps a back buffer too:
// the canvas is copied into it and it onto the screen.
void BM_BareFullScreenRepaint(benchmark::State& state) {
    QImage canvas(2 * kScreenW, 2 * kScreenH, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QImage buffer(kScreenW, kScreenH, QImage::Format_RGB32);
    QImage screen(kScreenW, kScreenH, QImage::Format_RGB32);
    std::mutex lock;
    for (auto _ : state) {
        std::lock_guard<std::mutex> hold(lock);
        {
            QPainter painter(&buffer);
            painter.drawImage(QPoint(0, 0), canvas, QRect(0, 0, kScreenW, kScreenH));
        }
        QPainter painter(&screen);
        painter.drawImage(0, 0, buffer);
    }
}
BENCHMARK(BM_BareFullScreenRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
