// Geometry of the picture, stick-drawing and exercise-book sheets on the recording backend at 600 and
// 300 dpi, their refusals, and the exercise-book miniatures of the download preview.
#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/gdi/qpainter_dc.h"
#include "platform/gdi/recording_dc.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "sheets/jianbihua_item.h"
#include "sheets/jpg_item.h"
#include "sheets/zuoyeben_item.h"
#include "tests/sheets/print/sheet_test_support.h"

using namespace kvr;

namespace {

// A picture file of the given size in one colour.
std::pair<std::unique_ptr<unsigned char[]>, int> PictureBytes(int width, int height,
                                                              const char* format = "PNG") {
    // Paints one flat colour and encodes it into memory through a QBuffer in the given format. The
    // encoded bytes are then copied into a separately owned array, because Adopt and AdoptCover
    // take a unique_ptr plus a length, not a QByteArray.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 200));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    auto bytes = std::make_unique<unsigned char[]>(encoded.size());
    std::copy(encoded.begin(), encoded.end(), bytes.get());
    return {std::move(bytes), static_cast<int>(encoded.size())};
}

// Keeps only the StretchImage calls, in recorded order, as pointers into dc's call list, so dc
// must outlive the returned vector.
std::vector<const DrawCall*> ImagesOf(const RecordingDC& dc) {
    std::vector<const DrawCall*> found;
    for (const DrawCall& c : dc.Calls()) {
        if (c.kind == DrawCall::Kind::StretchImage) found.push_back(&c);
    }
    return found;
}

// A query view over the recorded polylines. Each query looks only at the first point list of a
// call.
struct Lines {
    std::vector<const DrawCall*> all;
    // A negative width matches any width, but the colour is always compared. With the default of
    // 0, Count(PS_SOLID, 2) counts only black solid lines two pixels wide, while Count(PS_SOLID,
    // 1, 0x808080) counts grey hairlines.
    int Count(int style, int width = -1, COLORREF color = 0) const {
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const DrawCall* c) {
            return c->pen.style == style && (width < 0 || c->pen.width == width) && c->pen.color == color;
        }));
    }
    RECT Extent() const {
        // Starts inverted so the first point sets all four sides. With no lines at all, the box
        // stays inverted (left INT32_MAX, right INT32_MIN).
        RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const DrawCall* c : all) {
            for (const POINT& p : c->points.front()) {
                box.left = std::min(box.left, p.x);
                box.top = std::min(box.top, p.y);
                box.right = std::max(box.right, p.x);
                box.bottom = std::max(box.bottom, p.y);
            }
        }
        return box;
    }
    // Matches only a two-point segment whose endpoints are exactly in this order, so the same line
    // drawn right to left does not match.
    bool HasHorizontal(int y, int x1, int x2) const {
        return std::any_of(all.begin(), all.end(), [&](const DrawCall* c) {
            const auto& p = c->points.front();
            return p.size() == 2 && p[0].y == y && p[1].y == y && p[0].x == x1 && p[1].x == x2;
        });
    }
    // Same exact-order rule as HasHorizontal: the segment must run from y1 down to y2.
    bool HasVertical(int x, int y1, int y2) const {
        return std::any_of(all.begin(), all.end(), [&](const DrawCall* c) {
            const auto& p = c->points.front();
            return p.size() == 2 && p[0].x == x && p[1].x == x && p[0].y == y1 && p[1].y == y2;
        });
    }
};

// Every line segment drawn (a LineTo after a MoveTo is one segment).
Lines LinesOf(const RecordingDC& dc) {
    Lines lines;
    for (const DrawCall& c : dc.Calls()) {
        if (c.kind == DrawCall::Kind::Polyline) lines.all.push_back(&c);
    }
    return lines;
}

