#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "platform/gdi/emf_player.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/qpainter_dc.h"
#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"
#include "tests/support/bare_emf.h"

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
        EXPECT_EQ(played.Calls()[i], direct.Calls()[i]) << i << "\n played: " << Describe(played.Calls()[i])
                                                        << "\n direct: " << Describe(direct.Calls()[i]);
    }
}

// Other readers apply the raster operation of lines to text and fills too, so the writer puts
// R2_COPYPEN back before them.
TEST(EmfTest, TextAndFillsFollowingAnInvertedLineAreWrittenAsCopies) {
    FixedMetrics metrics;
    EmfDC writer(kFrame, Reference(), &metrics);
    writer.SetROP2(R2_NOT);
    writer.MoveTo(0, 0);
    writer.LineTo(10, 10);
    writer.TextOut(0, 20, L"字");
    writer.FillRect(RECT{0, 40, 5, 45}, 0);
    const std::vector<uint8_t>& bytes = writer.Finish();
    emf::ByteReader r(bytes);
    uint32_t rop2 = R2_COPYPEN;
    std::vector<uint32_t> ropAt;  // the raster operation in force at each text or fill record
    for (size_t at = emf::kHeaderSize; at + 8 <= bytes.size(); at += r.U32(at + 4)) {
        const uint32_t type = r.U32(at);
        if (type == emf::EMR_SETROP2) rop2 = r.U32(at + 8);
        if (type == emf::EMR_EXTTEXTOUTW || type == emf::EMR_FILLRGN) ropAt.push_back(rop2);
        if (type == emf::EMR_EOF) break;
    }
    EXPECT_EQ(ropAt, (std::vector<uint32_t>{R2_COPYPEN, R2_COPYPEN}));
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
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(40, 0x12345678)), nullptr);               // signature
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(0, 2)), nullptr);                         // not a header first
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(4, 0xFFFFFFF0)), nullptr);                // header size
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(firstRecord + 4, 0)), nullptr);           // record of size 0
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(firstRecord + 4, 6)), nullptr);           // not a multiple of 4
    EXPECT_EQ(EnhMetaFile::FromBytes(patched(firstRecord + 4, 0x7FFFFFFC)), nullptr);  // past the end
}

// Records whose counts and offsets point outside themselves are skipped on play, and every record
// before the first changed one is played as in the intact file.
TEST(EmfTest, HostileRecordContentsPlayWithoutHarm) {
    FixedMetrics metrics;
    const std::vector<uint8_t> good = WriteSample(metrics);
    std::vector<size_t> recordStarts;
    for (size_t at = 0; at < good.size(); at += emf::ByteReader(good).U32(at + 4)) recordStarts.push_back(at);
    // The intact file cut before the record holding `at`, and closed by EMR_EOF; played once per record.
    std::map<size_t, std::vector<DrawCall>> playedByStart;
    auto playedBefore = [&](size_t at) -> const std::vector<DrawCall>& {
        const size_t start = *(std::upper_bound(recordStarts.begin(), recordStarts.end(), at) - 1);
        const auto [known, fresh] = playedByStart.try_emplace(start);
        std::vector<DrawCall>& calls = known->second;
        if (!fresh) return calls;
        emf::ByteWriter w;
        w.Append(std::span(good.data(), start));
        for (uint32_t v : {emf::EMR_EOF, 20u, 0u, 16u, 20u}) w.U32(v);
        RecordingDC dc(Reference(), &metrics);
        EXPECT_TRUE(PlayEnhMetaFile(dc, *EnhMetaFile::FromBytes(w.Bytes()), kPage));
        calls = dc.Calls();
        // Playing ends by lifting a clip the cut file left set; the whole file goes on drawing instead.
        if (!calls.empty() && calls.back().kind == DrawCall::Kind::SetClip && !calls.back().clipOn)
            calls.pop_back();
        return calls;
    };
    std::mt19937 random(20240601);
    RecordingDC target(Reference(), &metrics);
    int played = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(random() % 8);
        size_t firstChange = bytes.size();
        for (int i = 0; i < flips; ++i) {
            // Leave the header's record walk intact now and then so that playing gets exercised.
            const size_t at = emf::kHeaderSize + random() % (bytes.size() - emf::kHeaderSize);
            bytes[at] = static_cast<uint8_t>(random());
            firstChange = std::min(firstChange, at);
        }
        std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromBytes(bytes);
        if (!emf) continue;
        ++played;
        target.Clear();
        PlayEnhMetaFile(target, *emf, kPage);
        const std::vector<DrawCall>& before = playedBefore(firstChange);
        ASSERT_GE(target.Calls().size(), before.size()) << "round " << round;
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(target.Calls()[i], before[i])
                << "round " << round << ", call " << i << ": " << Describe(target.Calls()[i])
                << " instead of " << Describe(before[i]);
    }
    EXPECT_GT(played, 100);
}

