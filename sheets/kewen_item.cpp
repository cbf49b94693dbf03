/*
 * Lays out a lesson text on pages of kRowsPerPage rows of kCharsPerRow cells, and draws each page
 * as a title, a grid and the glyphs. Prepare splits the text into pageTexts_ with a matching list
 * of pinyin per character, and reads each distinct character's outline once into outlineMap_
 * through the OutlineReader. SetupDevice sizes the cells and gaps in device units and must run
 * before drawing. DrawPage calls DrawTitle first because it moves the top margin that DrawGrid and
 * DrawGlyphs lay out from. The layout set by SetLayout chooses between four-line rules and cells,
 * and it sets the glyph size, inset and colour.
 */
#include "sheets/kewen_item.h"

#include <cstdio>

#include "service/remote/remote_content.h"

using namespace kvr;

KeWenItem::KeWenItem(OutlineReader outlines)
    : outlines_(std::move(outlines)), font_(SheetFont(CurrentGlyphFontFace())) {}

int KeWenItem::Prepare(const std::wstring& text, const std::vector<std::wstring>& charPinyin,
                       const std::wstring& title, const std::vector<std::wstring>& titlePinyin) {
    // The face is read again at each Prepare, so a glyph face changed since construction applies.
    font_.faceName = CurrentGlyphFontFace();
    title_ = title;
    titlePinyin_ = titlePinyin;
    outlineMap_.clear();
    pageTexts_.clear();
    pagePinyin_.clear();

    std::wstring current;
    std::vector<std::wstring> pinyin;
    int rows = 0;
    int col = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        const wchar_t ch = text[k];
        // The map is cleared at each Prepare, so each distinct character is read once per text,
        // line breaks included.
        if (!outlineMap_.contains(ch)) outlineMap_[ch] = ParseOutlineCoords(outlines_(ch));
        // A line break at the start of a row is dropped; inside a row it ends the row.
        if (ch == L'\n' && col == 0) continue;
        current += ch;
        // Pinyin is indexed by the character's place in the whole text, so charPinyin lines up
        // with the text even where line breaks are dropped. Missing entries are empty.
        pinyin.push_back(k < charPinyin.size() ? charPinyin[k] : std::wstring());
        ++col;
        // A row ends after its tenth character, at a line break or at the end of the text. A
        // ten-character line followed by a line break ends the row at the tenth character, and the
        // line break then falls at column 0 and is dropped, so no blank row appears.
        if (col % kCharsPerRow == 0 || ch == L'\n' || k + 1 == text.size()) {
            ++rows;
            col = 0;
        }
        if (rows == kRowsPerPage) {
            pageTexts_.push_back(std::move(current));
            pagePinyin_.push_back(std::move(pinyin));
            current.clear();
            pinyin.clear();
            rows = 0;
        }
    }
    // The last, shorter page is kept. An empty text gives no pages and a page count of 0.
    if (rows > 0) {
        pageTexts_.push_back(std::move(current));
        pagePinyin_.push_back(std::move(pinyin));
    }
    pageCount_ = static_cast<int>(pageTexts_.size());
    return 1;
}

bool KeWenItem::Prepare(const SheetRequest& request) {
    return Prepare(request.pageText, request.charPinyin, request.title, request.titlePinyin) == 1;
}

void KeWenItem::DrawPage(DeviceContext& dc, int page) {
    DrawTitle(dc);
    DrawGrid(dc, page);
    DrawGlyphs(dc, page);
}

void KeWenItem::SetupDevice(const DeviceContext& dc) {
    SetupPageFrame(dc, frame_, scale_, 20, 18, 24);
    cell_ = LengthX(dc, 15);
    rowGap_ = LengthY(dc, 8);
    columnGap_ = LengthX(dc, 2);
    // The four-line values are set only for the characters-only layout; the other layouts draw
    // cells instead.
    if (layout_ == kCharactersOnly) {
        // Each rule spans ten cells together with their column gaps.
        fourLineLength_ = (columnGap_ + cell_) * kCharsPerRow;
        fourLineGap_ = LengthY(dc, 3);
    }
}

void KeWenItem::DrawTitle(DeviceContext& dc) {
    const int w = Scaled(scale_, 360);
    const int n = static_cast<int>(title_.size());
    // The title pinyin is drawn only when there is exactly one syllable per title character;
    // otherwise only the characters are drawn.
    if (static_cast<size_t>(n) == titlePinyin_.size()) {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 120));
        int x = TitleStartX(dc, frame_, n, w);
        for (const std::wstring& py : titlePinyin_) {
            RECT rect{x, frame_.topMargin, x + w, 4 * frame_.topMargin};
            dc.DrawText(py, rect, DT_CENTER);
            x += w;
        }
    }
    {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 160));
        int x = TitleStartX(dc, frame_, n, w);
        for (wchar_t ch : title_) {
            // The characters go 160 scaled units below the line of pinyin.
            RECT rect{x, static_cast<int>(frame_.topMargin + scale_ * 160), x + w, 4 * frame_.topMargin};
            dc.DrawText(std::wstring_view(&ch, 1), rect, DT_CENTER);
            x += w;
        }
    }
    frame_.topMargin += LengthY(dc, 20);
}

