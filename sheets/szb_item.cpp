/*
 * Lays a text out as tracing rows. Prepare fetches each character's outline once and fits its
 * cells into ten-cell rows and ten-row pages. For each page it records the characters, their
 * pinyin and the stroke step at which the first character resumes. DrawPage draws the empty grid,
 * then DrawCells replays that layout, so both must count cells the same way.
 */
#include "sheets/szb_item.h"

#include "service/remote/remote_content.h"

using namespace kvr;

SZBItem::SZBItem(OutlineReader outlines)
    : outlines_(std::move(outlines)), font_(SheetFont(CurrentGlyphFontFace())) {}

int SZBItem::Prepare(const std::wstring& text, const std::vector<std::wstring>& charPinyin,
                     const std::wstring& title) {
    // The face is refreshed on every preparation, so a changed glyph font takes effect.
    font_.faceName = CurrentGlyphFontFace();
    title_ = title;
    outlineMap_.clear();
    pageTexts_.clear();
    pageStartSteps_.clear();
    pagePinyin_.clear();

    std::wstring current;
    std::vector<std::wstring> pinyin;
    int rowsUsed = 0;
    int start = 0;
    auto closePage = [&] {
        pageTexts_.push_back(current);
        pageStartSteps_.push_back(start);
        pagePinyin_.push_back(pinyin);
        current.clear();
        pinyin.clear();
        rowsUsed = 0;
        start = 0;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        auto found = outlineMap_.find(ch);
        if (found == outlineMap_.end()) {
            const std::wstring coords = outlines_(ch);
            // A character with no stored outline is skipped and not cached, so the reader is asked
            // again at its next occurrence.
            if (coords.empty()) continue;
            found = outlineMap_.emplace(ch, ParseOutlineCoords(coords)).first;
        }
        // An outline without a single polygon would give a cell run the drawing cannot end; such a
        // character is left out like one that is not stored.
        if (found->second.empty()) continue;
        const int m = static_cast<int>(found->second.size());
        current += ch;
        pinyin.push_back(i < charPinyin.size() ? charPinyin[i] : std::wstring());
        // m polygons need m + 1 cells (one black, m grey), rounded up to rows: m = 12 gives 13
        // cells, which is 2 rows.
        const int rowsNeeded = (m + 1 + kCellsPerRow - 1) / kCellsPerRow;
        const int rowsBefore = rowsUsed;
        rowsUsed += rowsNeeded;
        if (rowsUsed == kRowsPerPage) {
            closePage();
        } else if (rowsUsed > kRowsPerPage) {
            const int rowsHere = kRowsPerPage - rowsBefore;
            closePage();
            // Grey steps already placed on the closed page. Example: 7 rows used and m = 40 (5
            // rows): 3 rows fit, with 29 steps, and the next page resumes at step 29 with 2 rows.
            int steps = rowsHere * kCellsPerRow - 1;
            int rowsLeft = rowsNeeded - rowsHere;
            // A character longer than a whole further page continues on as many pages as it needs.
            while (rowsLeft >= kRowsPerPage) {
                // A whole page filled by one resumed character gets empty pinyin, since its black
                // cell is elsewhere.
                current = std::wstring(1, ch);
                pinyin = {std::wstring()};
                start = steps;
                closePage();
                steps += kRowsPerPage * kCellsPerRow;
                rowsLeft -= kRowsPerPage;
            }
            if (rowsLeft > 0) {
                current = std::wstring(1, ch);
                pinyin = {std::wstring()};
                start = steps;
                rowsUsed = rowsLeft;
            }
        }
    }
    // Closes the last partial page; an empty text, or one with no stored outlines, gives zero
    // pages.
    if (rowsUsed > 0) closePage();
    pageCount_ = static_cast<int>(pageTexts_.size());
    return 1;
}

void SZBItem::SetupDevice(const DeviceContext& dc) {
    SetupPageFrame(dc, frame_, scale_, 20, 20, 27);
    cell_ = LengthX(dc, 15);
    rowGap_ = LengthX(dc, 8);
    columnGap_ = LengthX(dc, 2);
}

void SZBItem::DrawPage(DeviceContext& dc, int page) {
    DrawTitleLine(dc, frame_, font_, scale_, title_, Scaled(scale_, 200));
    frame_.topMargin += LengthX(dc, 10);

    int x = frame_.leftMargin + 1;
    // The grid starts one row gap below the top margin, leaving room for the pinyin over each row.
    int y = frame_.topMargin + rowGap_ + 1;
    for (int row = 0; row < kRowsPerPage; ++row) {
        for (int c = 0; c < kCellsPerRow; ++c) {
            DrawGridCell(dc, x, y, cell_);
            x += cell_ + columnGap_;
        }
        x = frame_.leftMargin + 1;
        y += cell_ + rowGap_;
    }
    DrawAdvertLine(dc, frame_, font_, scale_, advert_);
    DrawCells(dc, page);
}

void SZBItem::DrawCells(DeviceContext& dc, int page) {
    if (page < 1 || page > pageCount_) return;
    const std::wstring& text = pageTexts_[page - 1];
    const std::vector<std::wstring>& pinyin = pagePinyin_[page - 1];
    ScopedSheetFont font(dc, font_, Scaled(scale_, 120));
    int x = frame_.leftMargin + 1;
    int y = frame_.topMargin + 1;
    int row = 0;
    for (size_t i = 0; i < text.size() && row < kRowsPerPage; ++i) {
        // Prepare put every character of a page into outlineMap_, so this lookup finds a stored
        // outline.
        const GlyphOutline& outline = outlineMap_[text[i]];
        const int m = static_cast<int>(outline.size());
        // Only a page's first character can resume mid-run; a non-zero start skips the black cell
        // and the pinyin.
        const int start = i == 0 ? pageStartSteps_[page - 1] : 0;
        int j = 0;
        int endMark = m;
        if (start == 0) {
            RECT rect{static_cast<int>(x + scale_ * 5), static_cast<int>(y + scale_ * 20),
                      x + frame_.pageWidth, y + rowGap_};
            dc.DrawText(i < pinyin.size() ? pinyin[i] : std::wstring(), rect, 0);
            PaintOutline(dc, outline, cell_, 0, x, y + rowGap_, kBlack);
            j = 1;
            x += columnGap_ + cell_;
            endMark = m + 1;
        }
        for (int k = start; k < m; ++k) {
            PaintOutline(dc, outline, cell_, 0, x, y + rowGap_, kTracingGrey, k + 1);
            ++j;
            // j counts the cells of this character's run on the page; the row ends every ten cells
            // or at the run's last cell (endMark - start), so each character starts a fresh row.
            if (j % kCellsPerRow == 0 || j == endMark - start) {
                x = frame_.leftMargin + 1;
                y += cell_ + rowGap_;
                ++row;
            } else {
                x += cell_ + columnGap_;
            }
            if (row == kRowsPerPage) break;
        }
    }
}
