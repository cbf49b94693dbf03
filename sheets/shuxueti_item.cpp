/*
 * Prints arithmetic drill sets. Prepare asks the fetcher for sets_ texts and splits each into its
 * own line list. DrawPage builds page n from set n, under the title and the time and score labels,
 * in two columns of up to fifteen lines. SetSets must come before Prepare, because it fixes both
 * how many texts are requested and how many pages are reported.
 */
#include "sheets/shuxueti_item.h"

#include <algorithm>

using namespace kvr;

ContentTransfer ShuXueTiItem::Transfer() {
    return {L"获取“算术练习题”", L"PrintSuanShu", L"获取算术题内容文本", {}};
}

ShuXueTiItem::ShuXueTiItem(ContentTextsFetcher fetch) : fetch_(std::move(fetch)) {}

std::vector<std::wstring> ShuXueTiItem::SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    // The loop ends once start reaches the end, so a trailing "\n" adds no empty line but inner
    // empty lines stay: "a\n\nb\n" gives "a", "", "b".
    while (start < text.size()) {
        const size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int ShuXueTiItem::Prepare(const std::wstring& resourceId, const std::wstring& title, int parentSegment,
                          const MsgTarget& parent) {
    title_ = title;
    // The old sets are cleared first; a failed fetch appends nothing, so setLines_ stays empty.
    setLines_.clear();
    return Fetch(resourceId, sets_, parentSegment, parent);
}

bool ShuXueTiItem::Prepare(const SheetRequest& request) {
    return Prepare(request.resourceId, request.title, request.segment, request.parent) == 1;
}

void ShuXueTiItem::UseTransfer(const SheetTransfer& transfer) {
    fetch_ = TransactionTextsFetcher(WithSessionsOn(Transfer(), transfer));
}

void ShuXueTiItem::TakeOptions(const PrintOptions& options) {
    SetSets(options.sets);
    SetPageNumbers(options.pageNumbers != 0);
}

int ShuXueTiItem::Fetch(const std::wstring& resourceId, int count, int parentSegment,
                        const MsgTarget& parent) {
    std::vector<std::wstring> texts;
    // When this fails, PageCount still reports sets_, but DrawPage finds no lines and prints only
    // the headings, advert and page numbers.
    if (!fetch_ || !fetch_(resourceId, count, parentSegment, parent, texts)) return 0;
    // Each set keeps its own lines: page n prints set n, however many lines another set brought.
    for (const std::wstring& text : texts) setLines_.push_back(SplitLines(text));
    return 1;
}

void ShuXueTiItem::SetupDevice(const DeviceContext& dc) {
    SetupPageFrame(dc, frame_, scale_, 25, 25, 27);
    pageNumberLine_ = MarginY(dc, 39);
    lineGap_ = LengthX(dc, 5);
}

void ShuXueTiItem::DrawPage(DeviceContext& dc, int page) {
    const int cellWidth = Scaled(scale_, 200);
    DrawTitleLine(dc, frame_, font_, scale_, title_, cellWidth);
    frame_.topMargin += LengthX(dc, 15);
    // The second column starts at half the page width, shifted by the device's physical left
    // offset.
    const int secondColumn = dc.GetDeviceCaps(PHYSICALOFFSETX) + frame_.pageWidth / 2;
    {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 160));
        dc.TextOut(frame_.leftMargin, frame_.topMargin, L"时间:");
        dc.TextOut(secondColumn, frame_.topMargin, L"分数:");
    }
    frame_.topMargin += LengthX(dc, 15);
    // Pages beyond the sets that actually arrived get headings but no lines.
    if (page >= 1 && page <= static_cast<int>(setLines_.size())) {
        const std::vector<std::wstring>& lines = setLines_[page - 1];
        const int height = Scaled(scale_, 200);
        ScopedSheetFont font(dc, font_, height);
        const int previousMode = dc.SetBkMode(TRANSPARENT);
        int x = frame_.leftMargin;
        int y = frame_.topMargin;
        const int count = std::min(static_cast<int>(lines.size()), kLinesPerPage);
        for (int i = 0; i < count; ++i) {
            RECT line{x, y, frame_.pageWidth, y + height};
            dc.DrawText(lines[i], line, 0);
            if (i % kLinesPerColumn == kLinesPerColumn - 1) {
                y = frame_.topMargin;
                x = secondColumn;
            } else {
                y += height + lineGap_;
            }
        }
        dc.SetBkMode(previousMode);
    }
    DrawAdvertLine(dc, frame_, font_, scale_, advert_);
    if (pageNumbers_) {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 100));
        // The page number sits in a band pageNumberLine_ above the page bottom, centred between
        // the margins.
        RECT line{frame_.leftMargin, frame_.pageHeight - pageNumberLine_,
                  frame_.pageWidth - frame_.leftMargin, frame_.pageHeight};
        dc.DrawText(L"第 " + std::to_wstring(page) + L" 页", line, DT_CENTER);
    }
}
