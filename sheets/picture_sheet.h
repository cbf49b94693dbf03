// What the picture, stick-drawing and exercise-book sheets share: the transfer that fetches their
// files, the decoding of the bytes and the conversion of picture pixels to device pixels.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/ui/msg_bridge.h"
#include "sheets/sheet_transfer.h"

class CWSTransManager;
class ZtResLib;

// Adjusts a sheet's transaction before it runs (tests point it at their own pool and library).
using TransferSetup = std::function<void(CWSTransManager&)>;
// Gives the transaction the transfer's pool, library and row gap.
TransferSetup SetupFor(const SheetTransfer& transfer);

// Shown instead of an empty preview when a fetched picture does not decode.
inline constexpr wchar_t kBrokenPictureText[] = L"图片文件已损坏，无法打印。";

// The resource id after its last "/" (the whole id without one).
std::wstring NameAfterLastSlash(const std::wstring& id);
// "获取文件“<id>”", shortened for the download window's title.
std::wstring FetchFileTitle(const std::wstring& id);
// A resolution the service did not give (0 or less) counts as 72.
int UsableDpi(int dpi);
// pixels / pictureDpi inches at deviceDpi, fraction kept, truncated toward zero.
int PictureToDevice(int pixels, int pictureDpi, int deviceDpi);
// The picture in the bytes; null when there are none or they are no picture.
std::unique_ptr<kvr::Bitmap> DecodePicture(const unsigned char* bytes, int size);
// A fetched picture that is empty or does not decode: the message, and the stored copy forgotten so
// that the next open fetches it again instead of failing from the cache for good.
void ReportBrokenPicture(ZtResLib& library, const std::wstring& fileName);
// Runs the transaction: modal with its own download window when parent is gone, else attached to
// the parent's window under segment parentSegment.
bool RunSheetTransaction(CWSTransManager& manager, const TransferSetup& setup, int parentSegment,
                         const MsgTarget& parent);
