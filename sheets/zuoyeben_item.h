// The exercise-book sheet ("作业本"): ruled pages of eight kinds drawn by the program, an optional cover
// picture fetched from the service as page 1, page labels, and the miniature of each ruling that the
// download window's preview pane shows.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "platform/gdi/bitmap.h"
#include "sheets/picture_sheet.h"
#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"

inline constexpr wchar_t kUnknownBookText[] = L"抱歉，找不到该作业本资源！";

class ZuoYeBenItem : public SheetItem {
  public:
    enum class Kind {
        kNone,
        kNotebook,
        kMathBook,
        kPinyinBook,
        kCharBook,
        kTianZiGe,
        kComposition,
        kStaff,
        kEnglishBook
    };
    // The kind a resource id ("作业本/笔记本" and so on) names; kNone for any other.
    static Kind KindOf(const std::wstring& resourceId);

    // cover and page numbers are flags; numberForm 1 prints the number, any other a blank to fill in.
    void SetOptions(int cover, int pageNumbers, int numberForm, int pages);
    void TakeOptions(const PrintOptions& options) override {
        SetOptions(options.cover, options.pageNumbers, options.numberFormat, options.pages);
    }
    void SetPageNumbers(bool on) override { pageNumbers_ = on ? 1 : 0; }
    // Refuses a kind that is none of the eight (once, with a message); fetches the cover "<title>.jpg"
    // only when the cover is wanted. 1 when the pages can be drawn.
    int Prepare(const std::wstring& resourceId, const std::wstring& title, int parentSegment = -1,
                const MsgTarget& parent = MsgTarget());
    bool Prepare(const SheetRequest& request) override {
        return Prepare(request.resourceId, request.title, request.segment, request.parent) == 1;
    }
    int Fetch(const std::wstring& fileName, int parentSegment, const MsgTarget& parent);
    // Takes the fetched cover bytes and decodes them once.
    void AdoptCover(std::unique_ptr<unsigned char[]> bytes, int size);
    void ReleaseBuffers() override;

    void SetupDevice(const kvr::DeviceContext& dc) override;
    // Page 1 is the cover when the cover is on; the others are ruled.
    void DrawPage(kvr::DeviceContext& dc, int page) override;
    void DrawTemplate(kvr::DeviceContext& dc, int page);
    void DrawPageNumber(kvr::DeviceContext& dc, const kvr::RECT& rect, int page);

    // Miniatures of the rulings in fixed pixel sizes, into the rectangle.
    void PreviewNotebook(const kvr::RECT& rect, kvr::DeviceContext& dc);
    void PreviewMathBook(const kvr::RECT& rect, kvr::DeviceContext& dc);
    void PreviewPinyinBook(const kvr::RECT& rect, kvr::DeviceContext& dc);
    void PreviewCharBook(const kvr::RECT& rect, kvr::DeviceContext& dc);
    void PreviewTianZiGe(const kvr::RECT& rect, kvr::DeviceContext& dc);
    void PreviewComposition(const kvr::RECT& rect, kvr::DeviceContext& dc);
    void PreviewStaff(const kvr::RECT& rect, kvr::DeviceContext& dc);
    void PreviewEnglishBook(const kvr::RECT& rect, kvr::DeviceContext& dc);

    int PageCount() const override { return pages_ + (cover_ ? 1 : 0); }
    void SetKind(const std::wstring& resourceId) { kindId_ = resourceId; }
    void SetAdvert(const std::wstring& advert) override { advert_ = advert; }
    void SetTransferSetup(TransferSetup setup) { setup_ = std::move(setup); }
    void UseTransfer(const SheetTransfer& transfer) override { setup_ = SetupFor(transfer); }
    const PageFrame& Frame() const { return frame_; }
    const kvr::Bitmap* Cover() const { return coverPicture_.get(); }
    int LineSpacing() const { return lineSpacing_; }
    int Band() const { return band_; }
    int Column() const { return column_; }
    int RulingWidth() const { return rulingWidth_; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // Width of the bold top and bottom rules of the notebook and the mathematics book.
    int RuleWidth() const;

  private:
    void DrawCover(kvr::DeviceContext& dc);
    void DrawRuledLines(kvr::DeviceContext& dc, int page, bool math);
    void DrawPinyinBook(kvr::DeviceContext& dc, int page);
    void DrawCharBook(kvr::DeviceContext& dc, int page);
    void DrawTianZiGe(kvr::DeviceContext& dc, int page);
    void DrawComposition(kvr::DeviceContext& dc);
    void DrawStaff(kvr::DeviceContext& dc, int page);
    void DrawEnglishBook(kvr::DeviceContext& dc, int page);
    kvr::RECT LabelRect(int y, int fromOffset, int toOffset, int extra = 0) const;
    int ThickWidth() const { return std::max(1, Scaled(scale_, 5)); }
    void DrawPreviewLabel(kvr::DeviceContext& dc, int x, int y, const std::wstring& text);

    PageFrame frame_;
    int lineSpacing_ = 0;
    int band_ = 0;
    int column_ = 0;
    int rulingWidth_ = 0;
    int boxHeight_ = 0;
    int sideColumn_ = 0;
    int rows_ = 24;
    int columns_ = 10;
    kvr::LogFont font_ = SheetFont(L"仿宋");
    std::wstring kindId_ = L"作业本/笔记本";
    double scale_ = 1.0;
    int cover_ = 1;
    int pageNumbers_ = 1;
    int numberForm_ = 0;
    int pages_ = 25;
    std::unique_ptr<unsigned char[]> coverBytes_;
    int coverSize_ = 0;
    std::unique_ptr<kvr::Bitmap> coverPicture_;
    std::wstring advert_;
    TransferSetup setup_;
};