void KeWenItem::DrawGrid(DeviceContext& dc, int page) {
    int x = frame_.leftMargin + 1;
    // In the characters-only layout the rules start at the top margin; the other layouts leave a
    // row gap above the cells for the pinyin band.
    int y = frame_.topMargin + (layout_ == kCharactersOnly ? 0 : rowGap_) + 1;
    // All ten rows are drawn, however little text the page holds.
    for (int row = 0; row < kRowsPerPage; ++row) {
        if (layout_ == kCharactersOnly) {
            const LogPen previous = dc.SelectPen(LogPen{PS_SOLID, 1, kBlack});
            for (int line = 0; line < 4; ++line) {
                dc.MoveTo(x, y + line * fourLineGap_);
                dc.LineTo(x + fourLineLength_, y + line * fourLineGap_);
            }
            dc.SelectPen(previous);
        } else {
            for (int c = 0; c < kCharsPerRow; ++c) {
                DrawGridCell(dc, x, y, cell_);
                x += cell_ + columnGap_;
            }
        }
        x = frame_.leftMargin + 1;
        y += cell_ + rowGap_;
    }

    if (pageNumbers_) {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 80));
        wchar_t counter[64];
        std::swprintf(counter, 64, L"共%d页   第%d页", pageCount_, page);
        RECT rect{frame_.leftMargin, frame_.pageHeight - frame_.bottomMargin,
                  frame_.pageWidth - frame_.leftMargin, frame_.pageHeight};
        dc.DrawText(counter, rect, DT_CENTER);
    }
    // The page counter and the advertising line are drawn on every page, including pages with
    // empty rows.
    DrawAdvertLine(dc, frame_, font_, scale_, advert_, Scaled(scale_, 120));
}

void KeWenItem::GlyphStyle(int& size, int& inset, COLORREF& color) const {
    // The reading insets are scaled with the resolution so that every printer gives the same sheet.
    switch (layout_) {
        case kTracing:
            size = cell_;
            inset = 0;
            color = kTracingGrey;
            break;
        case kPinyinOnly:
            // Only punctuation is drawn here; it is part of the text the child copies, so black.
            size = cell_;
            inset = 0;
            color = kBlack;
            break;
        default:
            // The reading and characters-only layouts, and any other value, shrink the glyph by
            // 120 scaled units and inset it by 60, which centres it: size + 2 × inset equals the
            // cell.
            size = cell_ - Scaled(scale_, 120);
            inset = Scaled(scale_, 60);
            color = kBlack;
            break;
    }
}

void KeWenItem::DrawGlyphs(DeviceContext& dc, int page) {
    // Pages outside 1..pageCount_ draw neither pinyin nor glyphs.
    if (page < 1 || page > pageCount_) return;
    const std::wstring& text = pageTexts_[page - 1];
    const std::vector<std::wstring>& pinyin = pagePinyin_[page - 1];
    int size = 0;
    int inset = 0;
    COLORREF color = 0;
    GlyphStyle(size, inset, color);

    ScopedSheetFont font(dc, font_, Scaled(scale_, 120));
    int x = frame_.leftMargin + 1;
    int y = frame_.topMargin + 1;
    int col = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const std::wstring& py = i < pinyin.size() ? pinyin[i] : std::wstring();
        // The characters-only layout has no pinyin band.
        if (layout_ != kCharactersOnly) {
            RECT rect{x, static_cast<int>(y + scale_ * 20), x + cell_, y + rowGap_};
            dc.DrawText(py, rect, DT_CENTER);
        }
        if (c != L'\n') {
            // In the pinyin-only layout, cells whose character has pinyin are left empty for the
            // child to write. Characters without pinyin, such as punctuation, are still drawn.
            const bool leaveEmpty = layout_ == kPinyinOnly && !py.empty();
            if (!leaveEmpty) {
                const int top = y + rowGap_;
                const auto found = outlineMap_.find(c);
                // Characters with no outline, or with an empty one, fall back to the font's own
                // glyph in the same colour.
                if (found != outlineMap_.end() && !found->second.empty()) {
                    PaintOutline(dc, found->second, size, inset, x, top, color);
                } else {
                    ScopedSheetFont glyphFont(dc, font_, size);
                    const COLORREF previousColor = dc.SetTextColor(color);
                    const int previousMode = dc.SetBkMode(TRANSPARENT);
                    dc.TextOut(x + inset, top + inset, std::wstring_view(&c, 1));
                    dc.SetBkMode(previousMode);
                    dc.SetTextColor(previousColor);
                }
            }
            ++col;
            x += columnGap_ + cell_;
        }
        // The rows break as they do in Prepare, so each glyph lands in the grid row that Prepare
        // assigned it to.
        if (c == L'\n' || col % kCharsPerRow == 0) {
            x = frame_.leftMargin + 1;
            y += rowGap_ + cell_;
            col = 0;
        }
    }
}
