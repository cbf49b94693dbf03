#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/gdi/qpainter_dc.h"
#include "platform/gdi/recording_dc.h"

namespace kvr {
namespace {

QRgb Px(const MemoryDC& dc, int x, int y) {
    return dc.SourceImage()->pixel(x, y) & 0xFFFFFF;
}

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kBlack = 0x000000;

class RasterTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(EnsureGuiApplication()); }
    FixedMetrics metrics_;
};

TEST_F(RasterTest, MemoryBitmapsStartWhiteAndFillLikeGdi) {
    MemoryDC dc(DeviceFacts::Screen(20, 20), 20, 20, &metrics_);
    ASSERT_NE(dc.SourceImage(), nullptr);
    EXPECT_EQ(Px(dc, 0, 0), kWhite);
    dc.FillRect(RECT{2, 2, 5, 4}, RGB(255, 0, 0));
    EXPECT_EQ(Px(dc, 2, 2), 0xFF0000u);
    EXPECT_EQ(Px(dc, 4, 3), 0xFF0000u);
    EXPECT_EQ(Px(dc, 5, 3), kWhite);  // right and bottom are exclusive
    EXPECT_EQ(Px(dc, 4, 4), kWhite);

    dc.SelectBrush(LogBrush{BS_NULL, 0});
    dc.Rectangle(10, 10, 15, 15);  // outline covers 10 .. 14
    EXPECT_EQ(Px(dc, 10, 10), kBlack);
    EXPECT_EQ(Px(dc, 14, 14), kBlack);
    EXPECT_EQ(Px(dc, 15, 14), kWhite);
    EXPECT_EQ(Px(dc, 12, 12), kWhite);
}

TEST_F(RasterTest, NotLinesInvertAndASecondPassRestores) {
    MemoryDC dc(DeviceFacts::Screen(40, 40), 40, 40, &metrics_);
    dc.FillRect(RECT{0, 0, 20, 40}, RGB(0xF4, 0xA6, 0xBB));
    const QImage before = dc.SourceImage()->copy();
    dc.SetROP2(R2_NOT);
    dc.SelectPen(LogPen{PS_SOLID, 1, 0x0000FF});  // under R2_NOT only the inversion counts
    dc.SetViewportOrg(5, 5);
    const POINT frame[] = {{0, 0}, {24, 0}, {24, 24}, {0, 24}, {0, 0}};
    dc.Polyline(frame);
    EXPECT_EQ(Px(dc, 25, 5), kBlack);                       // white inverted
    EXPECT_EQ(Px(dc, 30, 5), kWhite);                       // past the frame
    EXPECT_EQ(Px(dc, 10, 5), static_cast<QRgb>(0x0B5944));  // pink inverted
    EXPECT_NE(*dc.SourceImage(), before);
    dc.SelectPen(LogPen{PS_SOLID, 1, 0xBBA6F4});
    dc.Polyline(frame);
    EXPECT_EQ(*dc.SourceImage(), before);
}