// The picture keeps its size in inches, fractions included; a resolution of 0 or less counts as 72.
TEST(JpgItem, PrintsAtThePicturesPhysicalSizeUnderTheServiceMargins) {
    // Worked case: a 600×400 picture at 150 dpi is 4 × 2.67 inches, so it becomes 2400 × 1600 at
    // 600 dpi and is centred in 4760 pixels at left 1180. The top is trunc(118.1 − 100) = 18. At
    // 72 dpi, 500 pixels give trunc(4166.7) = 4166, and a resolution of 0 or −3 gives the same as
    // 72. At 300 dpi, 600 pixels give 2500, wider than 2380, so the left edge is −60.
    struct Case {
        int dpi;  // device
        int width, height, pictureDpi;
        RECT expected;  // destination
    };
    // Margins 5/5/27 mm: top trunc(5 × dpi / 25.4 − offset).
    const Case cases[] = {
        {600, 600, 400, 150, {(4760 - 2400) / 2, 18, (4760 - 2400) / 2 + 2400, 18 + 1600}},
        {300, 600, 400, 150, {(2380 - 1200) / 2, 9, (2380 - 1200) / 2 + 1200, 9 + 800}},
        {600, 500, 72, 72, {(4760 - 4166) / 2, 18, (4760 - 4166) / 2 + 4166, 18 + 600}},
        {600, 500, 72, 0, {(4760 - 4166) / 2, 18, (4760 - 4166) / 2 + 4166, 18 + 600}},
        {300, 600, 800, -3, {(2380 - 2500) / 2, 9, (2380 - 2500) / 2 + 2500, 9 + 3333}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dpi << " dpi, " << c.width << "x" << c.height << " at " << c.pictureDpi);
        FixedMetrics metrics;
        RecordingDC dc(PrinterPage(c.dpi), &metrics);
        JpgItem item;
        auto [bytes, size] = PictureBytes(c.width, c.height);
        // The item takes the bytes. The same resolution is passed for both axes.
        ASSERT_TRUE(item.Adopt(std::move(bytes), size, c.pictureDpi, c.pictureDpi));
        item.SetMargins({5, 5, 27});
        item.SetAdvert(L"广告");
        // SetupDevice runs before DrawPage, and Frame() is read afterwards, so the margins checked
        // are the ones derived for this device.
        item.SetupDevice(dc);
        item.DrawPage(dc);
        const auto images = ImagesOf(dc);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0]->rect, c.expected);
        // The whole picture is the source: nothing is cropped, even when the destination is wider
        // than the printable area.
        EXPECT_EQ(images[0]->source, (RECT{0, 0, c.width, c.height}));
        EXPECT_EQ(images[0]->rop, SRCCOPY);
        const auto advert = ClipOf(dc, L"广告");
        ASSERT_TRUE(advert);
        // The advertising text starts exactly on the bottom-margin line, below the picture area.
        EXPECT_EQ(advert->top, PrinterPage(c.dpi).vertRes - item.Frame().bottomMargin);
        EXPECT_EQ(item.PageCount(), 1);
    }
}

// With only two margins given, margin 0 reads back as 1, not the 5 that was passed. With four
// given, margins 1 and 2 read back as passed.
TEST(JpgItem, KeepsItsMarginsForAShortAnswerAndRefusesBytesThatAreNoPicture) {
    JpgItem item;
    item.SetMargins({5, 6});
    EXPECT_EQ(item.MarginMm(0), 1);
    item.SetMargins({5, 6, 27, 9});
    EXPECT_EQ(item.MarginMm(1), 6);
    EXPECT_EQ(item.MarginMm(2), 27);

    // Sixty-four copies of one byte do not decode as a picture, and a null pointer with length 0
    // is refused as well. After both refusals no picture is held.
    auto junk = std::make_unique<unsigned char[]>(64);
    std::fill(junk.get(), junk.get() + 64, 0x5A);
    EXPECT_FALSE(item.Adopt(std::move(junk), 64, 72, 72));
    EXPECT_FALSE(item.Adopt(nullptr, 0, 72, 72));
    EXPECT_EQ(item.Picture(), nullptr);
}

