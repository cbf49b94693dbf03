/*
 * Delivers progress, done and failure messages from transfer steps to the download window, and
 * runs the steps that fetch data from the service. Each step's Execute follows one order:
 * BeginProgress adds a one-segment group under the step's pgID and segID, a zero progress is sent,
 * a session is opened and the service is called. Fail or Succeed then ends the step with 0 or 1.
 * The bin-file step splits this at Begin, which settles empty names and fresh cache hits;
 * otherwise it downloads in blocks, with a stale cached copy as the fallback.
 */
#include "service/transfer/trans_operation.h"

#include <cstring>

#include "platform/log/zt_log.h"
#include "platform/text/string_helpers.h"
#include "service/calls/service_proxy.h"
#include "service/remote/remote_content.h"
#include "service/session/service_session.h"
#include "service/transfer/download_wnd.h"
#include "service/transfer/trans_manager.h"

std::mutex g_notifyLock;
std::mutex g_addProgressLock;

// The name is only used in the log lines; a message not in the list logs as "not defined.".
const wchar_t* NotifyMessageName(unsigned message) {
    switch (message) {
        case ZTM_UPDATE_PROGRESS:
            return L"ZTM_UPDATE_PROGRESS";
        case ZTM_UPDATE_RESULT:
            return L"ZTM_UPDATE_RESULT";
        case ZTM_PREPARE_DONE:
            return L"ZTM_PREPARE_DONE";
        case ZTM_PREPARING:
            return L"ZTM_PREPARING";
        case ZTM_PREPARE_FAIL:
            return L"ZTM_PREPARE_FAIL";
        case ZTM_PREPARE_CANCEL:
            return L"ZTM_PREPARE_CANCEL";
        case KVR_DOWNLOAD_PROGRESS:
            return L"KVR_DOWNLOAD_PROGRESS";
        case KVR_DOWNLOAD_DONE:
            return L"KVR_DOWNLOAD_DONE";
        case KVR_DOWNLOAD_CANCEL:
            return L"KVR_DOWNLOAD_CANCEL";
        case KVR_DOWNLOAD_FAIL:
            return L"KVR_DOWNLOAD_FAIL";
        case KVR_CPY_WND:
            return L"KVR_CPY_WND";
        default:
            return L"not defined.";
    }
}

bool SendNotifyMsg(unsigned message, const MsgTarget& window, ProgressInfo* record) {
    g_log.WriteLine(std::wstring(L"Enter SendNotifyMsg ") + NotifyMessageName(message));
    LRESULT result = 0;
    bool sent = false;
    // The record carries its message so the handler can tell one kind from another.
    if (record != nullptr) record->message = message;
    const LPARAM lParam = reinterpret_cast<LPARAM>(record);
    if (IsGuiThread()) {
        // The window's own thread: run the handler now; taking the lock here could wait for a
        // worker that waits for this thread.
        sent = window.Deliver(message, 0, lParam, result);
    } else {
        // Worker threads send one at a time under g_notifyLock.
        std::lock_guard<std::mutex> hold(g_notifyLock);
        result = SendMsg(window, message, 0, lParam, &sent);
    }
    g_log.WriteLine(L"Leave SendNotifyMsg");
    // True when nothing took the message or its handler returned 0.
    return !sent || result == 0;
}

WSTransOperation::WSTransOperation(std::wstring name_, std::wstring comment_, CWSTransManager* manager_)
    : name(std::move(name_)), comment(std::move(comment_)), manager(manager_) {}

WSTransOperation::~WSTransOperation() = default;

int WSTransOperation::Execute(const MsgTarget&) {
    // A step with no work counts as a success. RunRow treats a 0 from Execute as a failure and
    // cancels the transfer.
    return 1;
}

void WSTransOperation::BuildProgressText(std::wstring& out) {
    ZtDownloadWnd* window = manager ? manager->downloadWnd : nullptr;
    // InitRelatedPG holds g_addProgressLock from this read until the group is added, so concurrent
    // steps do not take the same next id. Without a window the id is -1.
    id = window ? window->Progress().NextGroupId() : -1;
    // The group sits one level below its parent; an unknown parent or no window reads -1, which
    // gives level 0. With pgID 2 at level 1 and 5 groups known, the text starts
    // "progress=((level=2,id=5,parentPgID=2".
    const int parentLevel = window ? window->Progress().GetGroupLevel(pgID) : -1;
    // The one segment, id 0 with ratio 1.0, spans the whole bar.
    out = L"progress=((level=" + std::to_wstring(parentLevel + 1) + L",id=" + std::to_wstring(id) +
          L",parentPgID=" + std::to_wstring(pgID) + L",parentSegID=" + std::to_wstring(segID) +
          L",comment='',seg=(id=(0),ratio=(1.0))))";
}

