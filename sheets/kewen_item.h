// The lesson-text and poem sheet: the title with its pinyin, then the text in a grid of 米字格 cells,
// ten rows of ten characters per page, each cell with its pinyin band and the character painted from
// its outline in one of four layouts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"

class KeWenItem : public SheetItem {
  public:
    // Layouts of the lesson options dialog.
    enum Layout { kReading = 0, kTracing = 1, kPinyinOnly = 2, kCharactersOnly = 3 };

    explicit KeWenItem(OutlineReader outlines = CachedOutlineReader());

    // Splits the text into pages; reads the outlines of its characters once. The font face is the
    // glyph face current now. Always 1.
    int Prepare(const std::wstring& text, const std::vector<std::wstring>& charPinyin,
                const std::wstring& title, const std::vector<std::wstring>& titlePinyin);
    void SetupDevice(const kvr::DeviceContext& dc) override;
    // The three steps below.
    void DrawPage(kvr::DeviceContext& dc, int page) override;
    // Title and its pinyin; moves the top margin that the two later steps use.
    void DrawTitle(kvr::DeviceContext& dc);
    // The full grid, the page counter and the advertising line.
    void DrawGrid(kvr::DeviceContext& dc, int page);
    // Pinyin and glyphs of the page; nothing beyond the page count.
    void DrawGlyphs(kvr::DeviceContext& dc, int page);

    void UseTransfer(const SheetTransfer& transfer) override {
        outlines_ = CachedOutlineReader(transfer.library);
    }
    void TakeOptions(const PrintOptions& options) override { SetLayout(options.lessonLayout); }
    bool Prepare(const SheetRequest& request) override;
    int PageCount() const override { return pageCount_; }
    void SetLayout(int layout) { layout_ = layout; }
    int GetLayout() const { return layout_; }
    // The page counter (off inside a bound book, which numbers its pages itself).
    void SetPageNumbers(bool on) override { pageNumbers_ = on; }
    // The advertising line of the print job.
    void SetAdvert(const std::wstring& advert) override { advert_ = advert; }

    const PageFrame& Frame() const { return frame_; }
    int Cell() const { return cell_; }
    int RowGap() const { return rowGap_; }
    int ColumnGap() const { return columnGap_; }
    const std::vector<std::wstring>& PageTexts() const { return pageTexts_; }
    const std::vector<std::vector<std::wstring>>& PagePinyin() const { return pagePinyin_; }
    const kvr::LogFont& Font() const { return font_; }

    static constexpr int kRowsPerPage = 10;
    static constexpr int kCharsPerRow = 10;

  private:
    // Glyph size, inset and colour of the layout at the device's scale.
    void GlyphStyle(int& size, int& inset, kvr::COLORREF& color) const;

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
    std::vector<std::wstring> titlePinyin_;
    int layout_ = kReading;
    bool pageNumbers_ = true;
    int fourLineLength_ = 0;
    int fourLineGap_ = 0;
    std::wstring advert_;
};
