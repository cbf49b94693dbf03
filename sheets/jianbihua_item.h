// The stick-drawing sheet ("简笔画"): a tall picture cut into bands of 598 picture rows, one band per
// page under the title at the picture's physical size, with "- n -" and the advertising line below.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/bitmap.h"
#include "sheets/picture_sheet.h"
#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"

class ZtResLib;

class JianBiHuaItem : public SheetItem {
  public:
    static constexpr int kRowsPerPage = 598;

    // 1 when the drawing is in and decodes (page count set), 0 otherwise.
    int Prepare(const std::wstring& title, const std::wstring& resourceId, int parentSegment = -1,
                const MsgTarget& parent = MsgTarget());
    bool Prepare(const SheetRequest& request) override {
        return Prepare(request.title, request.resourceId, request.segment, request.parent) == 1;
    }
    int Fetch(const MsgTarget& parent, const std::wstring& resourceId, int parentSegment);
    // Takes the fetched bytes and decodes them once; false when they are no picture.
    bool Adopt(std::unique_ptr<unsigned char[]> bytes, int size, int dpiX, int dpiY);
    void ReleaseBuffers() override;

    void SetupDevice(const kvr::DeviceContext& dc) override;
    void DrawPage(kvr::DeviceContext& dc, int page) override;

    int PageCount() const override { return pageCount_; }
    void SetTitle(const std::wstring& title) { title_ = title; }
    // "- n -" under the band (off inside a bound book, which numbers its pages itself).
    void SetPageNumbers(bool on) override { pageNumbers_ = on; }
    void SetAdvert(const std::wstring& advert) override { advert_ = advert; }
    void SetTransferSetup(TransferSetup setup) { setup_ = std::move(setup); }
    void UseTransfer(const SheetTransfer& transfer) override { setup_ = SetupFor(transfer); }
    const PageFrame& Frame() const { return frame_; }
    const kvr::Bitmap* Picture() const { return picture_.get(); }

  private:
    PageFrame frame_;
    std::unique_ptr<kvr::Bitmap> picture_;
    std::unique_ptr<unsigned char[]> bytes_;
    int size_ = 0;
    int dpiX_ = 72;
    int dpiY_ = 72;
    int deviceDpiX_ = 0;
    int deviceDpiY_ = 0;
    double scale_ = 1.0;
    int pageCount_ = 1;
    bool pageNumbers_ = true;
    kvr::LogFont font_ = SheetFont(L"仿宋");
    std::wstring title_;
    std::wstring advert_;
    TransferSetup setup_;
};

// Half of the cached picture of that name (the upper one when upper is set) stretched into the
// rectangle; nothing when it is not cached.
void DrawLibraryImageHalf(kvr::DeviceContext& dc, const kvr::RECT& rect, const std::wstring& fileName,
                          bool upper, ZtResLib& library);
