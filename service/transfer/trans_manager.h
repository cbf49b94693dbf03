// Runs a list of transaction operations on one or two row threads with their progress in the
// download window. Build a manager on your stack, push operations (it owns them), set `title` and
// `twoRows`, and call Execute_PT once:
//   - modal (parent null): opens the download window on the GUI thread (from a worker thread it asks
//     the GUI thread and waits) and returns when every row is done, failed or was cancelled;
//   - attached (parent = the notify window of an open download window, from one of its row threads):
//     adds a group under segment `parentSegId` of that window and waits for its own rows.
// True when every operation succeeded and nothing was cancelled. Every row thread has been joined
// when Execute_PT returns.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/msg_bridge.h"
#include "service/transfer/trans_operation.h"

class SoapPool;
class ZtDownloadWnd;
class ZtResLib;

// Set by a failing bound-book step; -1 when a book transaction starts.
extern std::atomic<int> g_bookOpIndex;

class CWSTransManager {
  public:
    CWSTransManager() = default;
    virtual ~CWSTransManager();
    CWSTransManager(const CWSTransManager&) = delete;
    CWSTransManager& operator=(const CWSTransManager&) = delete;

    static bool Execute_PT(const MsgTarget& parent, CWSTransManager* manager, bool bookFlag, int parentSegId);

    void SplitRows();
    // Starts one thread per row; the number started.
    int StartRows(bool sendDone);
    bool RunRow(size_t row);
    // Waits for every row thread, serving the GUI thread's requests when called there, then joins.
    void WaitRows();
    void SetNotifyWindow();
    void DeleteAll();

    // The pool and library the steps open their sessions on (the program's when null).
    SoapPool& Pool() const;
    ZtResLib& Library() const;

    bool sendDone = true;
    ZtDownloadWnd* downloadWnd = nullptr;
    std::wstring title;
    MsgTarget notifyWnd;
    std::vector<WSTransOperation*> operations;
    bool twoRows = false;
    std::vector<std::vector<WSTransOperation*>> rows;

    SoapPool* pool = nullptr;
    ZtResLib* library = nullptr;
    // How far apart the rows begin their first step; tests set 0.
    std::chrono::milliseconds rowStartGap{250};

  private:
    struct RowThread {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void RowThreadProc(size_t row, RowThread* self);
    std::vector<std::unique_ptr<RowThread>> threads_;
};
