#include "sheets/print/print_dispatch.h"

#include <algorithm>

#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/remote/remote_account.h"
#include "service/remote/remote_tables.h"
#include "service/session/service_session.h"

namespace {

class SessionPrintAccount : public PrintAccount {
  public:
    SessionPrintAccount(ServiceSession* session, std::function<void()> closeMainWindow)
        : session_(session), close_(std::move(closeMainWindow)) {}

    bool CheckCommand() override {
        if (ServiceProxy* proxy = Proxy()) proxy->CheckContext();
        if (!g_appQuitting) return true;
        if (close_) close_();
        return false;
    }
    bool GetPoints(int& points) override {
        ServiceProxy* proxy = Proxy();
        return proxy != nullptr && Remote_GetCurPoint(proxy, points) == kCallSucceeded;
    }
    std::vector<std::wstring> GetTip(const std::wstring& flag) override {
        std::vector<std::wstring> tip;
        if (ServiceProxy* proxy = Proxy()) Remote_GetTip(tip, flag, proxy);
        return tip;
    }
    std::wstring GetAdvert() override {
        std::wstring advert;
        ServiceProxy* proxy = Proxy();
        if (proxy == nullptr) return advert;
        SilentProxy silent(proxy);
        if (Remote_GetAD(proxy, advert) != kCallSucceeded) advert.clear();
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
    KvrMessageBox(text.empty() ? std::wstring(kNotEnoughPointsFlag) : text, L"", MB_OK | MB_ICONINFORMATION);
}

// One row of the dispatch table. A row without a preparation has no item yet: its category is
// refused with the "not supported" message, and no options are asked for it.
struct PrintDispatch::Row {
    std::vector<std::wstring> categories;
    std::function<bool(PrintDispatch&, const PrintSubject&)> ask;
    std::function<bool(PrintDispatch&, const PrintSubject&)> prepare;
    std::function<int(PrintDispatch&)> pageCount;
    std::function<void(PrintDispatch&, int, kvr::DeviceContext&)> draw;
    // Frees the downloaded bytes the category's item holds; none for items without any.
    std::function<void(PrintDispatch&)> release = {};
};

PrintDispatch::PrintDispatch(PrintSubjectSource subject, PrintAccount& account, OptionsDialogRunner runDialog,
                             TipPresenter showTip)
    : subject_(std::move(subject)),
      account_(account),
      runDialog_(std::move(runDialog)),
      showTip_(std::move(showTip)) {
    // In the order every step tests the categories.
    rows_ = {
        {{L"课文", L"唐诗"},
         [](PrintDispatch& d, const PrintSubject&) { return d.AskKeWenOptions(); },
         [](PrintDispatch& d, const PrintSubject& s) {
             d.keWen.SetLayout(d.options.lessonLayout);
             return d.keWen.Prepare(s.pageText, s.charPinyin, s.title, s.titlePinyin) == 1;
         },
         [](PrintDispatch& d) { return d.keWen.PageCount(); },
         [](PrintDispatch& d, int page, kvr::DeviceContext& dc) {
             d.keWen.SetupDevice(dc);
             d.keWen.DrawTitle(dc);
             d.keWen.DrawGrid(dc, page);
             d.keWen.DrawGlyphs(dc, page);
         }},
        {{L"成语填空"},
         [](PrintDispatch& d, const PrintSubject&) { return d.AskPuzzleOptions(); },
         [](PrintDispatch& d, const PrintSubject& s) {
             d.puzzle.SetPages(d.options.pages);
             d.puzzle.SetPageNumbers(d.options.pageNumbers != 0);
             return d.puzzle.Prepare(s.resourceId, s.title) == 1;
         },
         [](PrintDispatch& d) { return d.puzzle.PageCount(); },
         [](PrintDispatch& d, int page, kvr::DeviceContext& dc) {
             d.puzzle.SetupDevice(dc);
             d.puzzle.DrawPage(dc, page);
         }},
        {{L"舒尔特表"},
         [](PrintDispatch& d, const PrintSubject&) { return d.AskShuErTeOptions(); },
         [](PrintDispatch& d, const PrintSubject& s) {
             d.shuErTe.SetPages(d.options.pages);
             d.shuErTe.SetTableSize(d.options.tableSize);
             return d.shuErTe.Prepare(s.resourceId, s.title) == 1;
         },
         [](PrintDispatch& d) { return d.shuErTe.PageCount(); },
         [](PrintDispatch& d, int page, kvr::DeviceContext& dc) {
             d.shuErTe.SetupDevice(dc);
             d.shuErTe.DrawPage(dc, page);
         }},
        {{L"算术练习题"},
         [](PrintDispatch& d, const PrintSubject& s) { return d.AskShuXueTiOptions(s.category); },
         [](PrintDispatch& d, const PrintSubject& s) {
             d.shuXueTi.SetSets(d.options.sets);
             d.shuXueTi.SetPageNumbers(d.options.pageNumbers != 0);
             return d.shuXueTi.Prepare(s.resourceId, s.title) == 1;
         },
         [](PrintDispatch& d) { return d.shuXueTi.PageCount(); },
         [](PrintDispatch& d, int page, kvr::DeviceContext& dc) {
             d.shuXueTi.SetupDevice(dc);
             d.shuXueTi.DrawPage(dc, page);
         }},
        {{L"作业本"},
         [](PrintDispatch& d, const PrintSubject& s) { return d.AskZuoYeBenOptions(s.resourceId); },
         [](PrintDispatch& d, const PrintSubject& s) {
             d.zuoYeBen.SetOptions(d.options.cover, d.options.pageNumbers, d.options.numberFormat,
                                   d.options.pages);
             return d.zuoYeBen.Prepare(s.resourceId, s.title) == 1;
         },
         [](PrintDispatch& d) { return d.zuoYeBen.PageCount(); },
         [](PrintDispatch& d, int page, kvr::DeviceContext& dc) {
             d.zuoYeBen.SetupDevice(dc);
             d.zuoYeBen.DrawPage(dc, page);
         },
         [](PrintDispatch& d) { d.zuoYeBen.ReleaseBuffers(); }},
        {{L"文本"},
         {},
         [](PrintDispatch& d, const PrintSubject& s) { return d.wenBen.Prepare(s.resourceId, s.title) == 1; },
         [](PrintDispatch& d) { return d.wenBen.PageCount(); },
         [](PrintDispatch& d, int page, kvr::DeviceContext& dc) {
             d.wenBen.SetupDevice(dc);
             d.wenBen.DrawPage(dc, page);
         }},
        {{L"简笔画"},
         {},
         [](PrintDispatch& d, const PrintSubject& s) {
             return d.jianBiHua.Prepare(s.title, s.resourceId) == 1;
         },
         [](PrintDispatch& d) { return d.jianBiHua.PageCount(); },
         [](PrintDispatch& d, int page, kvr::DeviceContext& dc) {
             d.jianBiHua.SetupDevice(dc);
             d.jianBiHua.DrawPage(dc, page);
         },
         [](PrintDispatch& d) { d.jianBiHua.ReleaseBuffers(); }},
        {{L"jpg"},
         {},
         [](PrintDispatch& d, const PrintSubject& s) { return d.jpg.Prepare(s.resourceId) == 1; },
         [](PrintDispatch& d) { return d.jpg.PageCount(); },
         [](PrintDispatch& d, int, kvr::DeviceContext& dc) {
             d.jpg.SetupDevice(dc);
             d.jpg.DrawPage(dc);
         },
         [](PrintDispatch& d) { d.jpg.ReleaseBuffers(); }},
        {{L"题卡集", L"题卡"},
         [](PrintDispatch& d, const PrintSubject& s) { return d.AskShuXueTiOptions(s.category); },
         {},
         {},
         {}},
        {{L"生字表", L"自定义生字表"},
         {},
         [](PrintDispatch& d, const PrintSubject& s) {
             return d.szb.Prepare(s.pageText, s.charPinyin, s.title) == 1;
         },
         [](PrintDispatch& d) { return d.szb.PageCount(); },
         [](PrintDispatch& d, int page, kvr::DeviceContext& dc) {
             d.szb.SetupDevice(dc);
             d.szb.DrawPage(dc, page);
         }},
        {{L"book"}, {}, {}, {}, {}},
    };
}

PrintDispatch::~PrintDispatch() = default;

const PrintDispatch::Row* PrintDispatch::FindRow(const std::wstring& category) const {
    for (const Row& row : rows_) {
        if (std::find(row.categories.begin(), row.categories.end(), category) != row.categories.end()) {
            return row.prepare ? &row : nullptr;
        }
    }
    return nullptr;
}

bool PrintDispatch::Ask(OptionsDialog& dialog, const std::function<void()>& store) {
    switch (runDialog_(dialog)) {
        case DialogEnd::kOk:
            store();
            return true;
        case DialogEnd::kCancel:
            return false;
        case DialogEnd::kOther:
            return true;
    }
    return false;
}

bool PrintDispatch::AskKeWenOptions() {
    CKeWenDlg dialog;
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
    const Row* row = FindRow(subject.category);
    if (row == nullptr || !row->ask) return true;
    return row->ask(*this, subject);
}

bool PrintDispatch::Prepare() {
    if (!account_.CheckCommand()) return false;
    ReleaseBuffers();
    const PrintSubject subject = subject_();
    const Row* row = FindRow(subject.category);
    if (row == nullptr) {
        ShowUnsupported();
        return false;
    }
    if (!row->prepare(*this, subject)) return false;
    // One advertising line per job: no service call while a page is painted.
    const std::wstring advert = account_.GetAdvert();
    keWen.SetAdvert(advert);
    szb.SetAdvert(advert);
    wenBen.SetAdvert(advert);
    zuoYeBen.SetAdvert(advert);
    jianBiHua.SetAdvert(advert);
    jpg.SetAdvert(advert);
    puzzle.SetAdvert(advert);
    shuErTe.SetAdvert(advert);
    shuXueTi.SetAdvert(advert);
    return true;
}

bool PrintDispatch::GetPageCount(int& count) {
    if (!account_.CheckCommand()) return false;
    const Row* row = FindRow(subject_().category);
    if (row == nullptr) {
        ShowUnsupported();
        return false;
    }
    count = row->pageCount(*this);
    return true;
}

bool PrintDispatch::CheckPoints(int from, int to, int copies) {
    int points = 0;
    if (!account_.GetPoints(points)) {
        // An unreadable balance is a network failure, not a poor account.
        KvrMessageBox(kPointsUnreadableText, L"", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (static_cast<long long>(to - from + 1) * copies <= points) return true;
    showTip_(account_.GetTip(kNotEnoughPointsFlag));
    return false;
}

bool PrintDispatch::DrawPage(int page, kvr::DeviceContext& dc) {
    const Row* row = FindRow(subject_().category);
    if (row == nullptr) return false;
    row->draw(*this, page, dc);
    return true;
}

void PrintDispatch::WriteLog(int to, int from, int copies, const std::wstring& device) {
    const PrintSubject subject = subject_();
    account_.WritePrintLog(subject.resourceId, copies, to - from + 1, device,
                           subject.folder + L"/" + subject.title);
}

void PrintDispatch::ReleaseBuffers() {
    const Row* row = FindRow(subject_().category);
    if (row != nullptr && row->release) row->release(*this);
}