// Bands of 598 picture rows, one per page at the drawing's physical size; the last band only as deep
// as the rows it has, so nothing below the drawing is painted. The page number stands below the band
// of a whole page, off the drawing, and above the advertising line.
TEST(JianBiHuaItem, CutsTheDrawingIntoBandsAtItsPhysicalSize) {
    struct Case {
        int dpi;
        int page;
        RECT expected;
        RECT source;
    };
    // 504 × 1200 at 72 dpi: 7 inches wide; top 30 mm then the title's 20 mm (measured with LOGPIXELSX).
    const int top600 = static_cast<int>(30 * 600 / 25.4 - 100) + static_cast<int>(20 * 600 / 25.4);
    const int top300 = static_cast<int>(30 * 300 / 25.4 - 50) + static_cast<int>(20 * 300 / 25.4);
    // 1200 rows make three bands: 0–598, 598–1196, and 1196–1200. A whole band is trunc(598 × 600
    // / 72) = 4983 deep. The four rows left for page 3 give trunc(33.3) = 33 at 600 dpi and
    // trunc(16.7) = 16 at 300 dpi.
    const Case cases[] = {
        {600, 1, {(4760 - 4200) / 2, top600, (4760 - 4200) / 2 + 4200, top600 + 4983}, {0, 0, 504, 598}},
        {600, 2, {(4760 - 4200) / 2, top600, (4760 - 4200) / 2 + 4200, top600 + 4983}, {0, 598, 504, 1196}},
        {600, 3, {(4760 - 4200) / 2, top600, (4760 - 4200) / 2 + 4200, top600 + 33}, {0, 1196, 504, 1200}},
        {300, 3, {(2380 - 2100) / 2, top300, (2380 - 2100) / 2 + 2100, top300 + 16}, {0, 1196, 504, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, page " << c.page);
        FixedMetrics metrics;
        RecordingDC dc(PrinterPage(c.dpi), &metrics);
        JianBiHuaItem item;
        item.SetTitle(L"小猫");
        auto [bytes, size] = PictureBytes(504, 1200);
        ASSERT_TRUE(item.Adopt(std::move(bytes), size, 72, 72));
        // PageCount is already known from the adopted picture, before any device is set up.
        EXPECT_EQ(item.PageCount(), 3);
        item.SetupDevice(dc);
        item.DrawPage(dc, c.page);
        const auto images = ImagesOf(dc);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0]->rect, c.expected);
        EXPECT_EQ(images[0]->source, c.source);

        const std::wstring number = L"- " + std::to_wstring(c.page) + L" -";
        const auto label = ClipOf(dc, number);
        ASSERT_TRUE(label) << "no page number";
        const int vertRes = PrinterPage(c.dpi).vertRes;
        // On page 3 the number must still lie below where a whole 4983-row band would end, not
        // just below the 33 drawn rows.
        const int wholeBand = 598 * c.dpi / 72;
        // The page number is 100 pixels high at 600 dpi and 50 at 300 dpi.
        const int numberHeight = c.dpi * 100 / 600;
        EXPECT_GT(label->top, c.expected.top + wholeBand);
        EXPECT_LE(label->top + numberHeight, vertRes - item.Frame().bottomMargin);
        EXPECT_EQ(TextsOf(dc, number).front()->text.font.height, numberHeight);
        EXPECT_FALSE(TextsOf(dc, number).front()->text.opaque);  // the band's last rows stay visible
        // The title: two cells of trunc(scale × 300) centred on the printable width.
        const int cell = c.dpi * 300 / 600;
        const int x = (PrinterPage(c.dpi).horzRes - 2 * cell - c.dpi / 6) / 2;
        ASSERT_TRUE(ClipOf(dc, L"小"));
        EXPECT_EQ(ClipOf(dc, L"小")->left, x);
        EXPECT_EQ(ClipOf(dc, L"猫")->left, x + cell);
    }
}

TEST(JianBiHuaItem, ABrokenDrawingHasNoPages) {
    JianBiHuaItem item;
    auto junk = std::make_unique<unsigned char[]>(10);
    // Ten bytes that are no picture are refused, and the item then reports zero pages instead of a
    // partial count.
    EXPECT_FALSE(item.Adopt(std::move(junk), 10, 72, 72));
    EXPECT_EQ(item.PageCount(), 0);
}

