// The Schulte table sheet: square tables of n × n boxes holding 1 to n² in random order, as many as
// fit a page for the size, each with a line under it for the time taken. The tables are generated
// when the sheet is prepared; the resource's content is only fetched to confirm it can be had.
#pragma once

#include <string>
#include <vector>

#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"

class ShuErTeItem : public SheetItem {
  public:
    // The content is read split into characters; it only has to be had.
    explicit ShuErTeItem(ContentReader reader = SessionContentReader({}, true));

    // 1 when the content could be had and the tables were generated; 0 (and nothing generated)
    // otherwise.
    int Prepare(const std::wstring& resourceId, const std::wstring& title);
    bool Prepare(const SheetRequest& request) override {
        return Prepare(request.resourceId, request.title) == 1;
    }
    void UseTransfer(const SheetTransfer& transfer) override {
        reader_ = SessionContentReader(transfer, true);
    }
    void TakeOptions(const PrintOptions& options) override {
        SetPages(options.pages);
        SetTableSize(options.tableSize);
    }
    // Appends one table: the numbers 1 to count shuffled with the card library's generator.
    void GenerateTables(int count);
    void SetupDevice(const kvr::DeviceContext& dc) override;
    void DrawPage(kvr::DeviceContext& dc, int page) override;

    void SetPages(int pages) { pages_ = pages; }
    // Clamped to 3–10, whatever the options dialog or a bound book's line says.
    void SetTableSize(int size);
    void SetAdvert(const std::wstring& advert) override { advert_ = advert; }

    // The pages option: every page is generated at once.
    int PageCount() const override { return pages_; }
    int TableSize() const { return size_; }
    int TablesAcross() const { return across_; }
    int TablesDown() const { return down_; }
    const std::vector<int>& Numbers() const { return numbers_; }
    const PageFrame& Frame() const { return frame_; }
    int NumberCell() const { return cell_; }
    int TableSide() const { return side_; }
    int VerticalGap() const { return verticalGap_; }
    int HorizontalGap() const { return horizontalGap_; }

    static constexpr int kMinSize = 3;
    static constexpr int kMaxSize = 10;
    // The fixed line at the foot of every page.
    static constexpr wchar_t kOnlineLine[] =
        L"舒尔特表还可以在凯瓦隆网站上在线练习，计时和记录都由电脑完成。";
    static constexpr wchar_t kTimeLine[] = L"时间：＿＿";

    // The top-left corner of table t of the page drawn last (the title has moved the top margin).
    kvr::POINT TableOrigin(int t) const;

  private:
    ContentReader reader_;
    PageFrame frame_;
    int cell_ = 0;
    int verticalGap_ = 0;
    int horizontalGap_ = 0;
    int pages_ = 1;
    kvr::LogFont font_ = SheetFont(L"仿宋");
    double scale_ = 1.0;
    std::wstring title_;
    int size_ = 5;
    int across_ = 3;
    int down_ = 3;
    int side_ = 0;
    std::vector<int> numbers_;
    std::wstring advert_;
};
