/*
 * Drives one transfer's download window. OnInitDialog adds the progress groups, starts the ticker
 * and speed timers and starts the manager's rows. OnMessage sends each row notification to a
 * handler that updates the item list and the progress model, counts finished rows, or begins an
 * end. Every end goes through OnAllDone, StopTransfer or OnDownloadFail, which wait for the rows
 * with WaitRows before End marks the window Ended once, stops the timers and closes the view.
 * Follow-ups that must run after the current handler returns are queued on the Qt event loop. When
 * no factory supplies widgets, a headless view runs the same logic in a local event loop.
 */
#include "service/transfer/download_wnd.h"

#include <atomic>
#include <charconv>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimerEvent>

#include "platform/log/zt_log.h"
#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/remote/downloaded_bytes.h"
#include "service/transfer/trans_manager.h"

namespace {

// The speed is sampled every 1000 ms, so each byte difference in OnSpeedTimer covers about one
// second.
constexpr int kTickerInterval = 400;
constexpr int kSpeedInterval = 1000;
// Finished items are pruned from the list only once it holds more than five entries.
constexpr size_t kListedItemsBeforePruning = 5;
constexpr int kShortNameLength = 36;
constexpr wchar_t kLeftQuote = L'\u201C';
constexpr wchar_t kRightQuote = L'\u201D';

// Fixed notation with one decimal, so 1.5f gives "1.5"; the digits are ASCII, so each char widens
// directly.
std::wstring OneDecimal(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::wstring(buffer, result.ptr);
}

// Runs the window's logic in an event loop of the calling (GUI) thread, with no widgets.
class HeadlessDownloadView : public DownloadView {
  public:
    explicit HeadlessDownloadView(ZtDownloadWnd& window) : window_(window) {}
    // OnInitDialog may already have ended the window, and an exit before exec has no effect on a
    // QEventLoop; ended_ keeps exec from waiting for an exit that has already come.
    int RunModal() override {
        window_.OnInitDialog();
        if (!ended_) loop_.exec();
        return code_;
    }
    void EndDialog(int code) override {
        ended_ = true;
        code_ = code;
        loop_.exit(code);
    }

  private:
    ZtDownloadWnd& window_;
    QEventLoop loop_;
    bool ended_ = false;
    int code_ = IDCANCEL;
};

// Shared by every window and raised only in OnOperationFail, so a user cancel never counts.
std::atomic<unsigned> g_failedTransfers{0};

DownloadViewFactory& Factory() {
    static DownloadViewFactory factory;
    return factory;
}

}  // namespace

// 1023 gives "(1023 B)", 1536 gives "(1.5 KB)" and 1048576 gives "(1.0 MB)".
std::wstring SizeText(long long n) {
    if (n <= 1023) return L"(" + std::to_wstring(n) + L" B)";
    if (n < 1048576) return L"(" + OneDecimal(static_cast<float>(n) / 1024.0f) + L" KB)";
    return L"(" + OneDecimal(static_cast<float>(n) / 1048576.0f) + L" MB)";
}

// With type code 3, "a/b/c.jpg" becomes "获取“c.jpg”"; codes 5 and 6 keep the whole path.
std::wstring ItemDisplayText(const std::wstring& text, int typeCode, bool withSize, long long size) {
    std::wstring out;
    for (wchar_t c : text)
        if (c != L'\n') out += c;
    if (typeCode != 5 && typeCode != 6) {
        const size_t slash = out.rfind(L'/');
        if (slash != std::wstring::npos)
            out = std::wstring(L"获取") + kLeftQuote + out.substr(slash + 1) + kRightQuote;
    }
    if (withSize && size != 0) out += SizeText(size);
    return out;
}

// With a 40-character text whose quoted part is 20 long, cut = min(4, 20) = 4, so four quoted
// characters give way to "…" and 37 characters remain. A quoted part shorter than the excess is
// replaced entirely, and the text stays longer.
std::wstring ShortenQuotedName(const std::wstring& text) {
    if (text.size() <= static_cast<size_t>(kShortNameLength)) return text;
    const size_t left = text.find(kLeftQuote);
    const size_t right = text.find(kRightQuote);
    if (left == std::wstring::npos || right == std::wstring::npos || right < left) return text;
    const size_t quotedLength = right - left - 1;
    // Never cut outside the quoted part, however long the rest is.
    const size_t cut = std::min(text.size() - kShortNameLength, quotedLength);
    return text.substr(0, left + 1) + L"…" + text.substr(left + 1 + cut);
}