// Corners far apart: the picture's size does not fit in 32 bits, yet it is one and plays.
TEST(EmfTest, HeadersWithCornersFarApartPlay) {
    constexpr int32_t kFar = static_cast<int32_t>(0x80000042);
    const SIZE device{1000, 800};
    const SIZE mm{250, 200};
    const struct {
        const char* name;
        test::BareEmfHeader header;
    } cases[] = {
        {"bounds top", {{0, kFar, 99, 210}, {}, {}, {}}},
        {"bounds left", {{kFar, 0, 210, 99}, {}, {}, {}}},
        {"frame top", {{0, 0, 99, 99}, {0, kFar, 2500, 210}, device, mm}},
        {"frame left", {{0, 0, 99, 99}, {kFar, 0, 210, 2500}, device, mm}},
    };
    FixedMetrics metrics;
    RecordingDC target(Reference(), &metrics);
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = test::BareEmf(c.header);
        ASSERT_EQ(bytes.size(), 96u);
        std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromBytes(bytes);
        ASSERT_NE(emf, nullptr) << c.name;
        EXPECT_TRUE(PlayEnhMetaFile(target, *emf, kPage)) << c.name;
    }
}

// Builds a file of the given records after a header for a 100 x 100 pixel picture of Reference().
std::vector<uint8_t> MakeEmf(const std::vector<std::vector<uint8_t>>& records) {
    emf::ByteWriter w;
    w.U32(emf::EMR_HEADER);
    w.U32(emf::kHeaderSize);
    for (int32_t v : {0, 0, 99, 99, 0, 0, 2500, 2500}) w.I32(v);
    w.U32(emf::kSignature);
    w.U32(0x10000);
    w.U32(0);
    w.U32(static_cast<uint32_t>(records.size() + 2));
    w.U16(4);
    w.U16(0);
    for (int i = 0; i < 3; ++i) w.U32(0);
    for (int32_t v : {1000, 800, 250, 200, 0, 0, 0, 250000, 200000}) w.I32(v);
    for (const auto& r : records) w.Append(r);
    for (uint32_t v : {emf::EMR_EOF, 20u, 0u, 16u, 20u}) w.U32(v);
    return std::move(w.Bytes());
}

// One record: type, size, then the words given.
std::vector<uint8_t> Rec(uint32_t type, std::initializer_list<uint32_t> words,
                         std::span<const uint8_t> tail = {}) {
    emf::ByteWriter w;
    w.U32(type);
    w.U32(0);
    for (uint32_t v : words) w.U32(v);
    w.Append(tail);
    w.Pad4();
    w.PatchU32(4, static_cast<uint32_t>(w.Size()));
    return std::move(w.Bytes());
}

uint32_t F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(EmfTest, PlaysRecordsOfOtherWriters) {
    const uint8_t gbk[] = {0xD6, 0xD0, 'a', 0, 10, 0, 0, 0,
                           10,   0,    0,   0, 5,  0, 0, 0};  // "中a", then 3 advances
    const uint8_t line16[] = {0, 0, 0, 0, 5, 0, 5, 0};
    std::vector<uint8_t> bytes = MakeEmf({
        Rec(emf::EMR_SETWORLDTRANSFORM, {F(2), 0, 0, F(2), F(10), 0}),
        Rec(emf::EMR_POLYLINE16, {0, 0, 0, 0, 2}, line16),
        Rec(emf::EMR_MODIFYWORLDTRANSFORM, {F(1), 0, 0, F(1), 0, 0, 1}),
        // EXTTEXTOUTA at (3, 4): 3 bytes at offset 76, advances at offset 80.
        Rec(emf::EMR_EXTTEXTOUTA, {0, 0, 0, 0, 1, 0, 0, 3, 4, 3, 76, 0, 0, 0, 0, 0, 80}, gbk),
        Rec(emf::EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, 0x123456, 0}),
        Rec(emf::EMR_SELECTOBJECT, {2}),
        // BITBLT without a source bitmap: a PATCOPY fill of (20, 30) 8 x 6 with the brush.
        Rec(emf::EMR_BITBLT,
            {0, 0, 0, 0, 20, 30, 8, 6, 0x00F00021, 0, 0, F(1), 0, 0, F(1), 0, 0, 0, 0, 0, 0, 0, 0}),
    });
    std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromBytes(bytes);
    ASSERT_NE(emf, nullptr);
    FixedMetrics metrics;
    RecordingDC dc(Reference(), &metrics);
    ASSERT_TRUE(PlayEnhMetaFile(dc, *emf, RECT{0, 0, 100, 100}));
    ASSERT_EQ(dc.Calls().size(), 3u);
    EXPECT_EQ(dc.Calls()[0].points.front(), (std::vector<POINT>{{10, 0}, {20, 10}}));
    EXPECT_EQ(dc.Calls()[1].text.text, L"中a");
    EXPECT_EQ(dc.Calls()[1].text.origin, (POINT{3, 4}));
    EXPECT_EQ(dc.Calls()[1].text.dx, (std::vector<int32_t>{20, 5}));
    EXPECT_EQ(Describe(dc.Calls()[2]), "FillRect (20,30,28,36) #123456");
}

