// The idiom fill-in sheet: per page one generated puzzle, its idioms in rows of boxed characters
// with the boxes to fill in left empty. A puzzle's answer follows its first line break; when an
// answer runs over several rows every question page is followed by its answer page, otherwise the
// short answer stands at the foot of the question page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sheets/content_transfer.h"
#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"

class PuzzleItem : public SheetItem {
  public:
    explicit PuzzleItem(ContentTextsFetcher fetch = TransactionTextsFetcher(Transfer()));

    // Fetches one text per page (the pages set before); 1 when every text came, else 0.
    int Prepare(const std::wstring& resourceId, const std::wstring& title, int parentSegment = -1,
                const MsgTarget& parent = MsgTarget());
    bool Prepare(const SheetRequest& request) override;
    int Fetch(const std::wstring& resourceId, int count, int parentSegment, const MsgTarget& parent);
    // The texts come through transactions on the transfer's pool and library.
    void UseTransfer(const SheetTransfer& transfer) override;
    void TakeOptions(const PrintOptions& options) override;
    void SetupDevice(const kvr::DeviceContext& dc) override;
    void DrawPage(kvr::DeviceContext& dc, int page) override;
    // The download preview's miniature of a puzzle text: 6-pixel boxes from the rectangle's corner;
    // boxes that would leave the rectangle are not drawn.
    void DrawPreview(kvr::DeviceContext& dc, const kvr::RECT& rect, const std::wstring& text) const;

    // The pages option: one puzzle per page.
    void SetPages(int pages) { pages_ = pageCount_ = pages; }
    void SetPageNumbers(bool on) override { pageNumbers_ = on; }
    void SetAdvert(const std::wstring& advert) override { advert_ = advert; }
    // The pages option, twice that once a puzzle has answer pages.
    int PageCount() const override { return pageCount_; }
    bool HasAnswerPages() const { return answerPages_; }
    const std::vector<std::wstring>& Texts() const { return texts_; }
    const std::vector<std::wstring>& Answers() const { return answers_; }
    const PageFrame& Frame() const { return frame_; }
    int Cell() const { return cell_; }
    int PageNumberLine() const { return pageNumberLine_; }

    // The transaction's window title, step type and comment.
    static ContentTransfer Transfer();

  private:
    // Boxes of a text from (x0, y0), one row per ","-separated part, up to the first line break.
    static void DrawBoxes(kvr::DeviceContext& dc, const std::wstring& text, int x0, int y0, double scale,
                          int cell, int fontHeight, const std::optional<kvr::RECT>& limit);

    ContentTextsFetcher fetch_;
    PageFrame frame_;
    int pageNumberLine_ = 0;
    int cell_ = 0;
    int pages_ = 0;
    int pageCount_ = 0;
    kvr::LogFont font_ = SheetFont(L"仿宋");
    double scale_ = 1.0;
    std::wstring title_;
    std::vector<std::wstring> texts_;
    std::vector<std::wstring> answers_;
    bool answerPages_ = false;
    bool pageNumbers_ = true;
    std::wstring advert_;
};
