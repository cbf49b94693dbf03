/*
 * Runs the print pipeline's steps over a list of sheet items, one per sheet kind, kept in the kind
 * table's order. Each step reads the subject again, finds the item whose kind matches its
 * category, and hands that item the work. The ask steps run an options dialog through the runner
 * and copy its fields into the shared options only on OK, and Prepare copies those options into
 * the item before preparing it. AskOptions, Prepare and GetPageCount begin with the account's
 * command check, which stops the pipeline once the program is quitting. SessionPrintAccount puts
 * the account calls on the session's service proxy.
 */
#include "sheets/print/print_dispatch.h"

#include <utility>

#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/remote/remote_account.h"
#include "service/remote/remote_tables.h"
#include "service/session/service_session.h"
#include "sheets/sheet_categories.h"
#include "sheets/sheet_kinds.h"

namespace {

// Each call takes the session's current proxy afresh; with no session or no proxy, a call returns
// false or an empty result, or does nothing.
class SessionPrintAccount : public PrintAccount {
  public:
    SessionPrintAccount(ServiceSession* session, std::function<void()> closeMainWindow)
        : session_(session), close_(std::move(closeMainWindow)) {}

    // The proxy's context check runs first, then the global quitting flag is read; when quitting,
    // the close callback (if set) asks the main window to close and the step is refused.
    bool CheckCommand() override {
        if (ServiceProxy* proxy = Proxy()) proxy->CheckContext();
        if (!g_appQuitting) return true;
        if (close_) close_();
        return false;
    }
    bool GetPoints(int& points) override {
        ServiceProxy* proxy = Proxy();
        // A missing proxy and a failed remote call both count as an unreadable balance, which
        // CheckPoints reports apart from a low one.
        return proxy != nullptr && Remote_GetCurPoint(proxy, points) == kCallSucceeded;
    }
    std::vector<std::wstring> GetTip(const std::wstring& flag) override {
        std::vector<std::wstring> tip;
        if (ServiceProxy* proxy = Proxy()) Remote_GetTip(tip, flag, proxy);
        return tip;
    }
    // A proxy of its own on the session's pool: a preview fetches the line on another thread while
    // the GUI thread goes on using the session.
    std::wstring GetAdvert() override {
        std::wstring advert;
        const ServiceProxy* shared = Proxy();
        if (shared == nullptr) return advert;
        // Built on the shared proxy's pool and marked not interactive, so this call leaves the GUI
        // thread's proxy alone; a failed call clears whatever was partly written, so the line is
        // all or nothing.
        ServiceProxy proxy(shared->Pool());
        proxy.interactive = false;
        if (Remote_GetAD(&proxy, advert) != kCallSucceeded) advert.clear();
        return advert;
    }
    void WritePrintLog(const std::wstring& resourceId, int copies, int pages, const std::wstring& device,
                       const std::wstring& tag) override {
        if (ServiceProxy* proxy = Proxy())
            Remote_WritePrintLog(proxy, resourceId, copies, pages, device, tag);
    }

  private:
    ServiceProxy* Proxy() const { return session_ != nullptr ? session_->Proxy() : nullptr; }

    ServiceSession* session_;
    std::function<void()> close_;
};

void ShowUnsupported() {
    KvrMessageBox(kUnsupportedPrintText, L"", MB_OK);
}

// One item of each kind, in the table's order.
std::vector<std::unique_ptr<SheetItem>> MakeItems() {
    std::vector<std::unique_ptr<SheetItem>> items;
    // The items follow SheetKinds() index by index; ItemFor relies on this to turn a kind's table
    // position into its item.
    for (const SheetKind& kind : SheetKinds()) items.push_back(kind.make());
    return items;
}

}  // namespace

std::unique_ptr<PrintAccount> MakeSessionPrintAccount(ServiceSession* session,
                                                      std::function<void()> closeMainWindow) {
    return std::make_unique<SessionPrintAccount>(session, std::move(closeMainWindow));
}

void ShowTipAsMessage(const std::vector<std::wstring>& tip) {
    std::wstring text = tip.empty() ? std::wstring() : tip.front();
    // The tip's link markup is for the tip dialog; a message box shows the words.
    for (size_t open; (open = text.find(L'<')) != std::wstring::npos;) {
        const size_t close = text.find(L'>', open);
        text.erase(open, close == std::wstring::npos ? std::wstring::npos : close - open + 1);
    }
    // When the tip list is empty, or held nothing but markup, the flag text itself is shown.
    KvrMessageBox(text.empty() ? std::wstring(kNotEnoughPointsFlag) : text, L"", MB_OK | MB_ICONINFORMATION);
}

PrintDispatch::PrintDispatch(PrintSubjectSource subject, PrintAccount& account, OptionsDialogRunner runDialog,
                             TipPresenter showTip)
    : items_(MakeItems()),
      keWen(ItemOf<KeWenItem>(kCategoryLesson)),
      szb(ItemOf<SZBItem>(kCategoryCharTable)),
      wenBen(ItemOf<WenBenItem>(kCategoryText)),
      tika(ItemOf<TikaItem>(kCategoryCard)),
      book(ItemOf<BoundBook>(kCategoryBook)),
      zuoYeBen(ItemOf<ZuoYeBenItem>(kCategoryExerciseBook)),
      jianBiHua(ItemOf<JianBiHuaItem>(kCategoryDrawing)),
      jpg(ItemOf<JpgItem>(kCategoryPicture)),
      puzzle(ItemOf<PuzzleItem>(kCategoryIdioms)),
      shuErTe(ItemOf<ShuErTeItem>(kCategorySchulte)),
      shuXueTi(ItemOf<ShuXueTiItem>(kCategoryDrill)),
      subject_(std::move(subject)),
      account_(account),
      runDialog_(std::move(runDialog)),
      showTip_(std::move(showTip)) {}

