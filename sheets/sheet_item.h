// One printable sheet item as the print pipeline and the bound book drive it: told where to fetch
// and which options hold, prepared, asked its page count, and drawn page by page after the device
// setup; a kind that holds downloaded bytes frees them on release.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/ui/msg_bridge.h"
#include "sheets/sheet_transfer.h"

// The options chosen in the last options dialog (or given by a bound book's line), as the items
// take them.
struct PrintOptions {
    int pages = 1;
    int pageNumbers = 1;
    int cover = 1;
    int numberFormat = 0;
    int tableSize = 0;
    int lessonLayout = 0;
    int sets = 0;
    int answers = 0;
};

// What an item is prepared from. Segment −1 and no parent window: the item's transfer shows the
// modal download window; otherwise it runs attached to that window under the segment.
struct SheetRequest {
    std::wstring category;
    std::wstring resourceId;
    std::wstring title;
    std::vector<std::wstring> titlePinyin;
    // The text sheets' text and its per-character pinyin.
    std::wstring pageText;
    std::vector<std::wstring> charPinyin;
    int segment = -1;
    MsgTarget parent;
};

class SheetItem {
  public:
    virtual ~SheetItem() = default;

    // Where the item's transfers and reads open their sessions (the program's pool and library
    // until told otherwise).
    virtual void UseTransfer(const SheetTransfer& transfer) = 0;
    // Copies the options its kind takes; before Prepare.
    virtual void TakeOptions(const PrintOptions& /*options*/) {}
    // The item's own page numbers; a bound book numbers its pages itself and turns them off.
    virtual void SetPageNumbers(bool /*on*/) {}
    // False when the content could not be had (the item said why where the user must know).
    virtual bool Prepare(const SheetRequest& request) = 0;
    virtual int PageCount() const = 0;
    // Before every page: margins and lengths from the device.
    virtual void SetupDevice(const kvr::DeviceContext& dc) = 0;
    // Page n from 1.
    virtual void DrawPage(kvr::DeviceContext& dc, int page) = 0;
    // Frees the downloaded bytes the item holds.
    virtual void ReleaseBuffers() {}
    // The advertising line of the print job.
    virtual void SetAdvert(const std::wstring& /*advert*/) {}
};