TEST_F(RasterTest, BlockTransfersCopyAndAnd) {
    MemoryDC source(DeviceFacts::Screen(4, 4), 4, 4, &metrics_);
    source.FillRect(RECT{0, 0, 2, 2}, RGB(255, 0, 0));
    source.FillRect(RECT{2, 0, 4, 2}, RGB(0, 255, 0));
    source.FillRect(RECT{0, 2, 2, 4}, RGB(0, 0, 255));
    source.FillRect(RECT{2, 2, 4, 4}, RGB(0, 0, 0));

    MemoryDC dest(DeviceFacts::Screen(16, 16), 16, 16, &metrics_);
    ASSERT_TRUE(dest.BitBlt(1, 1, 4, 4, source, 0, 0, SRCCOPY));
    EXPECT_EQ(Px(dest, 1, 1), 0xFF0000u);
    EXPECT_EQ(Px(dest, 4, 4), kBlack);
    EXPECT_EQ(Px(dest, 5, 5), kWhite);

    // Nearest neighbour: each source pixel becomes a 2 x 2 block.
    ASSERT_TRUE(dest.StretchBlt(8, 8, 8, 8, source, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(Px(dest, 8, 8), 0xFF0000u);
    EXPECT_EQ(Px(dest, 11, 11), 0xFF0000u);
    EXPECT_EQ(Px(dest, 12, 8), 0x00FF00u);
    EXPECT_EQ(Px(dest, 15, 15), kBlack);

    // AND keeps what is dark in either picture.
    MemoryDC canvas(DeviceFacts::Screen(4, 4), 4, 4, &metrics_);
    canvas.FillRect(RECT{0, 0, 4, 1}, RGB(0, 255, 255));
    ASSERT_TRUE(canvas.BitBlt(0, 0, 4, 4, source, 0, 0, SRCAND));
    EXPECT_EQ(Px(canvas, 0, 0), kBlack);     // red AND cyan
    EXPECT_EQ(Px(canvas, 2, 0), 0x00FF00u);  // green AND cyan
    EXPECT_EQ(Px(canvas, 0, 3), 0x0000FFu);  // blue AND white

    RecordingDC recording(DeviceFacts::Screen(4, 4), &metrics_);
    EXPECT_FALSE(dest.BitBlt(0, 0, 4, 4, recording, 0, 0, SRCCOPY));  // no pixels to copy
}

TEST_F(RasterTest, StretchingABandBelowThePictureLeavesTheRestWhite) {
    std::unique_ptr<Bitmap> picture = Bitmap::Create(10, 10);
    ASSERT_NE(picture, nullptr);
    picture->Image().fill(Qt::black);
    MemoryDC dc(DeviceFacts::Screen(20, 40), 20, 40, &metrics_);
    // Rows 5 .. 14 of a 10-row picture into 20 rows: only the upper half has picture rows.
    ASSERT_TRUE(dc.StretchBlt(0, 0, 20, 20, *picture, 0, 5, 10, 10, SRCCOPY));
    EXPECT_EQ(Px(dc, 0, 0), kBlack);
    EXPECT_EQ(Px(dc, 19, 9), kBlack);
    EXPECT_EQ(Px(dc, 0, 10), kWhite);
    EXPECT_EQ(Bitmap::Create(0, 10), nullptr);
    EXPECT_EQ(Bitmap::Create(Bitmap::kMaxSide + 1, 1), nullptr);
}

TEST_F(RasterTest, RegionFillCoversThePixelsTheRegionHolds) {
    MemoryDC dc(DeviceFacts::Screen(64, 64), 64, 64, &metrics_);
    const POINT shape[] = {{3, 2}, {60, 10}, {30, 61}, {20, 30}, {5, 50}};
    Region region = Region::FromPolygon(shape);
    dc.FillRgn(region, 0);
    int mismatches = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if ((Px(dc, x, y) == kBlack) != region.Contains(x, y)) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(RasterTest, JpegDecodesFromBytesAndDrawsStretched) {
    QImage original(40, 20, QImage::Format_RGB32);
    original.fill(QColor(200, 30, 30));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(original.save(&buffer, "JPG", 95));
    std::unique_ptr<Bitmap> picture = Bitmap::FromBytes(
        {reinterpret_cast<const uint8_t*>(jpeg.constData()), static_cast<size_t>(jpeg.size())});
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 40);
    EXPECT_EQ(picture->Height(), 20);

    MemoryDC dc(DeviceFacts::Screen(100, 100), 100, 100, &metrics_);
    ASSERT_TRUE(dc.StretchBlt(10, 10, 80, 40, *picture, 0, 0, 40, 20, SRCCOPY));
    const QColor c(Px(dc, 50, 30));
    EXPECT_NEAR(c.red(), 200, 8);
    EXPECT_NEAR(c.green(), 30, 8);
    EXPECT_EQ(Px(dc, 50, 55), kWhite);

    const uint8_t garbage[] = {0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02};
    EXPECT_EQ(Bitmap::FromBytes(garbage), nullptr);
    EXPECT_EQ(Bitmap::FromBytes({}), nullptr);
}

TEST_F(RasterTest, TextDrawsWithTheChineseFonts) {
    MemoryDC dc(DeviceFacts::Screen(200, 60), 200, 60);
    LogFont lf;
    lf.height = 40;
    lf.charSet = GB2312_CHARSET;
    lf.faceName = L"楷体";
    dc.SelectFont(lf);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(5, 5, L"永字");
    int dark = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) dark += Px(dc, x, y) == kBlack ? 1 : 0;
    }
    EXPECT_GT(dark, 50);
    EXPECT_EQ(Px(dc, 150, 55), kWhite);
}

TEST_F(RasterTest, PdfPrinterTakesThePrintersFacts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    {
        PrinterDC dc(printer);
        ASSERT_TRUE(dc.IsActive());
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
        EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), 4960, 3);  // 210 mm at 600 dpi
        EXPECT_GT(dc.GetDeviceCaps(HORZRES), 4000);
        EXPECT_LE(dc.GetDeviceCaps(HORZRES) + dc.GetDeviceCaps(PHYSICALOFFSETX),
                  dc.GetDeviceCaps(PHYSICALWIDTH));
        RECT rect{0, 0, 2000, 400};
        LogFont lf;
        lf.height = 160;
        lf.faceName = L"仿宋";
        dc.SelectFont(lf);
        dc.DrawText(L"第 1 页", rect, DT_CENTER);
        dc.MoveTo(0, 500);
        dc.LineTo(3000, 500);
        EXPECT_TRUE(dc.NewPage());
        dc.Ellipse(0, 0, 100, 100);
        EXPECT_TRUE(dc.End());
    }
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 2"));
}

}  // namespace
}  // namespace kvr