void WSTransOperation::InitRelatedPG() {
    g_log.WriteLine(L"InitRelatedPG::g_addProgressLock.Lock()");
    {
        std::lock_guard<std::mutex> hold(g_addProgressLock);
        std::wstring text;
        BuildProgressText(text);
        // Without a manager or window the text is built but nothing is added.
        if (manager && manager->downloadWnd) manager->downloadWnd->Progress().AddGroups(text);
    }
    g_log.WriteLine(L"InitRelatedPG::g_addProgressLock.Unlock()");
}

void WSTransOperation::BeginProgress(ProgressInfo& info) {
    InitRelatedPG();
    // Progress goes to segment 0 of the group just added, starting at zero bytes with the step's
    // comment as its text.
    info.item.segId = 0;
    info.item.groupId = id;
    info.item.ratio = 0.0;
    info.item.totalBytes = 0;
    info.item.blockBytes = 0;
    info.item.typeCode = GetTypeCode();
    info.item.text = comment;
}

void WSTransOperation::SendProgress(ProgressInfo& info, const MsgTarget& notify) {
    SendNotifyMsg(KVR_DOWNLOAD_PROGRESS, notify, &info);
}

int WSTransOperation::Fail(const MsgTarget& notify) {
    // A failure carries no record; the 0 returned is what RunRow reads as failure.
    SendNotifyMsg(KVR_OPERATION_FAIL, notify, nullptr);
    return 0;
}

int WSTransOperation::Succeed(ProgressInfo& info, const MsgTarget& notify, const std::wstring& previewText,
                              const unsigned char* data, int dataSize) {
    // The last progress fills the whole segment and carries the preview text and the result bytes.
    // The data pointer stays the caller's.
    info.item.ratio = 1.0;
    info.item.previewText = previewText;
    info.item.data = data;
    info.item.dataSize = dataSize;
    SendProgress(info, notify);
    return 1;
}

std::unique_ptr<ServiceSession> WSTransOperation::OpenSession() const {
    // With a manager, the session opens on the manager's pool and library, which are the program's
    // when the manager sets none.
    if (manager) return std::make_unique<ServiceSession>(manager->Pool(), manager->Library());
    return std::make_unique<ServiceSession>();
}

int WSTO_GetCoordsByWS::Execute(const MsgTarget& notify) {
    ProgressInfo info;
    BeginProgress(info);
    SendProgress(info, notify);
    auto session = OpenSession();
    // Both coordinate sets must be fetched; when the first fetch fails, the second is not
    // requested.
    if (session->FetchCoords(chars, kResMh) != 1 || session->FetchCoords(chars, kResLk) != 1)
        return Fail(notify);
    return Succeed(info, notify, chars);
}

int WSTO_GetPageMargin::Execute(const MsgTarget& notify) {
    ProgressInfo info;
    BeginProgress(info);
    SendProgress(info, notify);
    auto session = OpenSession();
    std::vector<int> scratch;
    // A caller that wants no margins gets them written into a scratch vector that is dropped.
    if (session->GetPageMargin(resId, kind, margins ? *margins : scratch) != 1) return Fail(notify);
    return Succeed(info, notify, L"");
}

int WSTO_GetImgDpi::Execute(const MsgTarget& notify) {
    ProgressInfo info;
    BeginProgress(info);
    SendProgress(info, notify);
    auto session = OpenSession();
    int x = 0, y = 0;
    // A null output pointer is filled through a local that is dropped.
    if (session->GetImgDpi(resId, dpiX ? *dpiX : x, dpiY ? *dpiY : y) != 1) return Fail(notify);
    return Succeed(info, notify, L"");
}

int WSTO_GetContent::Execute(const MsgTarget& notify) {
    ProgressInfo info;
    BeginProgress(info);
    SendProgress(info, notify);
    auto session = OpenSession();
    std::wstring content;
    std::vector<std::wstring> scratch;
    // A null resId asks for an empty id, and the list answer is not kept.
    if (session->GetContent(resId ? *resId : std::wstring(), split, content, scratch) != 1)
        return Fail(notify);
    // The content is copied out when asked for and is also sent as the preview text.
    if (text) *text = content;
    return Succeed(info, notify, content);
}

int WSTO_GetTikaFileName::Execute(const MsgTarget& notify) {
    ProgressInfo info;
    BeginProgress(info);
    SendProgress(info, notify);
    auto session = OpenSession();
    std::wstring answer;
    if (session->GetTikaAndAnswerWithHeadBottom(resId ? *resId : std::wstring(), answer) != 1)
        return Fail(notify);
    SplitResult(answer);
    return Succeed(info, notify, L"");
}

void WSTO_GetTikaFileName::SplitResult(const std::wstring& answer) {
    std::vector<std::wstring> lines;
    SplitLines(answer, lines);
    // The answer's lines map in order onto these six outputs.
    std::wstring* const outputs[] = {tikaFile,  answerFile,    headPicture,
                                     headRatio, bottomPicture, bottomRatio};
    // Fewer lines leave the later outputs unchanged, and extra lines are ignored. The two file
    // names are taken as they are; the pictures and ratios are trimmed.
    for (size_t i = 0; i < 6 && i < lines.size(); ++i) {
        if (outputs[i] == nullptr) continue;
        *outputs[i] = i < 2 ? lines[i] : TrimBlanks(lines[i]);
    }
}

