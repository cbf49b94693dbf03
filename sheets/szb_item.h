// The character-table sheet: for each character a run of 米字格 cells, ten per row and ten rows per
// page: the whole character in black under its pinyin, then the character built up stroke by stroke
// in grey for tracing. A character whose cells do not fit continues at the top of the next page.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"

class SZBItem : public SheetItem {
  public:
    explicit SZBItem(OutlineReader outlines = CachedOutlineReader());

    // Lays the characters out on pages; characters without a stored outline are left out. Always 1.
    int Prepare(const std::wstring& text, const std::vector<std::wstring>& charPinyin,
                const std::wstring& title);
    bool Prepare(const SheetRequest& request) override {
        return Prepare(request.pageText, request.charPinyin, request.title) == 1;
    }
    void UseTransfer(const SheetTransfer& transfer) override {
        outlines_ = CachedOutlineReader(transfer.library);
    }
    void SetupDevice(const kvr::DeviceContext& dc) override;
    // Title, full grid, advertising line, then the cells of the page.
    void DrawPage(kvr::DeviceContext& dc, int page) override;

    int PageCount() const override { return pageCount_; }
    void SetAdvert(const std::wstring& advert) override { advert_ = advert; }

    const PageFrame& Frame() const { return frame_; }
    int Cell() const { return cell_; }
    int RowGap() const { return rowGap_; }
    int ColumnGap() const { return columnGap_; }
    const std::vector<std::wstring>& PageTexts() const { return pageTexts_; }
    const std::vector<int>& PageStartSteps() const { return pageStartSteps_; }
    const std::vector<std::vector<std::wstring>>& PagePinyin() const { return pagePinyin_; }

    static constexpr int kRowsPerPage = 10;
    static constexpr int kCellsPerRow = 10;

  private:
    void DrawCells(kvr::DeviceContext& dc, int page);

    OutlineReader outlines_;
    PageFrame frame_;
    int cell_ = 0;
    int rowGap_ = 0;
    int columnGap_ = 0;
    int pageCount_ = 0;
    kvr::LogFont font_;
    double scale_ = 1.0;
    std::map<wchar_t, GlyphOutline> outlineMap_;
    std::wstring title_;
    std::vector<std::wstring> pageTexts_;
    std::vector<std::vector<std::wstring>> pagePinyin_;
    std::vector<int> pageStartSteps_;
    std::wstring advert_;
};