// The lengths of every kind from its millimetres, on both resolutions; every ruling stays inside the
// printable width and above the advertising line.
TEST(ZuoYeBenItem, LaysOutEveryKindFromItsMillimetres) {
    struct Case {
        const wchar_t* kind;
        int dpi;
        int left, rulingWidth, band, lineSpacing, column;
    };
    // The lengths are device pixels derived from millimetres, for example trunc(170 × 600 / 25.4)
    // = 4015 and trunc(170 × 300 / 25.4) = 2007 for the ruling width, or trunc(10 × 600 / 25.4) =
    // 236. A column of 0 means the kind has no columns.
    const Case cases[] = {
        {L"作业本/笔记本", 600, 372, 4015, 23, 236, 236},
        {L"作业本/数学作业本", 300, 186, 2007, 11, 118, 118},
        {L"作业本/拼音本", 600, 490, 3779, 94, 106, 377},
        {L"作业本/拼音本", 300, 245, 1889, 47, 53, 188},
        {L"作业本/生字本", 600, 396, 14 * 282, 70, 141, 282},
        {L"作业本/生字本", 300, 198, 14 * 140, 35, 70, 140},
        {L"作业本/田字格练习本", 600, 396, 14 * 282, 0, 141, 282},
        {L"作业本/作文本", 600, 396, 19 * 188, 70, 188, 188},
        {L"作业本/作文本", 300, 198, 19 * 94, 35, 94, 94},
        {L"作业本/五线谱", 600, 372, 4015, 56, 472, 0},
        {L"作业本/五线谱", 300, 186, 2007, 28, 236, 0},
        {L"作业本/英文本", 600, 372, 4015, 70, 141, 0},
        {L"作业本/英文本", 300, 186, 2007, 35, 70, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.kind)) << " at " << c.dpi);
        FixedMetrics metrics;
        RecordingDC dc(PrinterPage(c.dpi), &metrics);
        ZuoYeBenItem item;
        item.SetKind(c.kind);
        // The arguments are cover, page numbers, form, and the count of ruled pages. With the
        // cover off, page 2 is a ruled page.
        item.SetOptions(0, 1, 1, 3);
        item.SetAdvert(L"广告");
        item.SetupDevice(dc);
        EXPECT_EQ(item.Frame().leftMargin, c.left);
        // Example: at 600 dpi, trunc(637.8 − 100) = 537.
        EXPECT_EQ(item.Frame().topMargin, static_cast<int>(27 * c.dpi / 25.4 - c.dpi / 6));
        EXPECT_EQ(item.RulingWidth(), c.rulingWidth);
        EXPECT_EQ(item.Band(), c.band);
        EXPECT_EQ(item.LineSpacing(), c.lineSpacing);
        EXPECT_EQ(item.Column(), c.column);

        item.DrawPage(dc, 2);
        const Lines lines = LinesOf(dc);
        ASSERT_FALSE(lines.all.empty());
        const RECT extent = lines.Extent();
        EXPECT_EQ(extent.left, c.left);
        EXPECT_EQ(extent.top, item.Frame().topMargin);
        // The right edge may reach into the right margin, but by no more than half the left
        // margin.
        EXPECT_LE(extent.right, PrinterPage(c.dpi).horzRes - c.left / 2);
        EXPECT_LT(extent.bottom, PrinterPage(c.dpi).vertRes - item.Frame().bottomMargin);
        EXPECT_TRUE(ClipOf(dc, L"广告"));
        // Bold lines get thicker with the resolution; hairlines stay one device pixel.
        for (const DrawCall* line : lines.all) {
            // Bold pens are 10 or 5 pixels at 600 dpi and 5 or 2 at 300 dpi. One-pixel hairlines
            // are exempt from this check.
            if (line->pen.width > 1) {
                EXPECT_TRUE(line->pen.width == c.dpi * 5 / 600 || line->pen.width == c.dpi * 10 / 600)
                    << line->pen.width;
            }
        }
    }
}

