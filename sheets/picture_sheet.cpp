/*
 * Helpers shared by the picture sheets. They name a resource for progress texts, turn a
 * SheetTransfer into a setup hook, make resolutions usable, scale picture pixels to device pixels,
 * decode fetched bytes, report broken pictures and run a sheet's transaction.
 */
#include "sheets/picture_sheet.h"

#include <span>

#include "platform/ui/prompt_provider.h"
#include "service/session/service_session.h"
#include "service/transfer/download_wnd.h"
#include "service/transfer/trans_manager.h"

std::wstring NameAfterLastSlash(const std::wstring& id) {
    const size_t slash = id.rfind(L'/');
    return slash == std::wstring::npos ? id : id.substr(slash + 1);
}

std::wstring FetchFileTitle(const std::wstring& id) {
    return ShortenQuotedName(L"获取文件“" + id + L"”");
}

TransferSetup SetupFor(const SheetTransfer& transfer) {
    // The lambda holds its own copy of the transfer, so the hook does not depend on the caller's
    // object.
    return [transfer](CWSTransManager& manager) { transfer.Apply(manager); };
}

int UsableDpi(int dpi) {
    return dpi > 0 ? dpi : 72;
}

int PictureToDevice(int pixels, int pictureDpi, int deviceDpi) {
    // The product is taken in long long. For example, 1000 pixels at 300 dpi onto a 600 dpi device
    // give 2000, while a picture resolution of 0 counts as 72.
    return static_cast<int>(static_cast<long long>(pixels) * deviceDpi / UsableDpi(pictureDpi));
}

std::unique_ptr<kvr::Bitmap> DecodePicture(const unsigned char* bytes, int size) {
    // No bytes, or a size of zero or less, gives null without calling the decoder.
    if (bytes == nullptr || size <= 0) return nullptr;
    return kvr::Bitmap::FromBytes(std::span<const uint8_t>(bytes, static_cast<size_t>(size)));
}

void ReportBrokenPicture(ZtResLib& library, const std::wstring& fileName) {
    DropCachedPic(library, fileName);
    KvrMessageBox(kBrokenPictureText, L"", MB_OK | MB_ICONWARNING);
}

bool RunSheetTransaction(CWSTransManager& manager, const TransferSetup& setup, int parentSegment,
                         const MsgTarget& parent) {
    // An empty setup leaves the manager as it is.
    if (setup) setup(manager);
    return CWSTransManager::Execute_PT(parent, &manager, false, parentSegment);
}
