// The print pipeline's steps (ask options, prepare, page count, point check, draw a page, print log,
// release), each choosing by the sheet category which item does the work, through the table of
// sheet kinds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "sheets/book_item.h"
#include "sheets/jianbihua_item.h"
#include "sheets/jpg_item.h"
#include "sheets/kewen_item.h"
#include "sheets/print/advert_fetch.h"
#include "sheets/print/print_options.h"
#include "sheets/puzzle_item.h"
#include "sheets/sheet_item.h"
#include "sheets/shuerte_item.h"
#include "sheets/shuxueti_item.h"
#include "sheets/szb_item.h"
#include "sheets/tika_item.h"
#include "sheets/wenben_item.h"
#include "sheets/zuoyeben_item.h"

class ServiceSession;

// What the pipeline reads of the open resource when a step runs: what its item is prepared from
// (the modal download window: no segment, no parent), and the folder the print log names.
struct PrintSubject : SheetRequest {
    std::wstring folder;
};
using PrintSubjectSource = std::function<PrintSubject()>;

// The account side of printing: the print state's service session.
class PrintAccount {
  public:
    virtual ~PrintAccount() = default;
    // The connection check that begins every step; false when the program is quitting (the main
    // window has then been asked to close).
    virtual bool CheckCommand() = 0;
    // The point balance; false when it cannot be read.
    virtual bool GetPoints(int& points) = 0;
    virtual std::vector<std::wstring> GetTip(const std::wstring& flag) = 0;
    // The advertising line, silently; empty without a service. Called on any thread.
    virtual std::wstring GetAdvert() = 0;
    virtual void WritePrintLog(const std::wstring& resourceId, int copies, int pages,
                               const std::wstring& device, const std::wstring& tag) = 0;
};

// Over a service session (none: no service); quitting runs closeMainWindow.
std::unique_ptr<PrintAccount> MakeSessionPrintAccount(ServiceSession* session,
                                                      std::function<void()> closeMainWindow);

// Shows the tip list of "点数不足" (the tip dialog's parameters).
using TipPresenter = std::function<void(const std::vector<std::wstring>&)>;
// A message box with the tip's text.
void ShowTipAsMessage(const std::vector<std::wstring>& tip);

inline constexpr wchar_t kUnsupportedPrintText[] = L"抱歉，该版本不支持该类型的打印！";
inline constexpr wchar_t kPointsUnreadableText[] = L"无法读取帐户的打印点数，请检查网络连接后再打印。";
inline constexpr wchar_t kNotEnoughPointsFlag[] = L"点数不足";

class PrintDispatch {
  public:
    PrintDispatch(PrintSubjectSource subject, PrintAccount& account, OptionsDialogRunner runDialog,
                  TipPresenter showTip = ShowTipAsMessage);
    ~PrintDispatch();
    PrintDispatch(const PrintDispatch&) = delete;
    PrintDispatch& operator=(const PrintDispatch&) = delete;

    // false when the user cancelled (or the program is quitting).
    bool AskOptions();
    enum class Advert { Now, Later };
    // Releases what the category's item held, copies the options into it and prepares it; fetches
    // the job's advertising line once, or leaves it to the caller (FetchAdvert, SetAdvert).
    bool Prepare(Advert advert = Advert::Now);
    // The job's advertising line; safe on any thread.
    std::wstring FetchAdvert() { return account_.GetAdvert(); }
    // Where a preview's fetch of the line goes on after the preview closed; joined before the
    // dispatch goes.
    AdvertFetchPark& AdvertFetches() { return advertFetches_; }
    void SetAdvert(const std::wstring& advert);
    bool GetPageCount(int& count);
    // Before real printing: (to − from + 1) × copies points are needed.
    bool CheckPoints(int from, int to, int copies);
    bool DrawPage(int page, kvr::DeviceContext& dc);
    void WriteLog(int to, int from, int copies, const std::wstring& device);
    void ReleaseBuffers();

    // The ask steps of the categories with options.
    bool AskKeWenOptions();
    bool AskPuzzleOptions();
    bool AskShuErTeOptions();
    bool AskShuXueTiOptions(const std::wstring& category);
    bool AskZuoYeBenOptions(const std::wstring& resourceId);

  private:
    // One item of each sheet kind, in the table's order.
    std::vector<std::unique_ptr<SheetItem>> items_;

  public:
    PrintOptions options;
    // The items of the kinds, by name.
    KeWenItem& keWen;
    SZBItem& szb;
    WenBenItem& wenBen;
    TikaItem& tika;
    BoundBook& book;
    ZuoYeBenItem& zuoYeBen;
    JianBiHuaItem& jianBiHua;
    JpgItem& jpg;
    PuzzleItem& puzzle;
    ShuErTeItem& shuErTe;
    ShuXueTiItem& shuXueTi;

  private:
    // The item of the category; null for a category no kind prints.
    SheetItem* ItemFor(const std::wstring& category) const;
    template <class Item>
    Item& ItemOf(const wchar_t* category) {
        return dynamic_cast<Item&>(*ItemFor(category));
    }
    bool Ask(OptionsDialog& dialog, const std::function<void()>& store);

    PrintSubjectSource subject_;
    PrintAccount& account_;
    OptionsDialogRunner runDialog_;
    TipPresenter showTip_;
    // Last, so that its threads are joined before anything they use goes.
    AdvertFetchPark advertFetches_;
};