int WSTO_GetBinFile::Begin(const MsgTarget& notify, Start& start) {
    BeginProgress(start.info);
    SendProgress(start.info, notify);
    start.session = OpenSession();
    // Without caller outputs the results go to the Start's scratch members. Both outputs are
    // cleared first, so a failure leaves them empty.
    start.outData = data ? data : &start.scratchData;
    start.outSize = size ? size : &start.scratchSize;
    start.outData->reset();
    *start.outSize = 0;
    start.file = fileName ? *fileName : std::wstring();
    // An empty name succeeds with no data and skips the download.
    if (start.file.empty()) return Succeed(start.info, notify, L"");

    ZtResLib& lib = start.session->Library();
    // A cached copy that is not out of date is the answer, with no request. An out-of-date copy is
    // kept as the fallback, and the proxy is set non-interactive for the download.
    if (ReadCachedPic(lib, start.file, start.stale, start.staleLength) == 1) {
        if (!IsCachedPicOutOfDate(lib, start.file)) {
            *start.outData = std::move(start.stale);
            *start.outSize = static_cast<int>(start.staleLength);
            return Succeed(start.info, notify, start.info.item.text, start.outData->get(), *start.outSize);
        }
        if (start.session->Proxy() != nullptr) start.session->Proxy()->interactive = false;
    } else {
        // Without a cached copy there is no fallback.
        start.stale.reset();
    }
    // -1 tells the caller the download must run; any other value is the step's result.
    return -1;
}

int WSTO_GetBinFile_B::Execute(const MsgTarget& notify) {
    Start start;
    if (const int done = Begin(notify, start); done >= 0) return done;
    ProgressInfo& info = start.info;
    auto& session = start.session;
    // These names alias the Start's members; outData and outSize are the caller's outputs or the
    // scratch ones.
    std::unique_ptr<unsigned char[]>& outData = *start.outData;
    int& outSize = *start.outSize;
    const std::wstring& name_ = start.file;
    ZtResLib& lib = session->Library();
    std::unique_ptr<unsigned char[]>& stale = start.stale;
    const size_t staleLength = start.staleLength;

    // The service's first total sizes the buffer; a later answer with another total, or more bytes
    // than the total, spoils the file. The loop ends when the offset reaches the total, so a file
    // of whole blocks takes no request past its end.
    std::unique_ptr<unsigned char[]> file;
    int total = -1;
    int offset = 0;
    bool spoiled = false;
    for (;;) {
        // Without a proxy, or when a request fails, the loop ends with what it has and falls
        // through to the stale copy or Fail. A chunk the failed call handed back is freed.
        if (session->Proxy() == nullptr) break;
        unsigned char* chunk = nullptr;
        int count = 0, chunkTotal = 0;
        if (Remote_GetPartBinFile(session->Proxy(), name_, offset, kBlockSize, chunk, count, chunkTotal,
                                  fileType) != 1) {
            delete[] chunk;
            break;
        }
        std::unique_ptr<unsigned char[]> owned(chunk);
        if (total == -1) {
            // The first total must lie in 1 to kMaxByteAnswer and be allocatable; the buffer is
            // allocated without throwing.
            if (chunkTotal <= 0 || chunkTotal > kMaxByteAnswer) {
                spoiled = true;
                break;
            }
            total = chunkTotal;
            file.reset(new (std::nothrow) unsigned char[static_cast<size_t>(total)]);
            if (!file) {
                spoiled = true;
                break;
            }
        }
        // A count that would run past the total is refused before memcpy writes it, and so is any
        // later answer with a different total.
        if (chunkTotal != total || count <= 0 || count > total - offset) {
            spoiled = true;
            break;
        }
        std::memcpy(file.get() + offset, owned.get(), static_cast<size_t>(count));
        offset += count;
        info.item.totalBytes = total;
        // With 3000 of 12000 bytes read, the ratio is 0.25.
        info.item.ratio = double(offset) / total;
        SendProgress(info, notify);
        // A short block also ends the loop. If it leaves the offset below the total, the file is
        // incomplete and the fallback path runs.
        if (count < kBlockSize || offset >= total) break;
    }

    // Only a complete file replaces the cache entry and becomes the output.
    if (!spoiled && total > 0 && offset == total) {
        StoreCachedPic(lib, name_, file.get(), static_cast<size_t>(total));
        outData = std::move(file);
        outSize = total;
        return Succeed(info, notify, info.item.text, outData.get(), outSize);
    }
    // Failing that, the stale copy is written back to the cache and returned as a success.
    if (stale) {
        StoreCachedPic(lib, name_, stale.get(), staleLength);
        outData = std::move(stale);
        outSize = static_cast<int>(staleLength);
        return Succeed(info, notify, info.item.text, outData.get(), outSize);
    }
    // With neither a file nor a stale copy, the step fails.
    return Fail(notify);
}
