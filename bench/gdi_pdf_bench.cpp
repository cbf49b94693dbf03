// A full A4 practice page at 600 dpi into a PDF file: 110 grid cells (square, middle cross and
// diagonals) and 40 hollow characters made of polygon outlines, with a title and a footer; once
// through the device-context layer and once with a bare QPainter drawing the same primitives.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "platform/gdi/qpainter_dc.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 11;
constexpr int kCharacters = 40;
constexpr int kStrokes = 9;
constexpr int kPointsPerStroke = 40;
constexpr int kCell = 354;  // 15 mm at 600 dpi
constexpr int kGap = 47;
constexpr int kLeft = 372;
constexpr int kTop = 500;

using Glyph = std::vector<std::vector<kvr::POINT>>;

// Stroke outlines in the 768-unit design square, the same every run.
std::vector<Glyph> MakeGlyphs() {
    std::vector<Glyph> glyphs(kCharacters);
    for (int c = 0; c < kCharacters; ++c) {
        for (int s = 0; s < kStrokes; ++s) {
            std::vector<kvr::POINT> poly;
            const double cx = 120 + (s * 67 + c * 31) % 520, cy = 120 + (s * 89 + c * 17) % 520;
            const double rx = 40 + (s * 13) % 90, ry = 18 + (c * 7) % 40, turn = (s + c) * 0.37;
            for (int k = 0; k < kPointsPerStroke; ++k) {
                const double a = 2 * M_PI * k / kPointsPerStroke;
                const double x = rx * std::cos(a), y = ry * std::sin(a) * (1 + 0.3 * std::sin(3 * a));
                poly.push_back({static_cast<int32_t>(cx + x * std::cos(turn) - y * std::sin(turn)),
                                static_cast<int32_t>(cy + x * std::sin(turn) + y * std::cos(turn))});
            }
            glyphs[c].push_back(std::move(poly));
        }
    }
    return glyphs;
}

const std::vector<Glyph>& Glyphs() {
    static const std::vector<Glyph> glyphs = MakeGlyphs();
    return glyphs;
}

kvr::POINT CellOrigin(int i) {
    return {kLeft + (i % kColumns) * (kCell + kGap), kTop + (i / kColumns) * (kCell + kGap)};
}

std::vector<kvr::POINT> Placed(const std::vector<kvr::POINT>& poly, kvr::POINT at) {
    std::vector<kvr::POINT> out;
    out.reserve(poly.size());
    for (const kvr::POINT& p : poly) out.push_back({p.x * kCell / 768 + at.x, p.y * kCell / 768 + at.y});
    return out;
}

void SetUpPrinter(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

void DrawWithLayer(kvr::DeviceContext& dc) {
    kvr::LogFont font;
    font.height = 160;
    font.charSet = kvr::GB2312_CHARSET;
    font.faceName = L"楷体";
    dc.SelectFont(font);
    dc.SetBkMode(kvr::TRANSPARENT);
    kvr::RECT title{0, 150, 4760, 400};
    dc.DrawText(L"生字表练习", title, kvr::DT_CENTER);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const kvr::POINT o = CellOrigin(i);
        dc.SelectPen(kvr::LogPen{kvr::PS_DOT, 1, 0x909090});
        dc.MoveTo(o.x, o.y + kCell / 2);
        dc.LineTo(o.x + kCell, o.y + kCell / 2);
        dc.MoveTo(o.x + kCell / 2, o.y);
        dc.LineTo(o.x + kCell / 2, o.y + kCell);
        dc.MoveTo(o.x, o.y);
        dc.LineTo(o.x + kCell, o.y + kCell);
        dc.MoveTo(o.x + kCell, o.y);
        dc.LineTo(o.x, o.y + kCell);
        dc.SelectPen(kvr::LogPen{kvr::PS_SOLID, 1, 0});
        const kvr::POINT square[] = {
            o, {o.x + kCell, o.y}, {o.x + kCell, o.y + kCell}, {o.x, o.y + kCell}, o};
        dc.Polyline(square);
    }
    dc.SelectPen(kvr::LogPen{kvr::PS_SOLID, 1, 0xA0A0A0});
    dc.SelectBrush(kvr::LogBrush{kvr::BS_NULL, 0});
    for (int c = 0; c < kCharacters; ++c) {
        for (const auto& stroke : Glyphs()[c]) dc.Polygon(Placed(stroke, CellOrigin(c)));
    }
    font.height = 80;
    dc.SelectFont(font);
    kvr::RECT footer{372, 6500, 4388, 6814};
    dc.DrawText(L"共1页   第1页", footer, kvr::DT_CENTER);
}

void DrawBare(QPainter& p) {
    kvr::LogFont font;
    font.height = 160;
    font.faceName = L"楷体";
    p.setFont(kvr::MakeQFont(font));
    p.drawText(QRect(0, 150, 4760, 250), Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8("生字表练习"));
    QPen dotted(QColor(0x90, 0x90, 0x90));
    dotted.setWidth(1);
    dotted.setStyle(Qt::DotLine);
    QPen solid(Qt::black);
    solid.setWidth(1);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const kvr::POINT o = CellOrigin(i);
        p.setPen(dotted);
        p.drawLine(o.x, o.y + kCell / 2, o.x + kCell, o.y + kCell / 2);
        p.drawLine(o.x + kCell / 2, o.y, o.x + kCell / 2, o.y + kCell);
        p.drawLine(o.x, o.y, o.x + kCell, o.y + kCell);
        p.drawLine(o.x + kCell, o.y, o.x, o.y + kCell);
        p.setPen(solid);
        const QPoint square[] = {
            {o.x, o.y}, {o.x + kCell, o.y}, {o.x + kCell, o.y + kCell}, {o.x, o.y + kCell}, {o.x, o.y}};
        p.drawPolyline(square, 5);
    }
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.setBrush(Qt::NoBrush);
    for (int c = 0; c < kCharacters; ++c) {
        for (const auto& stroke : Glyphs()[c]) {
            QPolygon poly;
            for (const kvr::POINT& pt : Placed(stroke, CellOrigin(c))) poly << QPoint(pt.x, pt.y);
            p.drawPolygon(poly);
        }
    }
    font.height = 80;
    p.setFont(kvr::MakeQFont(font));
    p.drawText(QRect(372, 6500, 4016, 314), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromUtf8("共1页   第1页"));
}

void BM_PageThroughLayer(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, dir.filePath("layer.pdf"));
        kvr::PrinterDC dc(printer);
        DrawWithLayer(dc);
        dc.End();
    }
}
BENCHMARK(BM_PageThroughLayer)->Unit(benchmark::kMillisecond);

void BM_PageBareQPainter(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, dir.filePath("bare.pdf"));
        QPainter painter(&printer);
        DrawBare(painter);
        painter.end();
    }
}
BENCHMARK(BM_PageBareQPainter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!kvr::EnsureGuiApplication()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
