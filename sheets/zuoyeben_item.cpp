/*
 * Lays out and draws exercise-book pages in eight rulings on a device context, plus an optional
 * cover picture and small previews. A resource id picks a row of kKinds. Prepare checks that id
 * and, when the cover is on, fetches "<title>.jpg" through a transfer manager and decodes it in
 * AdoptCover. SetupDevice must run before any ruling is drawn: it builds frame_ and turns the
 * row's counts and tenth-of-millimetre sizes into device pixels in the metric fields the ruling
 * methods read. DrawPage sends page 1 to the cover when one is wanted and every other page to
 * DrawTemplate, which dispatches on the kind. The Preview methods instead draw fixed-pixel
 * miniatures and move frame_'s margins to their rectangle.
 */
#include "sheets/zuoyeben_item.h"

#include <algorithm>
#include <string_view>

#include "platform/ui/prompt_provider.h"
#include "service/transfer/block_transfer.h"
#include "service/transfer/trans_manager.h"

using namespace kvr;

namespace {

struct KindRow {
    std::wstring_view id;
    ZuoYeBenItem::Kind kind;
    int rows;
    int columns;
    // Passed with frame_ to SetupPageFrame; when the id matches no row, 20 is used in its place.
    int leftMm;
};

// Each row gives the resource id, the kind, the ruling's rows and columns, and leftMm. Rows count
// lines for the notebooks (rows + 1 are drawn), boxes for the pinyin and English books, staves for
// the staff, and cells for the character, grid and composition books. Columns are read only by the
// pinyin, character, grid and composition books.
constexpr KindRow kKinds[] = {
    {L"作业本/笔记本", ZuoYeBenItem::Kind::kNotebook, 23, 10, 20},
    {L"作业本/数学作业本", ZuoYeBenItem::Kind::kMathBook, 23, 10, 20},
    {L"作业本/拼音本", ZuoYeBenItem::Kind::kPinyinBook, 14, 10, 25},
    {L"作业本/生字本", ZuoYeBenItem::Kind::kCharBook, 11, 14, 21},
    {L"作业本/田字格练习本", ZuoYeBenItem::Kind::kTianZiGe, 19, 14, 21},
    {L"作业本/作文本", ZuoYeBenItem::Kind::kComposition, 21, 19, 21},
    {L"作业本/五线谱", ZuoYeBenItem::Kind::kStaff, 8, 10, 20},
    {L"作业本/英文本", ZuoYeBenItem::Kind::kEnglishBook, 16, 10, 20},
};

// Exact, case-sensitive match in table order, so with a duplicate id the first row wins. An id in
// no row gives nullptr, which KindOf maps to kNone and SetupDevice treats as leaving the ruling
// metrics alone.
const KindRow* FindKind(const std::wstring& id) {
    for (const KindRow& row : kKinds) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// trunc(tenths of a millimetre × LOGPIXELS / 254), no offset.
int TenthsX(const DeviceContext& dc, int tenths) {
    // 254 tenths of a millimetre make an inch. So 1700 (170 mm) at 600 dpi gives 1020000 / 254 =
    // 4015.7, kept as 4015; at 300 dpi it gives 2007.
    return static_cast<int>(tenths * dc.GetDeviceCaps(LOGPIXELSX) / 254.0);
}
int TenthsY(const DeviceContext& dc, int tenths) {
    return static_cast<int>(tenths * dc.GetDeviceCaps(LOGPIXELSY) / 254.0);
}

void Line(DeviceContext& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// Returns to the start to close the outline, so all four sides use the current pen and the
// position ends at (left, top).
void Box(DeviceContext& dc, int left, int top, int right, int bottom) {
    dc.MoveTo(left, top);
    dc.LineTo(right, top);
    dc.LineTo(right, bottom);
    dc.LineTo(left, bottom);
    dc.LineTo(left, top);
}

// Selects a pen and puts the previous one back when it goes.
class ScopedPen {
  public:
    // The earlier pen is kept for the destructor to put back. The draw methods end each pen's
    // scope before choosing another, so each group of lines keeps its own style and width.
    ScopedPen(DeviceContext& dc, int style, int width, COLORREF color) : dc_(dc) {
        previous_ = dc_.SelectPen(LogPen{style, width, color});
    }
    ~ScopedPen() { dc_.SelectPen(previous_); }
    // Copying is barred so that only one object restores a given earlier pen.
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

  private:
    DeviceContext& dc_;
    LogPen previous_;
};

// Grey is used for the thin rules of the notebook and mathematics book and of their previews;
// every other ruling is drawn in kBlack.
constexpr COLORREF kRulingGrey = 0x808080;

}  // namespace

// Uses the same table lookup as SetupDevice, so a kind exists exactly when its id is a row of
// kKinds.
ZuoYeBenItem::Kind ZuoYeBenItem::KindOf(const std::wstring& resourceId) {
    const KindRow* row = FindKind(resourceId);
    return row ? row->kind : Kind::kNone;
}

void ZuoYeBenItem::SetOptions(int cover, int pageNumbers, int numberForm, int pages) {
    cover_ = cover;
    pageNumbers_ = pageNumbers;
    numberForm_ = numberForm;
    // A negative page count becomes 0. PageCount adds one page when the cover flag is non-zero: 25
    // pages with a cover gives 26.
    pages_ = std::max(0, pages);
}

int ZuoYeBenItem::Prepare(const std::wstring& resourceId, const std::wstring& title, int parentSegment,
                          const MsgTarget& parent) {
    // Releasing first means a refused kind or a failed fetch leaves Cover() null instead of
    // showing the earlier book's picture.
    ReleaseBuffers();
    // Stored before the check, so even a refused id replaces the earlier kind.
    kindId_ = resourceId;
    // Refused here once, instead of a message box on every page drawn.
    if (KindOf(resourceId) == Kind::kNone) {
        KvrMessageBox(kUnknownBookText, L"", MB_OK);
        return 0;
    }
    // The ruled pages are drawn locally; only a wanted cover needs the service.
    if (!cover_) return 1;
    // A title of 数学 asks for 数学.jpg; Fetch's 1 or 0 becomes Prepare's result.
    return Fetch(title + L".jpg", parentSegment, parent);
}

// The operation reports back through pointers into this frame: name, bytes and size are locals
// that the run fills in. The bytes go to AdoptCover only when RunSheetTransaction succeeds; on
// failure they are dropped with the frame and 0 is returned.
int ZuoYeBenItem::Fetch(const std::wstring& fileName, int parentSegment, const MsgTarget& parent) {
    std::unique_ptr<unsigned char[]> bytes;
    int size = 0;
    std::wstring name = fileName;

    CWSTransManager manager;
    manager.title = L"获取“作业本”";
    // The type name (the book's title) gives the download window its weight and preview.
    auto* file = new WSTO_GetBinFile_MB(fileName.substr(0, fileName.find(L".jpg")), L"获取作业本", &manager);
    file->fileName = &name;
    file->data = &bytes;
    file->size = &size;
    file->fileType = 2;
    manager.operations.push_back(file);
    if (!RunSheetTransaction(manager, setup_, parentSegment, parent)) return 0;
    AdoptCover(std::move(bytes), size);
    return 1;
}

void ZuoYeBenItem::AdoptCover(std::unique_ptr<unsigned char[]> bytes, int size) {
    coverBytes_ = std::move(bytes);
    // A null buffer forces the size to 0 whatever was passed, so coverBytes_ and coverSize_ always
    // agree. DecodePicture's result replaces coverPicture_, and a null result makes DrawCover draw
    // nothing.
    coverSize_ = coverBytes_ ? size : 0;
    coverPicture_ = DecodePicture(coverBytes_.get(), coverSize_);
}

void ZuoYeBenItem::ReleaseBuffers() {
    // All three cover fields are cleared together, so Cover() and the page-1 drawing go blank at
    // the same time.
    coverBytes_.reset();
    coverSize_ = 0;
    coverPicture_.reset();
}

int ZuoYeBenItem::RuleWidth() const {
    // Ten pixels of a 600-dpi printer, as thick on any other resolution.
    return std::max(1, Scaled(scale_, 10));
}

// The frame is set up for every id; the kind-specific metrics only for a known one. A field a kind
// does not assign keeps whatever an earlier call left: boxHeight_ outside the pinyin book,
// sideColumn_ outside the composition book, column_ for the staff and English books.
void ZuoYeBenItem::SetupDevice(const DeviceContext& dc) {
    const KindRow* row = FindKind(kindId_);
    SetupPageFrame(dc, frame_, scale_, row ? row->leftMm : 20, 27, 24);
    // An unknown id returns here with rows_, columns_ and all metrics untouched; DrawTemplate then
    // draws no ruling for it.
    if (row == nullptr) return;
    rows_ = row->rows;
    columns_ = row->columns;
    switch (row->kind) {
        case Kind::kNotebook:
        case Kind::kMathBook:
            // At 600 dpi this gives width 4015, band 23, and spacing and column 236, so 23 rows
            // span 23 × 236 = 5428 pixels below the first ruled line.
            rulingWidth_ = TenthsX(dc, 1700);
            band_ = TenthsY(dc, 10);
            lineSpacing_ = TenthsY(dc, 100);
            column_ = TenthsX(dc, 100);
            break;
        case Kind::kPinyinBook:
            rulingWidth_ = TenthsX(dc, 1600);
            band_ = TenthsY(dc, 40);
            lineSpacing_ = TenthsY(dc, 45);
            column_ = TenthsX(dc, 160);
            // At 600 dpi band is 94 and spacing 106, so each box is 94 + 2 × 106 = 306 tall: an
            // upper and a lower strip of spacing height around a middle band.
            boxHeight_ = band_ + 2 * lineSpacing_;
            break;
        case Kind::kCharBook:
            // Cells are squares of 2 × spacing. At 600 dpi, 141 gives 282-pixel cells and a ruling
            // 14 × 282 = 3948 wide, so the width follows the column count, not a fixed millimetre
            // size.
            band_ = TenthsY(dc, 30);
            lineSpacing_ = TenthsY(dc, 60);
            column_ = 2 * lineSpacing_;
            rulingWidth_ = columns_ * column_;
            break;
        case Kind::kTianZiGe:
            // Same square cells as the character book but with no pinyin strip, so band_ is not
            // set.
            lineSpacing_ = TenthsY(dc, 60);
            column_ = 2 * lineSpacing_;
            rulingWidth_ = columns_ * column_;
            break;
        case Kind::kComposition:
            // Square cells of spacing size: at 600 dpi 19 × 188 = 3572 wide, plus a 425-pixel side
            // column that holds the 改  错 label.
            band_ = TenthsY(dc, 30);
            lineSpacing_ = TenthsY(dc, 80);
            column_ = lineSpacing_;
            rulingWidth_ = lineSpacing_ * columns_;
            sideColumn_ = TenthsX(dc, 180);
            break;
        case Kind::kStaff:
            // band_ is the gap between a staff's five lines and lineSpacing_ the gap after each
            // staff: 56 and 472 at 600 dpi.
            band_ = TenthsY(dc, 24);
            lineSpacing_ = TenthsY(dc, 200);
            rulingWidth_ = TenthsX(dc, 1700);
            break;
        case Kind::kEnglishBook:
            // Each row is three bands tall (four lines), followed by a lineSpacing_ gap; 70 and
            // 141 at 600 dpi.
            band_ = TenthsY(dc, 30);
            lineSpacing_ = TenthsY(dc, 60);
            rulingWidth_ = TenthsX(dc, 1700);
            break;
        case Kind::kNone:
            break;
    }
}

// With the cover on, page 1 shows only the picture, with no ruling or advert line; every other
// page gets the ruling and then the advert line.
void ZuoYeBenItem::DrawPage(DeviceContext& dc, int page) {
    if (cover_ && page == 1) {
        DrawCover(dc);
        return;
    }
    DrawTemplate(dc, page);
    DrawAdvertLine(dc, frame_, font_, scale_, advert_);
}

// Fits the picture inside the page less both margins, keeping its aspect ratio, and anchors it at
// the top-left margin. The smaller scale factor wins: a 800 × 1200 picture in a 4000 × 5000 area
// has fw 5 and fh 4.17, so it is drawn 3333 × 5000.
void ZuoYeBenItem::DrawCover(DeviceContext& dc) {
    // Nothing is drawn when no cover was fetched or decoded, so page 1 stays blank.
    if (!coverPicture_) return;
    const int aw = frame_.pageWidth - 2 * frame_.leftMargin;
    const int ah = frame_.pageHeight - 2 * frame_.topMargin;
    const int pw = coverPicture_->Width(), ph = coverPicture_->Height();
    const double fh = static_cast<double>(ah) / ph;
    const double fw = static_cast<double>(aw) / pw;
    int w = aw, h = static_cast<int>(ph * fw);
    if (fh < fw) {
        w = static_cast<int>(pw * fh);
        h = ah;
    }
    dc.StretchBlt(frame_.leftMargin, frame_.topMargin, w, h, *coverPicture_, 0, 0, pw, ph, SRCCOPY);
}

void ZuoYeBenItem::DrawPageNumber(DeviceContext& dc, const RECT& rect, int page) {
    if (!pageNumbers_) return;
    ScopedSheetFont font(dc, font_, Scaled(scale_, 100));
    // With a cover, page 1 is the cover, so the second page prints as 第 1 页.
    const int number = cover_ ? page - 1 : page;
    std::wstring text =
        numberForm_ == 1 ? L"第 " + std::to_wstring(number) + L" 页        " : L"第    页        ";
    RECT r = rect;
    dc.DrawText(text, r, DT_RIGHT);
}

// The kind is looked up from kindId_ on every call. It must be the id SetupDevice last saw, since
// the metrics come from that call.
void ZuoYeBenItem::DrawTemplate(DeviceContext& dc, int page) {
    switch (KindOf(kindId_)) {
        case Kind::kNotebook:
            return DrawRuledLines(dc, page, false);
        case Kind::kMathBook:
            return DrawRuledLines(dc, page, true);
        case Kind::kPinyinBook:
            return DrawPinyinBook(dc, page);
        case Kind::kCharBook:
            return DrawCharBook(dc, page);
        case Kind::kTianZiGe:
            return DrawTianZiGe(dc, page);
        case Kind::kComposition:
            return DrawComposition(dc);
        case Kind::kStaff:
            return DrawStaff(dc, page);
        case Kind::kEnglishBook:
            return DrawEnglishBook(dc, page);
        case Kind::kNone:
            return;
    }
}

// The label rectangle below the ruling: from y + fromOffset to y + toOffset (600-dpi units).
RECT ZuoYeBenItem::LabelRect(int y, int fromOffset, int toOffset, int extra) const {
    // extra widens only the right edge, which the composition book uses to cover its side column.
    // Offsets are scaled and truncated: y 5451 with offsets 100 and 200 at scale 1 gives 5551 to
    // 5651.
    const int L = frame_.leftMargin;
    return RECT{L, static_cast<int>(y + scale_ * fromOffset), L + rulingWidth_ + extra,
                static_cast<int>(y + scale_ * toOffset)};
}

// Draws rows_ + 1 thin grey lines starting a band below the top, with three verticals over them
// for the mathematics book. Then it draws two bold rules a band outside the first and last thin
// lines, and the page number below the last thin line.
void ZuoYeBenItem::DrawRuledLines(DeviceContext& dc, int page, bool math) {
    const int L = frame_.leftMargin, T = frame_.topMargin, R = rulingWidth_;
    // last ends at the lowest thin line, which anchors the verticals, the bottom rule and the
    // label.
    int last = T + band_;
    {
        ScopedPen pen(dc, PS_SOLID, 1, kRulingGrey);
        for (int k = 0; k <= rows_; ++k) {
            last = T + band_ + k * lineSpacing_;
            Line(dc, L, last, L + R, last);
        }
        if (math) {
            // Verticals one column in from the left, at the middle, and one column past the
            // middle, from the first thin line to the last.
            for (int x : {L + column_, L + R / 2, L + R / 2 + column_}) Line(dc, x, T + band_, x, last);
        }
    }
    {
        ScopedPen pen(dc, PS_SOLID, RuleWidth(), kBlack);
        Line(dc, L, T, L + R, T);
        // Notebook at 600 dpi: last = T + 23 + 23 × 236 = T + 5451, so the bold bottom rule lies
        // at T + 5474.
        Line(dc, L, last + band_, L + R, last + band_);
    }
    DrawPageNumber(dc, LabelRect(last, 100, 200), page);
}

// Each row is a bold box boxHeight_ tall, split by thin lines into two lineSpacing_ strips around
// a middle band, with thin inner verticals every column_. Rows are a band_ apart, so at 600 dpi
// the pitch is 306 + 94 = 400 and 14 rows end at T + 5600.
void ZuoYeBenItem::DrawPinyinBook(DeviceContext& dc, int page) {
    const int L = frame_.leftMargin, T = frame_.topMargin, R = rulingWidth_;
    const int pitch = boxHeight_ + band_;
    for (int r = 0; r < rows_; ++r) {
        const int top = T + r * pitch;
        {
            ScopedPen pen(dc, PS_SOLID, 1, kBlack);
            for (int k = 1; k < columns_; ++k)
                Line(dc, L + k * column_, top, L + k * column_, top + boxHeight_);
            Line(dc, L, top + lineSpacing_, L + R, top + lineSpacing_);
            Line(dc, L, top + lineSpacing_ + band_, L + R, top + lineSpacing_ + band_);
        }
        // Declared in the loop body, so this pen is restored at the end of each row, before the
        // next row's thin pen. The box comes last so its bold edges lie over the ends of the thin
        // lines.
        ScopedPen pen(dc, PS_SOLID, ThickWidth(), kBlack);
        Box(dc, L, top, L + R, top + boxHeight_);
    }
    const int e = T + rows_ * pitch;
    DrawPageNumber(dc, LabelRect(e, 0, 200), page);
}

// Each row is a pinyin strip three bands tall, split by two thin lines and edged by bold rules,
// over a row of square cells. A row's top rule also closes the cells above it, and the extra
// bottom line closes the last row. Bold verticals at every cell edge run the full height. At 600
// dpi the pitch is 3 × 70 + 282 = 492, so 11 rows end at T + 5412.
void ZuoYeBenItem::DrawCharBook(DeviceContext& dc, int page) {
    const int L = frame_.leftMargin, T = frame_.topMargin, R = rulingWidth_;
    const int g = lineSpacing_, cell = 2 * g, pitch = 3 * band_ + cell;
    const int bottom = T + rows_ * pitch;
    {
        ScopedPen pen(dc, PS_SOLID, 1, kBlack);
        for (int r = 0; r < rows_; ++r) {
            const int top = T + r * pitch;
            Line(dc, L, top + band_, L + R, top + band_);
            Line(dc, L, top + 2 * band_, L + R, top + 2 * band_);
        }
    }
    {
        ScopedPen pen(dc, PS_SOLID, ThickWidth(), kBlack);
        for (int r = 0; r < rows_; ++r) {
            const int top = T + r * pitch;
            Line(dc, L, top, L + R, top);
            Line(dc, L, top + 3 * band_, L + R, top + 3 * band_);
        }
        Line(dc, L, bottom, L + R, bottom);
        for (int k = 0; k <= columns_; ++k) Line(dc, L + k * cell, T, L + k * cell, bottom);
    }
    {
        ScopedPen pen(dc, PS_DOT, 1, kBlack);
        for (int r = 0; r < rows_; ++r) {
            // The cells start below the strip. g is half a cell, so the dotted lines cross at each
            // cell's centre.
            const int cellTop = T + r * pitch + 3 * band_;
            for (int k = 0; k < columns_; ++k) {
                Line(dc, L + g + k * cell, cellTop, L + g + k * cell, cellTop + cell);
            }
            Line(dc, L, cellTop + g, L + R, cellTop + g);
        }
    }
    DrawPageNumber(dc, LabelRect(bottom, 100, 200), page);
}

// A plain grid of rows_ × columns_ square cells, 2 × lineSpacing_ on a side, with bold edges and a
// dotted cross through each cell. At 600 dpi, 19 rows of 282 end at T + 5358.
void ZuoYeBenItem::DrawTianZiGe(DeviceContext& dc, int page) {
    const int L = frame_.leftMargin, T = frame_.topMargin, R = rulingWidth_;
    const int g = lineSpacing_, cell = 2 * g;
    const int bottom = T + rows_ * cell;
    {
        ScopedPen pen(dc, PS_SOLID, ThickWidth(), kBlack);
        for (int r = 0; r <= rows_; ++r) Line(dc, L, T + r * cell, L + R, T + r * cell);
        for (int k = 0; k <= columns_; ++k) Line(dc, L + k * cell, T, L + k * cell, bottom);
    }
    {
        ScopedPen pen(dc, PS_DOT, 1, kBlack);
        for (int r = 0; r < rows_; ++r) {
            const int top = T + r * cell;
            for (int k = 0; k < columns_; ++k) Line(dc, L + g + k * cell, top, L + g + k * cell, top + cell);
            Line(dc, L, top + g, L + R, top + g);
        }
    }
    DrawPageNumber(dc, LabelRect(bottom, 100, 200), page);
}

// Rows of g-square cells get only inner verticals, since the box's left edge and the divider at L
// + R close them. Every row but the last is followed by a line, a band_ gap and another line. The
// line after the second row runs across the side column and closes the 改  错 box. At 600 dpi, y
// ends at T + 21 × 188 + 20 × 70 = T + 5348.
void ZuoYeBenItem::DrawComposition(DeviceContext& dc) {
    const int L = frame_.leftMargin, T = frame_.topMargin, R = rulingWidth_, g = lineSpacing_;
    // The font serves both the side label and the count label below.
    ScopedSheetFont font(dc, font_, Scaled(scale_, 100));
    int y = T;
    {
        ScopedPen pen(dc, PS_SOLID, 1, kBlack);
        for (int r = 0; r < rows_; ++r) {
            for (int k = 1; k < columns_; ++k) Line(dc, L + k * g, y, L + k * g, y + g);
            y += g;
            // Stopping here leaves the last row without a trailing band, so y ends at its cells'
            // bottom, where the box closes.
            if (r == rows_ - 1) break;
            if (r == 1) {
                Line(dc, L, y, L + R + sideColumn_, y);
                RECT side{L + R, T, L + R + sideColumn_, y};
                dc.DrawText(L"改  错", side, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            } else {
                Line(dc, L, y, L + R, y);
            }
            y += band_;
            Line(dc, L, y, L + R, y);
        }
        // Divider between the cells and the side column, over the full height.
        Line(dc, L + R, T, L + R, y);
    }
    {
        ScopedPen pen(dc, PS_SOLID, ThickWidth(), kBlack);
        Box(dc, L, T, L + R + sideColumn_, y);
    }
    // Always labelled with its cell count and a blank page number (its dialog has no page numbers).
    const std::wstring label = std::to_wstring(rows_) + L"×" + std::to_wstring(columns_) + L"=" +
                               std::to_wstring(rows_ * columns_) + L"              第    页";
    // Passing sideColumn_ centres the label under the cells and the side column together.
    RECT rect = LabelRect(y, 100, 200, sideColumn_);
    dc.DrawText(label, rect, DT_CENTER);
}

// Each staff is five lines band_ apart, followed by a lineSpacing_ gap. y ends below the last gap,
// where the label starts. At 600 dpi a staff plus its gap is 4 × 56 + 472 = 696, so 8 staves end
// at T + 5568.
void ZuoYeBenItem::DrawStaff(DeviceContext& dc, int page) {
    const int L = frame_.leftMargin, R = rulingWidth_;
    int y = frame_.topMargin;
    {
        ScopedPen pen(dc, PS_SOLID, 1, kBlack);
        for (int s = 0; s < rows_; ++s) {
            for (int i = 0; i < 5; ++i) Line(dc, L, y + i * band_, L + R, y + i * band_);
            y += 4 * band_ + lineSpacing_;
        }
    }
    DrawPageNumber(dc, LabelRect(y, 0, 200), page);
}

// Each row is a bold box three bands tall with two thin lines inside, and rows are a lineSpacing_
// apart. The row's pen is restored at the end of each pass. At 600 dpi the pitch is 3 × 70 + 141 =
// 351, and 16 rows end at T + 5616.
void ZuoYeBenItem::DrawEnglishBook(DeviceContext& dc, int page) {
    const int L = frame_.leftMargin, T = frame_.topMargin, R = rulingWidth_;
    const int pitch = 3 * band_ + lineSpacing_;
    for (int r = 0; r < rows_; ++r) {
        const int top = T + r * pitch;
        {
            ScopedPen pen(dc, PS_SOLID, 1, kBlack);
            Line(dc, L, top + band_, L + R, top + band_);
            Line(dc, L, top + 2 * band_, L + R, top + 2 * band_);
        }
        ScopedPen pen(dc, PS_SOLID, ThickWidth(), kBlack);
        Box(dc, L, top, L + R, top + 3 * band_);
    }
    DrawPageNumber(dc, LabelRect(T + rows_ * pitch, 0, 200), page);
}

void ZuoYeBenItem::DrawPreviewLabel(DeviceContext& dc, int x, int y, const std::wstring& text) {
    const auto font = CreateGbFont(4, L"宋体", false);
    // The previous font is selected back before font goes out of scope at return, so the device
    // context is not left holding it.
    const LogFont previous = dc.SelectFont(font.get());
    dc.TextOut(x, y, text);
    dc.SelectFont(previous);
}

// Previews use fixed pixel steps, not the printed metrics. Each one moves frame_'s margins to its
// rectangle's corner; those same fields are read by LabelRect and the printed pages.
void ZuoYeBenItem::PreviewNotebook(const RECT& rect, DeviceContext& dc) {
    const int L = rect.left, T = rect.top, W = rect.Width(), H = rect.Height();
    frame_.leftMargin = L;
    frame_.topMargin = T;
    ScopedPen pen(dc, PS_SOLID, 1, kRulingGrey);
    Line(dc, L, T + 8, L + W, T + 8);
    int last = T + 8;
    for (int k = 0; k < H / 8 - 2; ++k) {
        last = T + 10 + 8 * k;
        Line(dc, L, last, L + W, last);
    }
    Line(dc, L, last + 2, L + W, last + 2);
    DrawPreviewLabel(dc, L + W - 15, last + 2 + 5, L"第  页");
}

void ZuoYeBenItem::PreviewMathBook(const RECT& rect, DeviceContext& dc) {
    const int L = rect.left, T = rect.top, W = rect.Width(), H = rect.Height();
    frame_.leftMargin = L;
    frame_.topMargin = T;
    ScopedPen pen(dc, PS_SOLID, 1, kRulingGrey);
    Line(dc, L, T, L + W, T);
    int last = T + 2;
    // H / 8 + 1 lines from T + 2, so H = 160 gives 21 lines, the last at T + 162, with the closing
    // line at T + 164.
    for (int k = 0; k < H / 8 + 1; ++k) {
        last = T + 2 + 8 * k;
        Line(dc, L, last, L + W, last);
    }
    // The three verticals stand where the printed book's do, with 8 pixels as the column.
    for (int x : {L + 8, L + W / 2, L + W / 2 + 8}) Line(dc, x, T + 2, x, last);
    Line(dc, L, last + 2, L + W, last + 2);
    DrawPreviewLabel(dc, L + W - 15, last + 2 + 5, L"第  页");
}

void ZuoYeBenItem::PreviewPinyinBook(const RECT& rect, DeviceContext& dc) {
    const int L = rect.left, T = rect.top, c = rect.Width() / 9;
    frame_.leftMargin = L;
    frame_.topMargin = T;
    ScopedPen pen(dc, PS_SOLID, 1, kBlack);
    int top = T + 8;
    for (int group = 0; group < 9; ++group) {
        top = T + 8 + 15 * group;
        for (int i = 0; i < 4; ++i) Line(dc, L, top + 3 * i, L + 9 * c, top + 3 * i);
        for (int k = 0; k <= c; ++k) Line(dc, L + 9 * k, top, L + 9 * k, top + 9);
    }
    // top holds the last group's top, so the label goes 15 pixels below it.
    DrawPreviewLabel(dc, L + 9 * c - 15, top + 15, L"第  页");
}

void ZuoYeBenItem::PreviewCharBook(const RECT& rect, DeviceContext& dc) {
    // Inset 3 and 10 pixels, with c cells of 12 pixels. Each of five 24-pixel groups is a 12-pixel
    // strip of four lines over a 12-pixel cell; the closing line at T + 120 ends the last cell.
    const int L = rect.left + 3, T = rect.top + 10, c = rect.Width() / 12;
    frame_.leftMargin = L;
    frame_.topMargin = T;
    {
        ScopedPen pen(dc, PS_SOLID, 1, kBlack);
        for (int group = 0; group < 5; ++group) {
            for (int i = 0; i < 4; ++i)
                Line(dc, L, T + 24 * group + 4 * i, L + 12 * c, T + 24 * group + 4 * i);
        }
        const int closing = T + 24 * 5;
        Line(dc, L, closing, L + 12 * c, closing);
        for (int k = 0; k <= c; ++k) Line(dc, L + 12 * k, T, L + 12 * k, closing);
    }
    {
        ScopedPen pen(dc, PS_DOT, 1, kBlack);
        for (int group = 0; group < 5; ++group) {
            // y is the middle of the group's cell, which runs from 12 to 24 below the group's top,
            // so the dotted cross spans y − 6 to y + 6.
            const int y = T + 18 + 24 * group;
            Line(dc, L, y, L + 12 * c, y);
            for (int k = 0; k < c; ++k) Line(dc, L + 6 + 12 * k, y - 6, L + 6 + 12 * k, y + 6);
        }
    }
    DrawPreviewLabel(dc, L + 12 * c - 15, T + 125, L"第  页");
}

void ZuoYeBenItem::PreviewTianZiGe(const RECT& rect, DeviceContext& dc) {
    // Ten rows of 12-pixel cells, c across, down to T + 120, with dotted midlines 6 pixels in.
    const int L = rect.left, T = rect.top + 10, c = rect.Width() / 12;
    frame_.leftMargin = L;
    frame_.topMargin = T;
    {
        ScopedPen pen(dc, PS_SOLID, 1, kBlack);
        for (int k = 0; k <= 10; ++k) Line(dc, L, T + 12 * k, L + 12 * c, T + 12 * k);
        for (int k = 0; k <= c; ++k) Line(dc, L + 12 * k, T, L + 12 * k, T + 120);
    }
    {
        ScopedPen pen(dc, PS_DOT, 1, kBlack);
        for (int k = 0; k < 10; ++k) Line(dc, L, T + 6 + 12 * k, L + 12 * c, T + 6 + 12 * k);
        for (int k = 0; k < c; ++k) Line(dc, L + 6 + 12 * k, T, L + 6 + 12 * k, T + 120);
    }
    DrawPreviewLabel(dc, L + 12 * c - 15, T + 125, L"第  页");
}

void ZuoYeBenItem::PreviewComposition(const RECT& rect, DeviceContext& dc) {
    // a counts 8-pixel columns and B is their total width. The right 16 pixels form the side
    // column, leaving a − 2 cells per row, so inner verticals run for k = 1 to a − 3. Rows are 10
    // pixels apart (8 of cell, 2 of gap), and the twelfth row ends at T + 118, the box bottom.
    const int L = rect.left, T = rect.top + 12, a = rect.Width() / 8, B = 8 * a;
    frame_.leftMargin = L;
    frame_.topMargin = T;
    ScopedPen pen(dc, PS_SOLID, 1, kBlack);
    Box(dc, L, T, L + B, T + 118);
    Line(dc, L + B - 16, T, L + B - 16, T + 118);
    // Closes the side label's box at T + 18, the bottom of the second row, as the printed page
    // does.
    Line(dc, L + B - 16, T + 18, L + B, T + 18);
    for (int row = 0; row < 12; ++row) {
        const int top = T + 10 * row;
        for (int k = 1; k <= a - 3; ++k) Line(dc, L + 8 * k, top, L + 8 * k, top + 8);
        if (row < 11) {
            Line(dc, L, top + 8, L + B - 16, top + 8);
            Line(dc, L, top + 10, L + B - 16, top + 10);
        }
    }
    DrawPreviewLabel(dc, L + B - 13, T + 7, L"改 错");
    DrawPreviewLabel(dc, L + B - 15, T + 123, L"第  页");
}

void ZuoYeBenItem::PreviewStaff(const RECT& rect, DeviceContext& dc) {
    const int L = rect.left, T = rect.top, W = rect.Width();
    frame_.leftMargin = L;
    frame_.topMargin = T;
    ScopedPen pen(dc, PS_SOLID, 1, kBlack);
    // 40 lines make 8 staves: 2 pixels apart within a staff and 8 after each fifth line. A staff
    // plus its gap is 16 pixels, so the last line falls at T + 12 + 7 × 16 + 8 = T + 132.
    int y = T + 12;
    int last = y;
    for (int line = 0; line < 40; ++line) {
        last = y;
        Line(dc, L, y, L + W, y);
        y += line % 5 == 4 ? 8 : 2;
    }
    DrawPreviewLabel(dc, L + W - 15, last + 5, L"第  页");
}

void ZuoYeBenItem::PreviewEnglishBook(const RECT& rect, DeviceContext& dc) {
    const int L = rect.left, T = rect.top, W = rect.Width();
    frame_.leftMargin = L;
    frame_.topMargin = T;
    ScopedPen pen(dc, PS_SOLID, 1, kBlack);
    int top = T + 8;
    for (int group = 0; group < 9; ++group) {
        top = T + 8 + 15 * group;
        for (int i = 0; i < 4; ++i) Line(dc, L, top + 3 * i, L + W, top + 3 * i);
        Line(dc, L, top, L, top + 9);
        Line(dc, L + W, top, L + W, top + 9);
    }
    DrawPreviewLabel(dc, L + W - 15, top + 15, L"第  页");
}