TEST(EmfTest, PlaysIndexedDeviceIndependentBitmaps) {
    // A 2 x 2 picture of 8-bit pixels, bottom-up, with a two-colour table.
    const uint8_t dib[] = {
        40, 0, 0,   0, 2,   0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0,  // size, width, height, planes, bits
        0,  0, 0,   0, 8,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // compression, image size, resolution
        2,  0, 0,   0, 0,   0, 0, 0,                          // colours used, important
        0,  0, 255, 0, 255, 0, 0, 0,                          // red, blue
        0,  1, 0,   0,                                        // bottom row: red, blue
        1,  0, 0,   0,                                        // top row: blue, red
    };
    // STRETCHDIBITS into (10, 10) 20 x 20 from the whole picture; the colour table follows the header.
    std::vector<uint8_t> bytes = MakeEmf({Rec(
        emf::EMR_STRETCHDIBITS, {0, 0, 0, 0, 10, 10, 0, 0, 2, 2, 80, 48, 128, 8, 0, SRCCOPY, 20, 20}, dib)});
    std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromBytes(bytes);
    ASSERT_NE(emf, nullptr);
    ASSERT_TRUE(EnsureGuiApplication());
    FixedMetrics metrics;
    MemoryDC dc(Reference(), 100, 100, &metrics);
    ASSERT_TRUE(PlayEnhMetaFile(dc, *emf, RECT{0, 0, 100, 100}));
    const QImage& image = *dc.SourceImage();
    EXPECT_EQ(image.pixel(12, 12) & 0xFFFFFF, 0x0000FFu);  // top left: blue
    EXPECT_EQ(image.pixel(25, 12) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(12, 25) & 0xFFFFFF, 0xFF0000u);  // bottom left: red
    EXPECT_EQ(image.pixel(35, 35) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(EmfTest, FixtureFilesLoadAndPlay) {
    const struct {
        const char* name;
        size_t calls;
    } cases[] = {{"title_line.emf", 4}, {"sample_page.emf", 12}, {"foreign_records.emf", 5},
                 {"far_bounds.emf", 0}, {"far_frame.emf", 0},    {"long_text_run.emf", 1}};
    const char* root = std::getenv("KVR_TEST_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    FixedMetrics metrics;
    for (const auto& c : cases) {
        const std::string path = std::string(root) + "/tests/platform/gdi/fixtures/emf/" + c.name;
        std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromFile(Utf8ToWide(path));
        ASSERT_NE(emf, nullptr) << c.name;
        RecordingDC dc(Reference(), &metrics);
        ASSERT_TRUE(PlayEnhMetaFile(dc, *emf, kPage)) << c.name;
        EXPECT_EQ(dc.Calls().size(), c.calls) << c.name;
    }
}

// One text record of 2048 characters at the player's largest advance: their sum passes the int32
// range, and the writer and the canvas must carry it without overflowing.
TEST(EmfTest, ARunWiderThanTheInt32RangePlaysIntoTheWriterAndTheCanvas) {
    const char* root = std::getenv("KVR_TEST_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    std::unique_ptr<EnhMetaFile> emf = EnhMetaFile::FromFile(
        Utf8ToWide(std::string(root) + "/tests/platform/gdi/fixtures/emf/long_text_run.emf"));
    ASSERT_NE(emf, nullptr);
    FixedMetrics metrics;

    EmfDC writer(kFrame, Reference(), &metrics);
    ASSERT_TRUE(PlayEnhMetaFile(writer, *emf, RECT{0, 0, 100, 100}));
    const std::vector<uint8_t>& bytes = writer.Finish();
    emf::ByteReader r(bytes);
    size_t at = 0;
    while (at < bytes.size() && r.U32(at) != emf::EMR_EXTTEXTOUTW) at += r.U32(at + 4);
    ASSERT_LT(at, bytes.size()) << "no text record written";
    // The record's bounds run from the origin far to the right, not wrapped back onto it.
    EXPECT_EQ(r.I32(at + 8), 0);
    EXPECT_GT(r.I32(at + 16), 1 << 29);

    ASSERT_TRUE(EnsureGuiApplication());
    MemoryDC canvas(Reference(), 100, 100, &metrics);
    ASSERT_TRUE(PlayEnhMetaFile(canvas, *emf, RECT{0, 0, 100, 100}));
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
    process.start(office, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless",
                           "--convert-to", "png", "--outdir", dir.path(), emfPath});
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