PrintDispatch::~PrintDispatch() = default;

SheetItem* PrintDispatch::ItemFor(const std::wstring& category) const {
    const SheetKind* kind = FindSheetKind(category);
    // The kind's offset within the table is its item's index in items_.
    return kind == nullptr ? nullptr : items_[static_cast<size_t>(kind - SheetKinds().data())].get();
}

bool PrintDispatch::Ask(OptionsDialog& dialog, const std::function<void()>& store) {
    switch (runDialog_(dialog)) {
        case DialogEnd::kOk:
            store();
            return true;
        case DialogEnd::kCancel:
            return false;
        // Any other ending still returns true so the pipeline goes on, but it stores nothing, and
        // the options stay as they were.
        case DialogEnd::kOther:
            return true;
    }
    return false;
}

bool PrintDispatch::AskKeWenOptions() {
    CKeWenDlg dialog;
    // The dialog opens on the tracing layout; only OK copies the chosen layout into the options.
    dialog.layout = 1;
    return Ask(dialog, [&] { options.lessonLayout = dialog.layout; });
}

bool PrintDispatch::AskPuzzleOptions() {
    CPuzzleDlg dialog;
    return Ask(dialog, [&] {
        options.pages = dialog.pages;
        options.pageNumbers = dialog.pageNumbers;
    });
}

bool PrintDispatch::AskShuErTeOptions() {
    CShuErTeDlg dialog;
    return Ask(dialog, [&] {
        options.pages = dialog.pages;
        // The size list starts at 3 × 3, so the default index 2 gives a table size of 5.
        options.tableSize = dialog.sizeIndex + 3;
    });
}

bool PrintDispatch::AskShuXueTiOptions(const std::wstring& category) {
    CShuXueTiDlg dialog(category);
    return Ask(dialog, [&] {
        options.sets = dialog.sets;
        options.answers = dialog.answers;
        options.pageNumbers = dialog.pageNumbers;
    });
}

bool PrintDispatch::AskZuoYeBenOptions(const std::wstring& resourceId) {
    CZuoYeBenDlg dialog(resourceId);
    return Ask(dialog, [&] {
        options.cover = dialog.cover;
        options.pageNumbers = dialog.pageNumbers;
        options.pages = dialog.pages;
        options.numberFormat = dialog.numberFormat;
    });
}

bool PrintDispatch::AskOptions() {
    if (!account_.CheckCommand()) return false;
    const PrintSubject subject = subject_();
    const SheetKind* kind = FindSheetKind(subject.category);
    // A category without a kind has nothing to ask; Prepare is the step that reports it as
    // unsupported.
    if (kind == nullptr) return true;
    return kind->askOptions(*this, subject);
}

bool PrintDispatch::Prepare(Advert advert) {
    if (!account_.CheckCommand()) return false;
    // The current category's item drops its buffers before it takes the new options and is
    // prepared again.
    ReleaseBuffers();
    const PrintSubject subject = subject_();
    SheetItem* item = ItemFor(subject.category);
    if (item == nullptr) {
        ShowUnsupported();
        return false;
    }
    item->TakeOptions(options);
    // A failed item preparation ends the step before any advertising line is fetched.
    if (!item->Prepare(subject)) return false;
    // One advertising line per job: no service call while a page is painted.
    if (advert == Advert::Now) SetAdvert(FetchAdvert());
    return true;
}

void PrintDispatch::SetAdvert(const std::wstring& advert) {
    for (const auto& each : items_) each->SetAdvert(advert);
}

bool PrintDispatch::GetPageCount(int& count) {
    if (!account_.CheckCommand()) return false;
    const SheetItem* item = ItemFor(subject_().category);
    if (item == nullptr) {
        ShowUnsupported();
        return false;
    }
    count = item->PageCount();
    return true;
}

bool PrintDispatch::CheckPoints(int from, int to, int copies) {
    int points = 0;
    if (!account_.GetPoints(points)) {
        // An unreadable balance is a network failure, not a poor account.
        KvrMessageBox(kPointsUnreadableText, L"", MB_OK | MB_ICONWARNING);
        return false;
    }
    // The product is taken in 64 bits before the compare; pages 3 to 5 with 2 copies need 3 × 2 =
    // 6 points, so a balance of 6 passes and 5 shows the not-enough tip.
    if (static_cast<long long>(to - from + 1) * copies <= points) return true;
    showTip_(account_.GetTip(kNotEnoughPointsFlag));
    return false;
}

bool PrintDispatch::DrawPage(int page, kvr::DeviceContext& dc) {
    SheetItem* item = ItemFor(subject_().category);
    if (item == nullptr) return false;
    // The item sets up the device context again before every page it draws.
    item->SetupDevice(dc);
    item->DrawPage(dc, page);
    return true;
}

void PrintDispatch::WriteLog(int to, int from, int copies, const std::wstring& device) {
    const PrintSubject subject = subject_();
    // The logged page count is inclusive (from 2 to 4 logs 3 pages), and the tag is the folder and
    // the title joined by "/".
    account_.WritePrintLog(subject.resourceId, copies, to - from + 1, device,
                           subject.folder + L"/" + subject.title);
}

void PrintDispatch::ReleaseBuffers() {
    // Only the item of the subject's current category releases; for a category no kind prints,
    // nothing happens.
    if (SheetItem* item = ItemFor(subject_().category)) item->ReleaseBuffers();
}
