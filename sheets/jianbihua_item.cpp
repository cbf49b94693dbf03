/*
 * Fetches a tall picture and its resolution in one transaction, decodes it once, and prints it in
 * bands of kRowsPerPage picture rows, one band per page at the picture's physical size. Prepare
 * stores the title and calls Fetch, which queues a file step and a resolution step on a
 * CWSTransManager, runs them through RunSheetTransaction with the setup_ hook, and hands the
 * results to Adopt. Adopt keeps the bytes, makes the resolutions usable and derives the page count
 * from the picture height. SetupDevice must run before DrawPage so that the device resolution,
 * frame and scale are set. DrawLibraryImageHalf is a separate helper that draws half of a cached
 * picture.
 */
#include "sheets/jianbihua_item.h"

#include <QImage>
#include <algorithm>

#include "service/session/service_session.h"
#include "service/transfer/block_transfer.h"
#include "service/transfer/trans_manager.h"

using namespace kvr;

int JianBiHuaItem::Prepare(const std::wstring& title, const std::wstring& resourceId, int parentSegment,
                           const MsgTarget& parent) {
    title_ = title;
    return Fetch(parent, resourceId, parentSegment);
}

// 1 when the picture arrived and decodes; 0 when the transfer failed or was cancelled, or when the
// bytes are no picture.
int JianBiHuaItem::Fetch(const MsgTarget& parent, const std::wstring& resourceId, int parentSegment) {
    // The earlier picture is dropped before anything is fetched, so after a failure DrawPage finds
    // no picture and draws only the title, the number and the advertising line.
    ReleaseBuffers();
    std::unique_ptr<unsigned char[]> bytes;
    int size = 0;
    // These stay at 72 when the resolution step writes nothing, and Adopt passes them through
    // UsableDpi as well.
    int dpiX = 72, dpiY = 72;
    std::wstring fileName = resourceId;

    CWSTransManager manager;
    manager.title = FetchFileTitle(resourceId);
    auto* file = new WSTO_GetBinFile_MB(L"PrintPictrue", L"获取文件：" + resourceId, &manager);
    // The steps write their results through these pointers into the locals, which are read once
    // RunSheetTransaction has returned.
    file->fileName = &fileName;
    file->data = &bytes;
    file->size = &size;
    file->fileType = 1;
    manager.operations.push_back(file);
    auto* dpi = new WSTO_GetImgDpi(L"GetImgDpi", L"获取dpi：" + NameAfterLastSlash(resourceId), &manager);
    dpi->resId = resourceId;
    dpi->dpiX = &dpiX;
    dpi->dpiY = &dpiY;
    manager.operations.push_back(dpi);
    // A failed or cancelled transfer returns 0 without the broken-picture message.
    if (!RunSheetTransaction(manager, setup_, parentSegment, parent)) return 0;

    // Bytes that arrived but do not decode drop the cached copy, so the next open fetches the file
    // again.
    if (!Adopt(std::move(bytes), size, dpiX, dpiY)) {
        ReportBrokenPicture(manager.Library(), resourceId);
        return 0;
    }
    return 1;
}

bool JianBiHuaItem::Adopt(std::unique_ptr<unsigned char[]> bytes, int size, int dpiX, int dpiY) {
    bytes_ = std::move(bytes);
    // With no bytes the size is zeroed, so DecodePicture sees an empty buffer.
    size_ = bytes_ ? size : 0;
    dpiX_ = UsableDpi(dpiX);
    dpiY_ = UsableDpi(dpiY);
    picture_ = DecodePicture(bytes_.get(), size_);
    // Rounds up. A picture 1300 rows high gives (1300 + 597) / 598 = 3 pages of 598, 598 and 104
    // rows, and a 598-row picture gives exactly 1 page. A picture that does not decode gives 0
    // pages.
    pageCount_ = picture_ ? (picture_->Height() + kRowsPerPage - 1) / kRowsPerPage : 0;
    return picture_ != nullptr;
}

void JianBiHuaItem::ReleaseBuffers() {
    bytes_.reset();
    size_ = 0;
    picture_.reset();
}

void JianBiHuaItem::SetupDevice(const DeviceContext& dc) {
    deviceDpiX_ = dc.GetDeviceCaps(LOGPIXELSX);
    deviceDpiY_ = dc.GetDeviceCaps(LOGPIXELSY);
    SetupPageFrame(dc, frame_, scale_, 20, 30, 27);
}

void JianBiHuaItem::DrawPage(DeviceContext& dc, int page) {
    DrawTitleLine(dc, frame_, font_, scale_, title_, Scaled(scale_, 300));
    frame_.topMargin += LengthX(dc, 20);
    // Page 1 starts at picture row 0 and page 2 starts at row 598.
    const int firstRow = (page - 1) * kRowsPerPage;
    if (picture_ && page >= 1 && firstRow < picture_->Height()) {
        // The last band holds only the rows the picture has; below them the page stays white.
        const int rows = std::min(kRowsPerPage, picture_->Height() - firstRow);
        // The band keeps its physical size: 1200 pixels at 150 dpi on a 600 dpi printer become
        // 1200 × 600 / 150 = 4800 device pixels, centred across the page width.
        const int w = PictureToDevice(picture_->Width(), dpiX_, deviceDpiX_);
        const int h = PictureToDevice(rows, dpiY_, deviceDpiY_);
        dc.StretchBlt((frame_.pageWidth - w) / 2, frame_.topMargin, w, h, *picture_, 0, firstRow,
                      picture_->Width(), rows, SRCCOPY);
    }
    if (pageNumbers_) {
        const int height = Scaled(scale_, 100);
        ScopedSheetFont font(dc, font_, height);
        // A true-size band reaches below the 40 mm line: the number goes under the band of a whole
        // page (at one place on every page), above the advertising line.
        const int below =
            picture_ ? frame_.topMargin + PictureToDevice(kRowsPerPage, dpiY_, deviceDpiY_) + LengthY(dc, 2)
                     : 0;
        // The number sits at the 40 mm line or just below the band, whichever is lower, but is
        // never pushed past the bottom margin less the text height.
        const int top = std::min(
            std::max(static_cast<int>(frame_.pageHeight - dc.GetDeviceCaps(LOGPIXELSX) * 40 / 25.4), below),
            frame_.pageHeight - frame_.bottomMargin - height);
        RECT line{frame_.leftMargin, top, frame_.pageWidth - frame_.leftMargin, frame_.pageHeight};
        // Where even that leaves no room, the number must not white the picture out.
        const int mode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(L"- " + std::to_wstring(page) + L" -", line, DT_CENTER);
        // The previous background mode is restored so that the advertising line is drawn as it
        // would be without the number.
        dc.SetBkMode(mode);
    }
    DrawAdvertLine(dc, frame_, font_, scale_, advert_);
}

// Splits the picture's rows between the two halves. An odd height of 101 gives the upper half 50
// rows and the lower half 51. Nothing is drawn when the picture is not cached or does not convert
// to a bitmap.
void DrawLibraryImageHalf(DeviceContext& dc, const RECT& rect, const std::wstring& fileName, bool upper,
                          ZtResLib& library) {
    QImage image;
    if (LoadCachedImage(library, fileName, image) != 1) return;
    const auto picture = Bitmap::FromImage(image);
    if (!picture) return;
    const int half = picture->Height() / 2;
    const int top = upper ? 0 : half;
    const int rows = upper ? half : picture->Height() - half;
    dc.StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), *picture, 0, top, picture->Width(), rows,
                  SRCCOPY);
}
