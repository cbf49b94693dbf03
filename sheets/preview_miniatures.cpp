/*
 * Registers a drawer with SetPreviewDrawer for preview kinds 3, 4, 7 and 10 to 17. Each drawer
 * ignores the byte pointer, draws into the given rectangle and returns true. The library is looked
 * up inside every draw, so a null library means whatever GlobalResLib() returns at that time.
 */
#include "sheets/preview_miniatures.h"

#include "service/reslib/res_lib.h"
#include "service/ui/kvr_preview.h"
#include "sheets/jianbihua_item.h"
#include "sheets/jpg_item.h"
#include "sheets/puzzle_item.h"
#include "sheets/zuoyeben_item.h"

using kvr::DeviceContext;
using kvr::RECT;

namespace {

using BookPreview = void (ZuoYeBenItem::*)(const RECT&, DeviceContext&);

// Preview kinds 10 to 17, in the pane's order.
constexpr BookPreview kBookPreviews[] = {
    &ZuoYeBenItem::PreviewNotebook, &ZuoYeBenItem::PreviewMathBook,   &ZuoYeBenItem::PreviewComposition,
    &ZuoYeBenItem::PreviewCharBook, &ZuoYeBenItem::PreviewPinyinBook, &ZuoYeBenItem::PreviewEnglishBook,
    &ZuoYeBenItem::PreviewStaff,    &ZuoYeBenItem::PreviewTianZiGe,
};

}  // namespace

void InstallPreviewMiniatures(ZtResLib* library) {
    // Captures the pointer rather than a reference, so kinds 3 and 4 choose between it and the
    // program's library on every call.
    auto lib = [library]() -> ZtResLib& { return library ? *library : GlobalResLib(); };
    SetPreviewDrawer(
        3, [lib](DeviceContext& dc, const RECT& rect, const std::wstring& name, const unsigned char*, int) {
            DrawLibraryImage(rect, dc, name, lib());
            return true;
        });
    SetPreviewDrawer(4, [lib](DeviceContext& dc, const RECT& rect, const std::wstring& name,
                              const unsigned char*, int upper) {
        // Any nonzero last argument asks for the upper half; zero asks for the other half.
        DrawLibraryImageHalf(dc, rect, name, upper != 0, lib());
        return true;
    });
    SetPreviewDrawer(
        7, [](DeviceContext& dc, const RECT& rect, const std::wstring& text, const unsigned char*, int) {
            PuzzleItem().DrawPreview(dc, rect, text);
            return true;
        });
    // The bound matches the eight entries of kBookPreviews; entry i becomes kind 10 + i, so i = 7
    // gives kind 17 and PreviewTianZiGe.
    for (int i = 0; i < 8; ++i) {
        SetPreviewDrawer(
            10 + i, [preview = kBookPreviews[i]](DeviceContext& dc, const RECT& rect, const std::wstring&,
                                                 const unsigned char*, int) {
                // A fresh default item is built for every draw, and the captured member pointer is
                // called on it.
                ZuoYeBenItem item;
                (item.*preview)(rect, dc);
                return true;
            });
    }
}
