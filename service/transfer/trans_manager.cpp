#include "service/transfer/trans_manager.h"

#include <QCoreApplication>

#include "platform/log/zt_log.h"
#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/soap_pool.h"
#include "service/reslib/res_lib.h"
#include "service/transfer/download_wnd.h"

std::atomic<int> g_bookOpIndex{-1};

CWSTransManager::~CWSTransManager() {
    // Execute_PT joins its rows before it returns; a manager whose rows were started some other way
    // still never leaves them running on freed operations.
    WaitRows();
    DeleteAll();
}

void CWSTransManager::DeleteAll() {
    for (WSTransOperation* op : operations) delete op;
    operations.clear();
    rows.clear();
}

SoapPool& CWSTransManager::Pool() const {
    return pool ? *pool : GlobalSoapPool();
}

ZtResLib& CWSTransManager::Library() const {
    return library ? *library : GlobalResLib();
}

void CWSTransManager::SplitRows() {
    rows.clear();
    if (twoRows && operations.size() >= 2) {
        rows.resize(2);
        for (size_t i = 0; i < operations.size(); ++i) rows[i % 2].push_back(operations[i]);
    } else {
        rows.push_back(operations);
    }
}

void CWSTransManager::SetNotifyWindow() {
    for (WSTransOperation* op : operations) op->notifyWnd = notifyWnd;
}

int CWSTransManager::StartRows(bool sendDone_) {
    SetNotifyWindow();
    threads_.clear();
    sendDone = sendDone_;
    for (size_t row = 0; row < rows.size(); ++row) {
        auto thread = std::make_unique<RowThread>();
        RowThread* self = thread.get();
        self->thread = std::thread([this, row, self] { RowThreadProc(row, self); });
        threads_.push_back(std::move(thread));
    }
    return static_cast<int>(threads_.size());
}

bool CWSTransManager::RunRow(size_t row) {
    for (WSTransOperation* op : rows[row]) {
        if (g_cancelTransfer) break;
        if (op->Execute(notifyWnd) == 0 || g_cancelTransfer) {
            g_cancelTransfer = 1;
            return false;
        }
        std::this_thread::yield();
    }
    if (g_cancelTransfer) return false;
    return true;
}

void CWSTransManager::RowThreadProc(size_t row, RowThread* self) {
    // Rows begin their work a gap apart; each waits on its own thread, so the window's thread that
    // started them never sleeps.
    if (row > 0 && rowStartGap.count() > 0) std::this_thread::sleep_for(rowStartGap * static_cast<int>(row));
    if (RunRow(row) && sendDone) SendNotifyMsg(KVR_DOWNLOAD_DONE, notifyWnd, nullptr);
    self->finished = true;
    NotifyGuiWaiters();
}

void CWSTransManager::WaitRows() {
    const bool gui = IsGuiThread() && QCoreApplication::instance() != nullptr;
    for (auto& row : threads_) {
        if (!row->thread.joinable()) continue;
        if (gui) {
            // Rows end within the service calls' time-outs once cancelled; wait on, serving the
            // GUI thread's requests so that their notifications and prompts never block.
            while (!JoinServingRequests(row->thread, row->finished, std::chrono::seconds(30)))
                g_log.WriteLine(L"CWSTransManager::WaitRows: a row is still running");
        } else {
            row->thread.join();
        }
    }
    threads_.clear();
}

bool CWSTransManager::Execute_PT(const MsgTarget& parent, CWSTransManager* manager, bool bookFlag,
                                 int parentSegId) {
    if (manager == nullptr || manager->operations.empty()) return false;
    manager->SplitRows();

    if (parent.IsGone()) {
        if (bookFlag) g_bookOpIndex = -1;
        std::wstring description;
        BuildGroupProgressText(description, 0, 0, -1, -1, manager->operations,
                               QuoteProgressComment(manager->title));
        int code = IDCANCEL;
        bool served = false;
        const bool ran = RunOnGuiThread([&] {
            // Without the request bridge on an application's thread the rows' notifications could
            // never reach the window.
            if (QCoreApplication::instance() == nullptr || !IsGuiThread()) return;
            served = true;
            ZtDownloadWnd window(manager, manager->twoRows, description);
            manager->downloadWnd = &window;
            auto view = MakeDownloadView(window);
            window.SetView(view.get());
            code = view->RunModal();
            window.SetView(nullptr);
            // A window that ended some other way (its view closed under it) still stops its rows.
            manager->WaitRows();
            manager->downloadWnd = nullptr;
            manager->notifyWnd = MsgTarget();
        });
        if (!ran || !served) {
            g_log.WriteLine(L"CWSTransManager::Execute_PT: no GUI thread for the download window");
            return false;
        }
        if (code == IDCANCEL) return false;
        return !g_cancelTransfer;
    }

    // Attached to an open window, on one of its row threads.
    if (manager->downloadWnd == nullptr) {
        manager->notifyWnd = parent;
        ProgressInfo record;
        SendNotifyMsg(KVR_CPY_WND, parent, &record);
        manager->downloadWnd = record.window;
    }
    if (manager->downloadWnd == nullptr) return false;
    g_log.WriteLine(L"ExecutePT::g_addProgressLock.Lock()");
    {
        std::lock_guard<std::mutex> hold(g_addProgressLock);
        ProgressModel& progress = manager->downloadWnd->Progress();
        std::wstring description;
        BuildGroupProgressText(description, progress.NextGroupId(), 1, 0, parentSegId, manager->operations,
                               L"' '");
        progress.AddGroups(description);
    }
    g_log.WriteLine(L"ExecutePT::g_addProgressLock.Unlock()");
    manager->StartRows(false);
    g_log.WriteLine(L"CWSTransManager::Execute_PT::WaitForMultipleObject");
    manager->WaitRows();
    g_log.WriteLine(L"CWSTransManager::Execute_PT::WaitForMultipleObject OK");
    return !g_cancelTransfer;
}
