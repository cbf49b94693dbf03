// The picture sheet ("jpg"): one page with the picture at its physical size, centred under the top
// margin that the service keeps for the picture, and the advertising line at the foot.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "sheets/picture_sheet.h"
#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"

class ZtResLib;

class JpgItem : public SheetItem {
  public:
    // Fetches the margins, the picture and its resolution in one transaction (modal when parent is
    // gone); 1 when the picture is in and decodes, 0 otherwise (a broken picture says so).
    int Prepare(const std::wstring& resourceId, int parentSegment = -1,
                const MsgTarget& parent = MsgTarget());
    bool Prepare(const SheetRequest& request) override {
        return Prepare(request.resourceId, request.segment, request.parent) == 1;
    }
    // Takes the fetched bytes and decodes them once; false when they are no picture.
    bool Adopt(std::unique_ptr<unsigned char[]> bytes, int size, int dpiX, int dpiY);
    void SetMargins(const std::vector<int>& millimetres);
    void ReleaseBuffers() override;

    void SetupDevice(const kvr::DeviceContext& dc) override;
    // The one page, whatever its number.
    void DrawPage(kvr::DeviceContext& dc);
    void DrawPage(kvr::DeviceContext& dc, int /*page*/) override { DrawPage(dc); }
    void DrawFooter(kvr::DeviceContext& dc);

    int PageCount() const override { return pageCount_; }
    void SetAdvert(const std::wstring& advert) override { advert_ = advert; }
    void SetTransferSetup(TransferSetup setup) { setup_ = std::move(setup); }
    void UseTransfer(const SheetTransfer& transfer) override { setup_ = SetupFor(transfer); }
    const PageFrame& Frame() const { return frame_; }
    const kvr::Bitmap* Picture() const { return picture_.get(); }
    int MarginMm(int index) const { return marginsMm_[index]; }

  private:
    PageFrame frame_;
    int marginsMm_[3] = {1, 1, 1};
    std::unique_ptr<unsigned char[]> bytes_;
    int size_ = 0;
    std::unique_ptr<kvr::Bitmap> picture_;
    int dpiX_ = 72;
    int dpiY_ = 72;
    int deviceDpiX_ = 0;
    int deviceDpiY_ = 0;
    double scale_ = 1.0;
    int pageCount_ = 1;
    kvr::LogFont font_ = SheetFont(L"仿宋");
    std::wstring advert_;
    TransferSetup setup_;
};

// The cached picture of that name stretched into the rectangle; nothing when it is not cached.
void DrawLibraryImage(const kvr::RECT& rect, kvr::DeviceContext& dc, const std::wstring& fileName,
                      ZtResLib& library);
