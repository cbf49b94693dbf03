#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#include "platform/gdi/emf_player.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"

namespace kvr {
namespace {

// A reference device whose pixels are exactly a quarter of a millimetre wide and high.
DeviceFacts Reference() {
    DeviceFacts f = DeviceFacts::Screen(1000, 800, 102);
    f.horzSizeMm = 250;
    f.vertSizeMm = 200;
    return f;
}

// 496 x 702 pixels of that device, in hundredths of a millimetre.
constexpr RECT kFrame{0, 0, 496 * 25, 702 * 25};
constexpr RECT kPage{0, 0, 496, 702};

void DrawSample(DeviceContext& dc) {
    LogFont title;
    title.height = 26;
    title.weight = 600;
    title.charSet = GB2312_CHARSET;
    title.faceName = L"楷体";
    dc.SelectFont(title);
    dc.SetBkMode(TRANSPARENT);
    RECT head{59, 59, 437, 99};
    dc.DrawText(L"加法练习 𠀀答案", head, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    dc.SelectPen(LogPen{PS_SOLID, 2, RGB(100, 100, 100)});
    dc.MoveTo(59, 100);
    dc.LineTo(437, 100);
    dc.SelectPen(LogPen{PS_DOT, 1, 0x909090});
    const POINT zig[] = {{60, 120}, {80, 140}, {100, 120}};
    dc.Polyline(zig);
    dc.SelectPen(LogPen{PS_SOLID, 1, 0});
    dc.SelectBrush(LogBrush{BS_NULL, 0});
    dc.Rectangle(60, 150, 120, 200);
    dc.SelectBrush(LogBrush{BS_SOLID, 0xA0A0A0});
    dc.Ellipse(130, 150, 170, 190);
    const POINT stroke[] = {{200, 150}, {260, 160}, {210, 210}};
    dc.FillRgn(Region::FromPolygon(stroke), RGB(80, 80, 80));
    dc.FillRect(RECT{300, 150, 340, 170}, 0x00FF00);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(0xEEEEEE);
    dc.SetTextColor(0x0000FF);
    RECT body{59, 220, 200, 300};
    dc.DrawText(L"一二三四五六七八九十", body, DT_WORDBREAK);
    dc.SetViewportOrg(10, 20);
    dc.SetROP2(R2_NOT);
    const POINT frame[] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}};
    dc.Polyline(frame);
    dc.SetROP2(R2_COPYPEN);
    dc.SetViewportOrg(0, 0);
    const RECT clip[] = {{0, 400, 496, 500}};
    Region clipRegion = Region::FromRects(clip);
    dc.SelectClipRgn(&clipRegion);
    dc.TextOut(70, 410, L"第 1 页");
    dc.SelectClipRgn(nullptr);
}

std::vector<uint8_t> WriteSample(FontMetricsProvider& metrics) {
    EmfDC emf(kFrame, Reference(), &metrics);
    DrawSample(emf);
    return emf.Finish();
}

TEST(EmfTest, PlayedBackOntoRecordingGivesTheSameCalls) {
    FixedMetrics metrics;
    RecordingDC direct(Reference(), &metrics);
    DrawSample(direct);

    std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromBytes(WriteSample(metrics));
    ASSERT_NE(emf, nullptr);
    RecordingDC played(Reference(), &metrics);
    ASSERT_TRUE(PlayEnhMetaFile(played, *emf, kPage));

    ASSERT_EQ(played.Calls().size(), direct.Calls().size());
    for (size_t i = 0; i < direct.Calls().size(); ++i) {
        EXPECT_EQ(played.Calls()[i], direct.Calls()[i])
            << i << "\n played: " << Describe(played.Calls()[i]) << "\n direct: " << Describe(direct.Calls()[i]);
    }
}

TEST(EmfTest, HeaderCarriesBoundsFrameAndReferenceDevice) {
    FixedMetrics metrics;
    std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromBytes(WriteSample(metrics));
    ASSERT_NE(emf, nullptr);
    const EmfHeader& h = emf->Header();
    EXPECT_EQ(h.frame, kFrame);
    EXPECT_EQ(h.device, (SIZE{1000, 800}));
    EXPECT_EQ(h.millimeters, (SIZE{250, 200}));
    EXPECT_EQ(h.bounds.left, 10);  // the inverted frame moved by the viewport origin
    EXPECT_EQ(h.bounds.top, 20);
    EXPECT_GE(h.bounds.right, 340 - 1);
    EXPECT_GE(h.bounds.bottom, 410);
    EXPECT_GT(h.records, 20u);
}

TEST(EmfTest, PlayingIntoALargerRectangleScalesCoordinatesAndFonts) {
    FixedMetrics metrics;
    EmfDC writer(kFrame, Reference(), &metrics);
    LogFont lf;
    lf.height = -20;
    lf.faceName = L"宋体";
    writer.SelectFont(lf);
    writer.TextOut(10, 20, L"中");
    writer.MoveTo(5, 5);
    writer.LineTo(100, 5);
    std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromBytes(writer.Finish());
    ASSERT_NE(emf, nullptr);

    RecordingDC target(DeviceFacts::Screen(2000, 2000), &metrics);
    target.SetViewportOrg(7, 9);
    const LogPen pen = target.GetPen();
    ASSERT_TRUE(PlayEnhMetaFile(target, *emf, RECT{100, 1000, 100 + 4960, 1000 + 7020}));
    ASSERT_EQ(target.Calls().size(), 2u);
    const TextRun& text = target.Calls()[0].text;
    EXPECT_EQ(text.origin, (POINT{7 + 100 + 100, 9 + 1000 + 200}));
    EXPECT_EQ(text.font.height, -200);
    EXPECT_EQ(text.dx, std::vector<int32_t>{200});
    EXPECT_EQ(target.Calls()[1].points.front(),
              (std::vector<POINT>{{7 + 100 + 50, 9 + 1000 + 50}, {7 + 100 + 1000, 9 + 1000 + 50}}));
    EXPECT_EQ(target.GetPen(), pen);  // the context is left as it was found
    EXPECT_EQ(target.GetViewportOrg(), (POINT{7, 9}));
}

TEST(EmfTest, SavedFileLoadsBack) {
    FixedMetrics metrics;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::wstring path = Utf8ToWide(dir.filePath("卡片.emf").toStdString());
    EmfDC writer(kFrame, Reference(), &metrics);
    DrawSample(writer);
    ASSERT_TRUE(writer.SaveTo(path));
    std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromFile(path);
    ASSERT_NE(emf, nullptr);
    EXPECT_EQ(emf->Bytes(), writer.Finish());
    EXPECT_EQ(EnhMetaFile::FromFile(path + L".missing"), nullptr);
    EXPECT_FALSE(writer.SaveTo(Utf8ToWide(dir.filePath("no/such/folder/x.emf").toStdString())));
}

TEST(EmfTest, TruncatedOrMalformedFilesAreRefused) {
    FixedMetrics metrics;
    const std::vector<uint8_t> good = WriteSample(metrics);
    ASSERT_NE(EnhMetaFile::FromBytes(good), nullptr);
    for (size_t cut = 0; cut < good.size(); cut += 4) {
        std::span<const uint8_t> part(good.data(), cut);
        EXPECT_EQ(EnhMetaFile::FromBytes(part), nullptr) << "cut at " << cut;
    }
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    const size_t firstRecord = emf::kHeaderSize;
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(40, 0x12345678)), nullptr);            // signature
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(0, 2)), nullptr);                      // not a header first
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(4, 0xFFFFFFF0)), nullptr);             // header size
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(firstRecord + 4, 0)), nullptr);        // record of size 0
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(firstRecord + 4, 6)), nullptr);        // not a multiple of 4
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(firstRecord + 4, 0x7FFFFFFC)), nullptr);  // past the end
}

