/*
 * Fetches the picture sheet's margins, picture bytes and resolution in one transaction, decodes
 * the bytes once and prints the single page. Prepare queues the margin, file and resolution steps,
 * applies the margins, then lets Adopt keep the bytes and resolutions. SetupDevice builds the page
 * frame from the three margins, so the margins must be set before it runs. DrawPage centres the
 * picture at its physical size and then draws the footer.
 */
#include "sheets/jpg_item.h"

#include <QImage>

#include "service/session/service_session.h"
#include "service/transfer/block_transfer.h"
#include "service/transfer/trans_manager.h"
#include "sheets/sheet_categories.h"

using namespace kvr;

int JpgItem::Prepare(const std::wstring& resourceId, int parentSegment, const MsgTarget& parent) {
    ReleaseBuffers();
    std::vector<int> margins;
    std::unique_ptr<unsigned char[]> bytes;
    int size = 0;
    int dpiX = 72, dpiY = 72;
    std::wstring fileName = resourceId;
    const std::wstring name = NameAfterLastSlash(resourceId);

    CWSTransManager manager;
    manager.title = FetchFileTitle(resourceId);
    auto* margin = new WSTO_GetPageMargin(L"GetPageMargin", L"获取页边距：" + name, &manager);
    margin->resId = resourceId;
    margin->kind = kCategoryPicture;
    margin->margins = &margins;
    manager.operations.push_back(margin);
    auto* file = new WSTO_GetBinFile_MB(L"PrintJpg", L"获取文件：" + resourceId, &manager);
    file->fileName = &fileName;
    file->data = &bytes;
    file->size = &size;
    file->fileType = 1;
    manager.operations.push_back(file);
    auto* dpi = new WSTO_GetImgDpi(L"GetImgDpi", L"获取dpi：" + name, &manager);
    dpi->resId = resourceId;
    dpi->dpiX = &dpiX;
    dpi->dpiY = &dpiY;
    manager.operations.push_back(dpi);
    // A failed or cancelled transfer returns 0 with the margins unchanged and no message.
    if (!RunSheetTransaction(manager, setup_, parentSegment, parent)) return 0;

    // The margins are applied even when the picture later turns out not to decode.
    SetMargins(margins);
    if (!Adopt(std::move(bytes), size, dpiX, dpiY)) {
        ReportBrokenPicture(manager.Library(), resourceId);
        return 0;
    }
    return 1;
}

bool JpgItem::Adopt(std::unique_ptr<unsigned char[]> bytes, int size, int dpiX, int dpiY) {
    bytes_ = std::move(bytes);
    size_ = bytes_ ? size : 0;
    dpiX_ = UsableDpi(dpiX);
    dpiY_ = UsableDpi(dpiY);
    picture_ = DecodePicture(bytes_.get(), size_);
    // The page count stays 1 even for a picture that does not decode; that page then carries only
    // the advertising line.
    pageCount_ = 1;
    return picture_ != nullptr;
}

void JpgItem::SetMargins(const std::vector<int>& millimetres) {
    // A short answer keeps the margins the item had.
    if (millimetres.size() < 3) return;
    // Only the first three entries are used, and any further ones are ignored.
    for (int i = 0; i < 3; ++i) marginsMm_[i] = millimetres[i];
}

void JpgItem::ReleaseBuffers() {
    bytes_.reset();
    size_ = 0;
    picture_.reset();
}

void JpgItem::SetupDevice(const DeviceContext& dc) {
    deviceDpiX_ = dc.GetDeviceCaps(LOGPIXELSX);
    deviceDpiY_ = dc.GetDeviceCaps(LOGPIXELSY);
    // The margins are read only here, so margins set after this call take effect at the next
    // SetupDevice.
    SetupPageFrame(dc, frame_, scale_, marginsMm_[0], marginsMm_[1], marginsMm_[2]);
}

void JpgItem::DrawPage(DeviceContext& dc) {
    if (picture_) {
        // For example, 720 pixels at 72 dpi on a 600 dpi device become 6000 device pixels, 10
        // inches wide.
        const int w = PictureToDevice(picture_->Width(), dpiX_, deviceDpiX_);
        const int h = PictureToDevice(picture_->Height(), dpiY_, deviceDpiY_);
        dc.StretchBlt((frame_.pageWidth - w) / 2, frame_.topMargin, w, h, *picture_, 0, 0, picture_->Width(),
                      picture_->Height(), SRCCOPY);
    }
    DrawFooter(dc);
}

void JpgItem::DrawFooter(DeviceContext& dc) {
    DrawAdvertLine(dc, frame_, font_, scale_, advert_);
}

// The whole cached picture is stretched to the rectangle's width and height, so its proportions
// are not kept. Nothing is drawn when the picture is missing from the cache or does not convert.
void DrawLibraryImage(const RECT& rect, DeviceContext& dc, const std::wstring& fileName, ZtResLib& library) {
    QImage image;
    if (LoadCachedImage(library, fileName, image) != 1) return;
    const auto picture = Bitmap::FromImage(image);
    if (!picture) return;
    dc.StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), *picture, 0, 0, picture->Width(),
                  picture->Height(), SRCCOPY);
}