unsigned FailedTransferCount() {
    return g_failedTransfers;
}

// The previous factory is returned so that the caller can restore it.
DownloadViewFactory SetDownloadViewFactory(DownloadViewFactory factory) {
    DownloadViewFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

// A factory that returns null falls back to the headless view.
std::unique_ptr<DownloadView> MakeDownloadView(ZtDownloadWnd& window) {
    if (Factory()) {
        if (auto view = Factory()(window)) return view;
    }
    return std::make_unique<HeadlessDownloadView>(window);
}

// byteCount_ starts from the current counter, so the first speed sample counts only bytes fetched
// after the window opened.
ZtDownloadWnd::ZtDownloadWnd(CWSTransManager* manager, bool twoRows, std::wstring description)
    : manager_(manager),
      progress_(2, twoRows),
      twoRows_(twoRows),
      description_(std::move(description)),
      byteCount_(DownloadedBytes()) {
    ResetTicker();
}

ZtDownloadWnd::~ZtDownloadWnd() {
    StopTimers();
}

void ZtDownloadWnd::OnInitDialog() {
    progress_.AddGroups(description_);
    progress_.SetRowGroup(0, progress_.RootGroupId());
    StartTimers();
    if (view_) {
        view_->SetDetailsButton(twoRows_, true, false);
        view_->RedrawProgress();
        view_->UpdateTicker(TickerText());
    }
    // The notify target is set and the cancel flag cleared before StartRows, so the new rows
    // report here and do not see a cancel left over from an earlier transfer.
    manager_->notifyWnd = Target();
    g_cancelTransfer = 0;
    rowCount_ = manager_->StartRows(true);
}

LRESULT ZtDownloadWnd::OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) {
    switch (id) {
        case KVR_DOWNLOAD_PROGRESS:
            OnDownloadProgress(reinterpret_cast<ProgressInfo*>(lParam));
            break;
        case KVR_DOWNLOAD_DONE:
            OnDownloadDone();
            break;
        case KVR_OPERATION_FAIL:
            OnOperationFail();
            break;
        case KVR_DOWNLOAD_FAIL:
            OnDownloadFail(wParam);
            break;
        case KVR_CPY_WND:
            // Fills in the sender's window pointer with this window.
            if (lParam != 0) reinterpret_cast<ProgressInfo*>(lParam)->window = this;
            break;
        case KVR_DOWNLOAD_ALLDONE:
            OnAllDone();
            break;
        default:
            break;
    }
    return 0;
}

void ZtDownloadWnd::OnDownloadProgress(ProgressInfo* info) {
    if (info == nullptr) return;
    const ProgressItem item = info->item;
    UpdateItem(item);
    if (!g_cancelTransfer && view_) view_->ShowPreview(item);
}

void ZtDownloadWnd::UpdateItem(const ProgressItem& item) {
    const ItemKey key{item.groupId, item.segId};
    ListedItem& listed = items_[key];
    listed.name = ItemDisplayText(item.text, item.typeCode, false, 0);
    listed.ratio = item.ratio;
    if (items_.size() > kListedItemsBeforePruning) {
        for (auto it = items_.begin(); it != items_.end();) {
            if (it->second.ratio > 0.999999)
                it = items_.erase(it);
            else
                ++it;
        }
    }
    auto still = items_.find(key);
    if (still != items_.end()) {
        still->second.size = item.totalBytes;
        still->second.sized = true;
    }

    std::wstring log = L"\r\n进度: \r\n";
    for (const auto& [k, entry] : items_) {
        char percent[32];
        auto end =
            std::to_chars(percent, percent + sizeof percent, entry.ratio * 100.0, std::chars_format::fixed, 1)
                .ptr;
        std::wstring number(percent, end);
        // The percent is padded to four characters: "5.0" becomes " 5.0", and "100.0" stays as it
        // is.
        if (number.size() < 4) number.insert(0, 4 - number.size(), L' ');
        log += entry.name + L" " + number + L"%\r\n";
    }
    g_log.WriteLine(log + L"\r\n");

    int rowGroup = item.groupId;
    // Row 1 shows the item's group, or its parent when the group is deeper than level 1; group 0
    // leaves the row unchanged.
    if (progress_.GetGroupLevel(rowGroup) > 1) rowGroup = progress_.ParentGroupId(rowGroup);
    if (item.groupId != 0) progress_.SetRowGroup(1, rowGroup);
    const std::wstring text =
        ShortenQuotedName(ItemDisplayText(item.text, item.typeCode, true, item.totalBytes));
    progress_.SetItemProgress(item.groupId, item.segId, text, item.ratio);
    if (view_) {
        if (progress_.Updating()) view_->RedrawProgress();
        if (detailsShown_) view_->UpdateDetails();
    }
}

