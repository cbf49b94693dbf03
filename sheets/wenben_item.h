// The plain text sheet: the title, the text word-wrapped across one page, the advertising line.
#pragma once

#include <string>

#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"

class WenBenItem : public SheetItem {
  public:
    explicit WenBenItem(ContentReader reader = SessionContentReader({}, false));

    // 1 when the text was obtained, 0 otherwise (no preview then).
    int Prepare(const std::wstring& resourceId, const std::wstring& title);
    bool Prepare(const SheetRequest& request) override {
        return Prepare(request.resourceId, request.title) == 1;
    }
    void UseTransfer(const SheetTransfer& transfer) override {
        reader_ = SessionContentReader(transfer, false);
    }
    void SetupDevice(const kvr::DeviceContext& dc) override;
    void DrawPage(kvr::DeviceContext& dc, int page) override;

    // Always one page: a longer text is cut at the page bottom.
    int PageCount() const override { return 1; }
    void SetAdvert(const std::wstring& advert) override { advert_ = advert; }
    const PageFrame& Frame() const { return frame_; }
    const std::wstring& Text() const { return text_; }

  private:
    ContentReader reader_;
    PageFrame frame_;
    kvr::LogFont font_ = SheetFont(L"仿宋");
    double scale_ = 1.0;
    std::wstring title_;
    std::wstring text_;
    std::wstring advert_;
};
