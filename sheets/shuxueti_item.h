// The arithmetic drill sheet: one page per set, with the title, a line for the time taken and the
// score, and the set's first thirty exercise lines in two columns of fifteen. Every set is a text
// generated anew for the same content id.
#pragma once

#include <string>
#include <vector>

#include "sheets/content_transfer.h"
#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"

class ShuXueTiItem : public SheetItem {
  public:
    explicit ShuXueTiItem(ContentTextsFetcher fetch = TransactionTextsFetcher(Transfer()));

    // Fetches the sets (the number set before); 1 when every set came, else 0.
    int Prepare(const std::wstring& resourceId, const std::wstring& title, int parentSegment = -1,
                const MsgTarget& parent = MsgTarget());
    bool Prepare(const SheetRequest& request) override;
    int Fetch(const std::wstring& resourceId, int count, int parentSegment, const MsgTarget& parent);
    // The texts come through transactions on the transfer's pool and library.
    void UseTransfer(const SheetTransfer& transfer) override;
    void TakeOptions(const PrintOptions& options) override;
    void SetupDevice(const kvr::DeviceContext& dc) override;
    void DrawPage(kvr::DeviceContext& dc, int page) override;

    void SetSets(int sets) { sets_ = sets; }
    void SetPageNumbers(bool on) override { pageNumbers_ = on; }
    void SetAdvert(const std::wstring& advert) override { advert_ = advert; }
    // One page per set.
    int PageCount() const override { return sets_; }
    // The lines of each set, set after set.
    const std::vector<std::vector<std::wstring>>& SetLines() const { return setLines_; }
    const PageFrame& Frame() const { return frame_; }
    int LineGap() const { return lineGap_; }
    int PageNumberLine() const { return pageNumberLine_; }

    static constexpr int kLinesPerColumn = 15;
    static constexpr int kLinesPerPage = 2 * kLinesPerColumn;

    // A text's lines: split at "\n", an empty last piece dropped, "\r" kept.
    static std::vector<std::wstring> SplitLines(const std::wstring& text);
    // The transaction's window title, step type and comment.
    static ContentTransfer Transfer();

  private:
    ContentTextsFetcher fetch_;
    PageFrame frame_;
    int pageNumberLine_ = 0;
    int lineGap_ = 0;
    int sets_ = 0;
    kvr::LogFont font_ = SheetFont(L"仿宋");
    double scale_ = 1.0;
    std::wstring title_;
    std::vector<std::vector<std::wstring>> setLines_;
    bool pageNumbers_ = true;
    std::wstring advert_;
};
