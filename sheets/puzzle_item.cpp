/*
 * Builds the idiom fill-in sheet. Prepare resets the state and has the fetcher fill one text per
 * page. Fetch takes each text's answer from after its first line break. If any answer contains a
 * comma, every question page gets its own answer page and the page count doubles. Before each
 * page, SetupDevice measures the frame, the cell and the page-number line. DrawPage then picks the
 * page's body and foot reference and draws the boxes with DrawBoxes, which DrawPreview also uses
 * at miniature size.
 */
#include "sheets/puzzle_item.h"

using namespace kvr;

namespace {

// A cell holding this character gets its outline but no character; these are the boxes to fill in.
constexpr wchar_t kHiddenCell = L'X';

}  // namespace

ContentTransfer PuzzleItem::Transfer() {
    return {L"获取“成语填空”", L"PrintPuzzle", L"获取成语填空内容", {}};
}

PuzzleItem::PuzzleItem(ContentTextsFetcher fetch) : fetch_(std::move(fetch)) {}

int PuzzleItem::Prepare(const std::wstring& resourceId, const std::wstring& title, int parentSegment,
                        const MsgTarget& parent) {
    title_ = title;
    texts_.clear();
    answers_.clear();
    answerPages_ = false;
    // The page count is set to the requested pages before fetching, so a failed fetch leaves that
    // count standing.
    pageCount_ = pages_;
    return Fetch(resourceId, pages_, parentSegment, parent);
}

bool PuzzleItem::Prepare(const SheetRequest& request) {
    return Prepare(request.resourceId, request.title, request.segment, request.parent) == 1;
}

void PuzzleItem::UseTransfer(const SheetTransfer& transfer) {
    // Replaces the default fetcher with one whose transactions run on the given transfer's
    // sessions.
    fetch_ = TransactionTextsFetcher(WithSessionsOn(Transfer(), transfer));
}

void PuzzleItem::TakeOptions(const PrintOptions& options) {
    SetPages(options.pages);
    SetPageNumbers(options.pageNumbers != 0);
}

int PuzzleItem::Fetch(const std::wstring& resourceId, int count, int parentSegment, const MsgTarget& parent) {
    // With no fetcher, or when the fetch fails, this returns 0 before any answer is read, so
    // answers_ can be shorter than texts_.
    if (!fetch_ || !fetch_(resourceId, count, parentSegment, parent, texts_)) return 0;
    for (const std::wstring& text : texts_) {
        const size_t lineBreak = text.find(L'\n');
        // A text with no line break gets an empty answer.
        std::wstring answer = lineBreak == std::wstring::npos ? std::wstring() : text.substr(lineBreak + 1);
        // One answer with a comma switches the whole sheet to answer pages.
        if (answer.find(L',') != std::wstring::npos) answerPages_ = true;
        answers_.push_back(std::move(answer));
    }
    // Example: three texts with answer pages make six pages; without them, three.
    pageCount_ = answerPages_ ? 2 * static_cast<int>(texts_.size()) : static_cast<int>(texts_.size());
    return 1;
}

void PuzzleItem::SetupDevice(const DeviceContext& dc) {
    SetupPageFrame(dc, frame_, scale_, 20, 20, 20);
    pageNumberLine_ = MarginY(dc, 27);
    cell_ = LengthX(dc, 10);
}

void PuzzleItem::DrawBoxes(DeviceContext& dc, const std::wstring& text, int x0, int y0, double scale,
                           int cell, int fontHeight, const std::optional<RECT>& limit) {
    // The step is both the column pitch and the row pitch: a cell plus a gap of scale × 20. For
    // the preview, 0.001 × 20 + 6 truncates to 6, so boxes touch.
    const int step = static_cast<int>(scale * 20 + cell);
    // Centres the character vertically. Example: a 100-unit cell and 60-unit font give an offset
    // of 20.
    const int textOffset = (cell - fontHeight) / 2;
    int x = x0;
    int y = y0;
    for (wchar_t c : text) {
        if (c == L'\n') break;
        if (c == L',') {
            x = x0;
            y += step;
            continue;
        }
        // A space leaves an empty step with no box.
        if (c != L' ') {
            // Only the right and bottom edges are checked, because drawing starts at the limit's
            // top-left corner.
            const bool inside = !limit || (x + cell <= limit->right && y + cell <= limit->bottom);
            if (inside) {
                DrawSquareOutline(dc, x, y, cell);
                if (c != kHiddenCell) {
                    RECT box{x, y + textOffset, x + cell, y + cell};
                    dc.DrawText(std::wstring_view(&c, 1), box, DT_CENTER);
                }
            }
        }
        x += step;
    }
}

void PuzzleItem::DrawPage(DeviceContext& dc, int page) {
    DrawTitleLine(dc, frame_, font_, scale_, title_, Scaled(scale_, 300));
    frame_.topMargin += LengthX(dc, 15);

    // Only texts whose answers were read: a failed fetch may have left some texts without.
    const int texts = static_cast<int>(answers_.size());
    std::wstring body;
    std::wstring crossReference;
    if (answerPages_) {
        // Odd pages show a text and even pages its answer. Page 1 is text 0, page 2 is answer 0
        // and page 3 is text 1. Pages out of range get an empty body.
        const int index = (page - 1) / 2;
        if (page >= 1 && index < texts) body = page % 2 == 1 ? texts_[index] : answers_[index];
    } else if (page >= 1 && page <= texts) {
        body = texts_[page - 1];
        crossReference = answers_[page - 1];
    }
    {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 160));
        // A transparent background keeps each character's cell from painting over the box outline.
        // The previous mode is restored afterwards.
        const int previousMode = dc.SetBkMode(TRANSPARENT);
        DrawBoxes(dc, body, frame_.leftMargin, frame_.topMargin, scale_, cell_, Scaled(scale_, 160),
                  std::nullopt);
        dc.SetBkMode(previousMode);
    }
    if (!crossReference.empty()) {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 80));
        // The reference line ends one cell above the page-number line, so the two do not overlap.
        RECT line{frame_.leftMargin, frame_.pageHeight - cell_ - pageNumberLine_,
                  frame_.pageWidth - frame_.leftMargin, frame_.pageHeight};
        dc.DrawText(L"答案见：" + crossReference, line, DT_RIGHT);
    }
    DrawAdvertLine(dc, frame_, font_, scale_, advert_);
    if (pageNumbers_) {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 100));
        RECT line{frame_.leftMargin, frame_.pageHeight - pageNumberLine_,
                  frame_.pageWidth - frame_.leftMargin, frame_.pageHeight};
        dc.DrawText(L"第 " + std::to_wstring(page) + L" 页", line, DT_CENTER);
    }
}

void PuzzleItem::DrawPreview(DeviceContext& dc, const RECT& rect, const std::wstring& text) const {
    // Font height 4 matches the fontHeight passed below, so in a 6-pixel box the character sits 1
    // pixel down.
    ScopedSheetFont font(dc, font_, 4);
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    DrawBoxes(dc, text, rect.left, rect.top, 0.001, 6, 4, rect);
    dc.SetBkMode(previousMode);
}