void ZtDownloadWnd::OnDownloadDone() {
    ++doneCount_;
    // All-done is queued so that it runs after the current notification returns, not inside it.
    if (doneCount_ == rowCount_)
        QMetaObject::invokeMethod(
            this, [this] { OnMessage(KVR_DOWNLOAD_ALLDONE, 0, 0); }, Qt::QueuedConnection);
}

void ZtDownloadWnd::OnOperationFail() {
    // The failing row waits in its send until this returns, and the stop waits for that row; so the
    // stop runs after the handler, once.
    if (stopRequested_ || status_ != Status::Running) return;
    // stopRequested_ makes repeated failures count once and queue only one stop.
    stopRequested_ = true;
    ++g_failedTransfers;
    QMetaObject::invokeMethod(
        this, [this] { StopTransfer(); }, Qt::QueuedConnection);
}

void ZtDownloadWnd::OnDownloadFail(WPARAM reason) {
    // Reason 1 is a network failure and 2 a missing resource; any other value gets the generic
    // text. The window ends with code 8 after the rows are awaited.
    const wchar_t* text = reason == 1   ? L"由于网络原因，无法正确获取您需要的资源！"
                          : reason == 2 ? L"对不起，您请求的资源不存在！"
                                        : L"由于未知原因，无法正确获取您需要的资源！";
    KvrMessageBox(text, L"", MB_OK | MB_ICONINFORMATION);
    manager_->WaitRows();
    End(8);
}

void ZtDownloadWnd::OnAllDone() {
    // Ignored after a stop has begun or a first all-done, so a window is finished only once.
    if (status_ != Status::Running) return;
    status_ = Status::Finished;
    detailsShown_ = false;
    statusText_ = StatusText::Done;
    if (speedTimer_) {
        killTimer(speedTimer_);
        speedTimer_ = 0;
    }
    if (view_) {
        view_->SetDetailsButton(twoRows_, true, false);
        view_->SetCancelEnabled(false);
        view_->RedrawProgress();
    }
    manager_->WaitRows();
    End(IDOK);
}

// Reached from Cancel, from a confirmed close and from the queued stop after a failure. When the
// user cancelled, g_cancelTransfer is still 1 while the rows are awaited, and it is cleared only
// after End.
void ZtDownloadWnd::StopTransfer() {
    if (status_ != Status::Running) return;
    status_ = Status::Stopping;
    detailsShown_ = false;
    statusText_ = StatusText::Cancel;
    progress_.StopUpdating();
    if (view_) {
        view_->SetCancelEnabled(false);
        view_->SetDetailsButton(twoRows_, false, false);
        view_->RedrawProgress();
    }
    manager_->WaitRows();
    End(IDCANCEL);
    g_cancelTransfer = 0;
}

// Idempotent: a second End keeps the first code and does not close the view twice.
void ZtDownloadWnd::End(int code) {
    if (status_ == Status::Ended) return;
    status_ = Status::Ended;
    endCode_ = code;
    StopTimers();
    if (view_) view_->EndDialog(code);
}

void ZtDownloadWnd::OnBtnCancel() {
    if (status_ != Status::Running) return;
    g_cancelTransfer = 1;
    StopTransfer();
}

void ZtDownloadWnd::OnBtnDetails() {
    if (!twoRows_ || status_ != Status::Running) return;
    detailsShown_ = !detailsShown_;
    if (view_) {
        view_->SetDetailsButton(true, true, detailsShown_);
        if (detailsShown_) view_->UpdateDetails();
    }
}