TEST(ZuoYeBenItem, RulesEachKindAsItsBookIsRuled) {
    FixedMetrics metrics;
    // The item is returned by value so its Frame can be read after drawing. The dc is taken by
    // reference, so the calls land in the caller's recorder.
    auto draw = [&](const wchar_t* kind, RecordingDC& dc) {
        ZuoYeBenItem item;
        item.SetKind(kind);
        item.SetOptions(0, 1, 1, 1);
        item.SetupDevice(dc);
        item.DrawPage(dc, 1);
        return item;
    };
    {
        SCOPED_TRACE("mathematics book");
        RecordingDC dc(PrinterPage(600), &metrics);
        const ZuoYeBenItem item = draw(L"作业本/数学作业本", dc);
        const Lines lines = LinesOf(dc);
        const int L = item.Frame().leftMargin, T = item.Frame().topMargin;
        // A 23-pixel band, then 23 spacings of 236 pixels. That gives 24 grey horizontals, from T
        // + 23 through last, which are counted with the three verticals.
        const int last = T + 23 + 23 * 236;
        EXPECT_EQ(lines.Count(PS_SOLID, 1, 0x808080), 24 + 3);
        // The two black 10-pixel lines are the bold rules at 600 dpi, one of which is the bottom
        // rule checked below.
        EXPECT_EQ(lines.Count(PS_SOLID, 10, 0), 2);
        EXPECT_TRUE(lines.HasHorizontal(last, L, L + 4015));
        // Margin lines at 10 and 95 mm, the middle line at 85 mm.
        for (int x : {L + 236, L + 4015 / 2, L + 4015 / 2 + 236})
            EXPECT_TRUE(lines.HasVertical(x, T + 23, last));
        EXPECT_TRUE(lines.HasHorizontal(last + 23, L, L + 4015));  // the bottom rule
    }
    {
        SCOPED_TRACE("田字格 book at 300 dpi");
        RecordingDC dc(PrinterPage(300), &metrics);
        const ZuoYeBenItem item = draw(L"作业本/田字格练习本", dc);
        const Lines lines = LinesOf(dc);
        // 20 horizontal and 15 vertical bold walls bound 19 rows of 14 cells, each 140 pixels. The
        // dotted hairlines number 19 × 14 + 19 = 285.
        EXPECT_EQ(lines.Count(PS_SOLID, 2), 20 + 15);
        EXPECT_EQ(lines.Count(PS_DOT, 1), 19 * 14 + 19);
        const int L = item.Frame().leftMargin, T = item.Frame().topMargin;
        EXPECT_TRUE(lines.HasVertical(L + 14 * 140, T, T + 19 * 140));
    }
    {
        SCOPED_TRACE("staff");
        RecordingDC dc(PrinterPage(600), &metrics);
        draw(L"作业本/五线谱", dc);
        EXPECT_EQ(LinesOf(dc).Count(PS_SOLID, 1), 40);
    }
    {
        SCOPED_TRACE("composition book");
        RecordingDC dc(PrinterPage(600), &metrics);
        const ZuoYeBenItem item = draw(L"作业本/作文本", dc);
        const Lines lines = LinesOf(dc);
        // 18 cell walls per row, two lines between rows, the grid's right edge; the bold frame.
        EXPECT_EQ(lines.Count(PS_SOLID, 1), 21 * 18 + 20 * 2 + 1);
        EXPECT_EQ(lines.Count(PS_SOLID, 5), 4);
        const int L = item.Frame().leftMargin, T = item.Frame().topMargin;
        // The box on the right is 425 pixels wide beyond the 19 × 188 = 3572 grid. Its lower edge,
        // two columns plus the 70-pixel band down, spans both the grid and the box.
        EXPECT_TRUE(lines.HasHorizontal(T + 2 * 188 + 70, L, L + 3572 + 425));
        EXPECT_EQ(ClipOf(dc, L"改  错"), (RECT{L + 3572, T, L + 3572 + 425, T + 2 * 188 + 70}));
    }
}