// Records whose counts and offsets point outside themselves are skipped on play.
TEST(EmfTest, HostileRecordContentsPlayWithoutHarm) {
    FixedMetrics metrics;
    const std::vector<uint8_t> good = WriteSample(metrics);
    std::mt19937 random(20240601);
    RecordingDC target(Reference(), &metrics);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) {
            // Leave the header's record walk intact now and then so that playing gets exercised.
            const size_t at = emf::kHeaderSize + random() % (bytes.size() - emf::kHeaderSize);
            bytes[at] = static_cast<uint8_t>(random());
        }
        if (std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromBytes(bytes)) {
            PlayEnhMetaFile(target, *emf, kPage);
            target.Clear();
        }
    }
}

// Converts a written file with LibreOffice, when it is installed, and looks for the drawing.
TEST(EmfTest, LibreOfficeShowsTextAndLines) {
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_TRUE(EnsureGuiApplication());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EmfDC writer(kFrame, Reference());
    DrawSample(writer);
    const QString emfPath = dir.filePath("sample.emf");
    ASSERT_TRUE(writer.SaveTo(Utf8ToWide(emfPath.toStdString())));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(office, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless", "--convert-to",
                           "png", "--outdir", dir.path(), emfPath});
    ASSERT_TRUE(process.waitForFinished(120000));
    QImage png(dir.filePath("sample.png"));
    ASSERT_FALSE(png.isNull());
    // LibreOffice places the picture on a page of its own: find the grey rule under the title by its
    // colour, then look for the title's dark strokes just above it.
    int ruleRow = -1, ruleLength = 0;
    for (int y = 0; y < png.height(); ++y) {
        int grey = 0;
        for (int x = 0; x < png.width(); ++x) {
            const int g = qGray(png.pixel(x, y));
            if (g > 70 && g < 140) ++grey;
        }
        if (grey > ruleLength) {
            ruleLength = grey;
            ruleRow = y;
        }
    }
    EXPECT_GT(ruleLength, png.width() / 5);
    int dark = 0;
    for (int y = std::max(0, ruleRow - 40); y < ruleRow - 2; ++y) {
        for (int x = 0; x < png.width(); ++x) {
            if (qGray(png.pixel(x, y)) < 70) ++dark;
        }
    }
    EXPECT_GT(dark, 100);
}

}  // namespace
}  // namespace kvr