void ZtDownloadWnd::OnClose() {
    if (status_ == Status::Finished) {
        End(IDOK);
        return;
    }
    if (status_ != Status::Running) return;
    PromptRequest question;
    question.dialogId = kCloseQuestionId;
    question.caption = kDownloadCaption;
    question.text = kCloseQuestion;
    question.buttons = {{IDOK, L"确定", true}, {IDCANCEL, L"取消", false}};
    // The rows may end the window while the question is open: the question goes with it.
    question.autoClose = [this] { return status_ != Status::Running; };
    question.autoCloseResult = IDCANCEL;
    // The status is checked again because the rows may have ended the window while the question
    // was open.
    if (KvrPrompt(question) != IDOK || status_ != Status::Running) return;
    g_cancelTransfer = 1;
    StopTransfer();
}

bool ZtDownloadWnd::SwallowsKey(int qtKey) {
    return qtKey == Qt::Key_Escape || qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter;
}

// One cell per character is followed by as many blank cells, so a 3-character text gives 6 cells
// and scrolls out fully before it comes round again.
void ZtDownloadWnd::ResetTicker() {
    const std::wstring text = kTickerText;
    ticker_.clear();
    for (wchar_t c : text) ticker_.emplace_back(1, c);
    for (size_t i = 0; i < text.size(); ++i) ticker_.emplace_back(L" ");
}

std::wstring ZtDownloadWnd::TickerText() const {
    std::wstring text;
    for (const auto& cell : ticker_) text += cell;
    return text;
}

// Shows the current cells, then rotates left by one cell for the next tick.
void ZtDownloadWnd::OnTickerTimer() {
    if (view_) view_->UpdateTicker(TickerText());
    if (!ticker_.empty()) {
        ticker_.push_back(ticker_.front());
        ticker_.pop_front();
    }
}

void ZtDownloadWnd::OnTickerHover(bool inside) {
    // While the mouse is over the ticker, scrolling stops and the text returns to its start.
    if (inside) {
        if (tickerRunning_) {
            killTimer(tickerTimer_);
            tickerTimer_ = 0;
            tickerRunning_ = false;
            ResetTicker();
        }
        if (!tickerHovered_) {
            tickerHovered_ = true;
            if (view_) view_->UpdateTicker(TickerText());
        }
        return;
    }
    // Scrolling resumes on leave unless the window has ended.
    if (!tickerRunning_ && status_ != Status::Ended) {
        tickerTimer_ = startTimer(kTickerInterval);
        tickerRunning_ = tickerTimer_ != 0;
    }
    if (tickerHovered_) {
        tickerHovered_ = false;
        if (view_) view_->UpdateTicker(TickerText());
    }
}

void ZtDownloadWnd::OnSpeedTimer() {
    // The sample is taken even during a cancel, so the next difference is not inflated; the speed
    // is in whole KB.
    previousByteCount_ = byteCount_;
    byteCount_ = DownloadedBytes();
    if (g_cancelTransfer) return;
    const auto texts = progress_.UpdateSpeed(static_cast<int>((byteCount_ - previousByteCount_) / 1024));
    if (view_) view_->UpdateSpeed(texts);
}

void ZtDownloadWnd::StartTimers() {
    // Qt timers need an application object; without one, no timers start.
    if (QCoreApplication::instance() == nullptr) return;
    tickerTimer_ = startTimer(kTickerInterval);
    tickerRunning_ = tickerTimer_ != 0;
    speedTimer_ = startTimer(kSpeedInterval);
}

void ZtDownloadWnd::StopTimers() {
    if (tickerTimer_) killTimer(tickerTimer_);
    if (speedTimer_) killTimer(speedTimer_);
    tickerTimer_ = speedTimer_ = 0;
    tickerRunning_ = false;
}

void ZtDownloadWnd::timerEvent(QTimerEvent* event) {
    // Killed timers hold 0, so the non-zero check keeps a stray event from matching a stopped
    // timer.
    if (event->timerId() == tickerTimer_ && tickerTimer_ != 0)
        OnTickerTimer();
    else if (event->timerId() == speedTimer_ && speedTimer_ != 0)
        OnSpeedTimer();
}