// Page labels: after a cover the ruled pages count from 1; the blank form to fill in by hand; none
// when page numbers are off, except the composition book's cell count.
TEST(ZuoYeBenItem, LabelsItsPages) {
    struct Case {
        const wchar_t* kind;
        int cover, pageNumbers, form, page;
        const wchar_t* label;  // null: none
    };
    const Case cases[] = {
        {L"作业本/笔记本", 1, 1, 1, 2, L"第 1 页        "},
        {L"作业本/笔记本", 0, 1, 1, 2, L"第 2 页        "},
        {L"作业本/英文本", 1, 1, 0, 5, L"第    页        "},
        {L"作业本/拼音本", 0, 0, 1, 1, nullptr},
        {L"作业本/作文本", 0, 0, 1, 1, L"21×19=399              第    页"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.kind)));
        FixedMetrics metrics;
        RecordingDC dc(PrinterPage(600), &metrics);
        ZuoYeBenItem item;
        item.SetKind(c.kind);
        item.SetOptions(c.cover, c.pageNumbers, c.form, 5);
        item.SetupDevice(dc);
        item.DrawPage(dc, c.page);
        int labels = 0;
        for (const DrawCall& call : dc.Calls()) {
            // Only texts containing 页 count as labels, so the composition book's cell count is
            // matched as part of its single label.
            if (call.kind == DrawCall::Kind::Text && call.text.text.find(L'页') != std::wstring::npos) {
                ++labels;
                if (c.label) {
                    EXPECT_EQ(call.text.text, c.label);
                }
            }
        }
        // The composition book keeps a label even with page numbers off. With form set, its number
        // field is left blank.
        EXPECT_EQ(labels, c.label ? 1 : 0);
    }
}

// The cover fills the width or the height between the margins, keeps its proportions and sits at
// the top-left margin corner; nothing else is on the cover page.
TEST(ZuoYeBenItem, DrawsTheCoverAloneOnPageOne) {
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{800, 400}, Case{420, 594}}) {
        FixedMetrics metrics;
        RecordingDC dc(PrinterPage(600), &metrics);
        ZuoYeBenItem item;
        item.SetOptions(1, 1, 1, 25);
        // The cover adds one page to the 25 ruled pages.
        EXPECT_EQ(item.PageCount(), 26);
        auto [bytes, size] = PictureBytes(c.width, c.height);
        item.AdoptCover(std::move(bytes), size);
        item.SetAdvert(L"广告");
        item.SetupDevice(dc);
        item.DrawPage(dc, 1);
        // The cover page records exactly one call: even the advertising text set above is not
        // drawn.
        ASSERT_EQ(dc.Calls().size(), 1u);
        const auto images = ImagesOf(dc);
        ASSERT_EQ(images.size(), 1u);
        const PageFrame& f = item.Frame();
        // The available area assumes the right margin equals the left and the bottom equals the
        // top.
        const int aw = f.pageWidth - 2 * f.leftMargin, ah = f.pageHeight - 2 * f.topMargin;
        const RECT r = images[0]->rect;
        EXPECT_EQ(r.left, f.leftMargin);
        EXPECT_EQ(r.top, f.topMargin);
        // 800 × 400 is limited by the width; 420 × 594 may be limited by either side. Either way,
        // one side must meet the margins exactly.
        EXPECT_TRUE(r.Width() == aw || r.Height() == ah);
        EXPECT_LE(r.Width(), aw);
        EXPECT_LE(r.Height(), ah);
        EXPECT_NEAR(static_cast<double>(r.Width()) / r.Height(), static_cast<double>(c.width) / c.height,
                    0.01);
    }
}

