// The bound book ("book", 合订本): a resource whose content lists other resources, one a line with a
// count and a parameter. Load fetches and prepares every listed item in one transaction (one
// WSTO_PrintBook step per line, on two rows, under the modal download window) and keeps a page index
// that maps each page of the book to an item and a page inside it. The pages follow the order of the
// list whichever row finishes first, and every page carries the book's own page number.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/ui/msg_bridge.h"
#include "service/transfer/trans_operation.h"
#include "sheets/sheet_item.h"
#include "sheets/sheet_transfer.h"

// Asked before a book is shown or printed when parts of it have no page: the text names them, and
// only "yes" goes on without them.
inline constexpr wchar_t kEmptyBookPartsText[] = L"合订本中以下部分没有可以打印的内容：";
inline constexpr wchar_t kEmptyBookPartsQuestion[] = L"是否不打印这些部分，继续打印合订本的其余内容？";

// One line of the book's list: key "\t" count "\t" parameter.
struct BookLine {
    std::wstring key;
    int count = 0;
    std::wstring parameter;
    friend bool operator==(const BookLine&, const BookLine&) = default;
};

// Lines end with "\n" (text after the last one is not read); each is trimmed and skipped when empty.
// A line with one tab has an empty parameter; a line without any tab an empty key and the number at
// its start as its count. Counts that are no number are 0.
std::vector<BookLine> ParseBookList(const std::wstring& text);

// A title whose characters may each carry "(pinyin)": the characters, and one pinyin per character
// ("" when it has none). An unclosed "(" takes the rest of the title as its pinyin.
void SplitCharPinyin(const std::wstring& annotated, std::wstring& title, std::vector<std::wstring>& pinyin);

class BoundBook : public SheetItem {
  public:
    BoundBook();
    ~BoundBook();
    BoundBook(const BoundBook&) = delete;
    BoundBook& operator=(const BoundBook&) = delete;

    // Forgets the previous book, then fetches the list and prepares every item; false when the
    // content, an item or the transaction failed, or when items have no page and the user chose
    // not to go on without them (nothing is kept then).
    bool Load(const std::wstring& resourceId);
    bool Prepare(const SheetRequest& request) override { return Load(request.resourceId); }
    void UseTransfer(const SheetTransfer& where) override { transfer = where; }
    int PageCount() const override { return total_; }
    // Every item sets up the device for its own page.
    void SetupDevice(const kvr::DeviceContext& /*dc*/) override {}
    // Page n of the book: that page of its item, then the book's page number. Nothing beyond the count.
    void DrawPage(kvr::DeviceContext& dc, int page) override;
    // Frees the downloaded bytes of every item.
    void ReleaseBuffers() override;
    void SetAdvert(const std::wstring& advert) override;

    // On a row thread of the book's transaction: builds and prepares the item of list line `line`
    // and hands it to the book. False when the category is unknown or the preparation failed.
    bool AddBookItem(const MsgTarget& window, size_t line, const BookLine& item, int segment);

    struct PageEntry {
        std::wstring category;
        size_t line = 0;    // the item's line in the book's list
        int firstPage = 0;  // the book's pages before the item
    };
    const std::vector<PageEntry>& PageIndex() const { return index_; }

    SheetTransfer transfer;
    // Runs on the row thread once the line's item is prepared, before the book takes it (tests
    // decide with it which row finishes first).
    std::function<void(size_t line)> onItemPrepared;

  private:
    struct Entry {
        std::wstring category;
        std::unique_ptr<SheetItem> part;
    };
    bool Fetch(const std::wstring& resourceId);
    void Clear();

    std::mutex lock_;
    std::vector<Entry> entries_;
    std::vector<PageEntry> index_;
    int total_ = 0;
};

// The step of one book line: its item is prepared on the row thread, attached to the book's window.
struct WSTO_PrintBook : WSTransOperation {
    using WSTransOperation::WSTransOperation;
    int Execute(const MsgTarget& notify) override;
    BoundBook* book = nullptr;
    size_t line = 0;
    BookLine item;
};