// A kind that is none of the eight is refused once at preparation; with the cover off nothing is
// fetched at all.
TEST(ZuoYeBenItem, RefusesAnUnknownKindOnceAndFetchesNoCoverItDoesNotPrint) {
    auto script = std::make_shared<ScriptedPromptProvider>();
    // The previous provider is restored at the end so later tests get their own prompts.
    const auto previous = SetPromptProvider(script);
    int transfers = 0;
    ZuoYeBenItem item;
    item.SetTransferSetup([&](CWSTransManager&) { ++transfers; });
    item.SetOptions(1, 1, 0, 3);
    // An unknown kind makes Prepare return 0 and shows one prompt.
    EXPECT_EQ(item.Prepare(L"作业本/草稿本", L"草稿本"), 0);
    ASSERT_EQ(script->Count(), 1u);
    EXPECT_EQ(script->History().back().text, kUnknownBookText);

    FixedMetrics metrics;
    RecordingDC dc(PrinterPage(600), &metrics);
    // Drawing three pages after the refusal adds no prompts and triggers no transfers.
    for (int page = 2; page <= 4; ++page) {
        item.SetupDevice(dc);
        item.DrawPage(dc, page);
    }
    EXPECT_EQ(script->Count(), 1u);  // no message per page drawn
    EXPECT_EQ(transfers, 0);

    item.SetOptions(0, 1, 0, 3);
    // A known kind is accepted. With the cover off, no transfer is set up, and the page count is
    // just the three ruled pages.
    EXPECT_EQ(item.Prepare(L"作业本/笔记本", L"笔记本"), 1);
    EXPECT_EQ(transfers, 0);
    EXPECT_EQ(item.PageCount(), 3);
    SetPromptProvider(previous);
}

// The miniatures in their fixed pixel sizes.
TEST(ZuoYeBenPreview, DrawsTheRulingsInFixedPixelSizes) {
    FixedMetrics metrics;
    // Each preview draws on a fresh 300×300 screen recorder. Only the first point list of each
    // polyline is kept.
    auto lines = [&](void (ZuoYeBenItem::*preview)(const RECT&, DeviceContext&), RECT rect) {
        RecordingDC dc(DeviceFacts::Screen(300, 300), &metrics);
        ZuoYeBenItem item;
        (item.*preview)(rect, dc);
        std::vector<std::vector<POINT>> found;
        for (const DrawCall& c : dc.Calls()) {
            if (c.kind == DrawCall::Kind::Polyline) found.push_back(c.points.front());
        }
        return found;
    };
    auto horizontals = [](const std::vector<std::vector<POINT>>& all) {
        return std::count_if(all.begin(), all.end(), [](const auto& p) { return p[0].y == p[1].y; });
    };
    // A zero-length segment is excluded here, since it would also pass the horizontal test.
    auto verticals = [](const std::vector<std::vector<POINT>>& all) {
        return std::count_if(all.begin(), all.end(),
                             [](const auto& p) { return p[0].x == p[1].x && p[0].y != p[1].y; });
    };
    const RECT tall{10, 10, 100, 170};  // 160 high
    // 160 / 8 − 2 lines between the notebook's two rules; 160 / 8 + 1 in the mathematics book.
    EXPECT_EQ(horizontals(lines(&ZuoYeBenItem::PreviewNotebook, tall)), 18 + 2);
    EXPECT_EQ(horizontals(lines(&ZuoYeBenItem::PreviewMathBook, tall)), 21 + 2);
    EXPECT_EQ(horizontals(lines(&ZuoYeBenItem::PreviewStaff, tall)), 40);
    EXPECT_EQ(horizontals(lines(&ZuoYeBenItem::PreviewEnglishBook, tall)), 36);
    // An 11-pixel width leaves room for no columns, so only the left wall is drawn.
    const RECT narrow{10, 10, 21, 170};  // 11 wide: no columns, only the left wall
    EXPECT_EQ(verticals(lines(&ZuoYeBenItem::PreviewCharBook, narrow)), 1);
    EXPECT_EQ(verticals(lines(&ZuoYeBenItem::PreviewTianZiGe, narrow)), 1);
    // At 96 pixels wide, the miniature draws 17 verticals.
    EXPECT_EQ(verticals(lines(&ZuoYeBenItem::PreviewTianZiGe, RECT{10, 10, 106, 170})), 9 + 8);
}

}  // namespace
