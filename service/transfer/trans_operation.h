// Transaction operations: one queued step of a service transaction each (glyph coordinates of up to
// six characters, a content text, page margins, a picture's resolution, an exercise card's file
// names, a binary file). A builder (page loader, sheet preparation, bound book) creates them with
// new, fills the output pointers (storage the builder keeps until the transaction returned) and
// hands them to a CWSTransManager, which owns and runs them on its row threads:
//
//   CWSTransManager manager;                      // trans_manager.h
//   manager.title = L"正在准备资源";
//   auto* step = new WSTO_GetBinFile_MB(L"PrintJpg", L"图片:" + name, &manager);  // block_transfer.h
//   step->fileName = &name; step->data = &bytes; step->size = &size; step->fileType = 1;
//   manager.operations.push_back(step);
//   if (CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0)) { ... read bytes, size ... }
//
// Every step reports through SendNotifyMsg only: KVR_DOWNLOAD_PROGRESS with a ProgressInfo, and
// KVR_OPERATION_FAIL before it returns 0.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/msg_bridge.h"
#include "service/transfer/progress_info.h"

class CWSTransManager;
class ServiceSession;

// Serialises SendNotifyMsg: one notification in flight in the whole program.
extern std::mutex g_notifyLock;
// Held while a new progress group takes the progress model's next id and is added to it.
extern std::mutex g_addProgressLock;

// The log name of a message value ("not defined." for others).
const wchar_t* NotifyMessageName(unsigned message);
// Sends one notification synchronously to the window under g_notifyLock (the record's message field
// is set first). On the window's own thread the handler runs at once without the lock, so the
// window never waits for a sender. True when nothing was sent or the handler returned 0.
bool SendNotifyMsg(unsigned message, const MsgTarget& window, ProgressInfo* record);

struct WSTransOperation {
    WSTransOperation(std::wstring name, std::wstring comment, CWSTransManager* manager);
    virtual ~WSTransOperation();
    WSTransOperation(const WSTransOperation&) = delete;
    WSTransOperation& operator=(const WSTransOperation&) = delete;

    // 1 when the step succeeded, 0 when it failed (after KVR_OPERATION_FAIL). Runs on a row thread.
    virtual int Execute(const MsgTarget& notify);

    int GetTypeCode() const { return GetOperationTypeCode(name); }
    // The text of this operation's own one-segment group; stores the new group id in `id`.
    void BuildProgressText(std::wstring& out);
    // Adds that group to the download window's progress model under g_addProgressLock.
    void InitRelatedPG();

    int segID = 0;
    int pgID = 0;
    int parentPgID = -1;
    int parentSegID = -1;
    int level = 0;
    int id = -1;
    std::wstring name;
    std::wstring comment;
    MsgTarget notifyWnd;
    CWSTransManager* manager = nullptr;

  protected:
    // Steps 1 to 3 of every standard step: own group, a record with ratio 0 sent.
    void BeginProgress(ProgressInfo& info);
    void SendProgress(ProgressInfo& info, const MsgTarget& notify);
    // KVR_OPERATION_FAIL to the window; returns 0.
    int Fail(const MsgTarget& notify);
    // Ratio 1.0 with the preview text (and data), sent; returns 1.
    int Succeed(ProgressInfo& info, const MsgTarget& notify, const std::wstring& previewText,
                const unsigned char* data = nullptr, int dataSize = 0);
    std::unique_ptr<ServiceSession> OpenSession() const;
};

// Loads "mh" and then "lk" coordinates of up to six characters into the cache.
struct WSTO_GetCoordsByWS : WSTransOperation {
    using WSTransOperation::WSTransOperation;
    int Execute(const MsgTarget& notify) override;
    std::wstring chars;
};

struct WSTO_GetPageMargin : WSTransOperation {
    using WSTransOperation::WSTransOperation;
    int Execute(const MsgTarget& notify) override;
    std::wstring resId;
    std::wstring kind;
    std::vector<int>* margins = nullptr;
};

struct WSTO_GetImgDpi : WSTransOperation {
    using WSTransOperation::WSTransOperation;
    int Execute(const MsgTarget& notify) override;
    std::wstring resId;
    int* dpiX = nullptr;
    int* dpiY = nullptr;
};

struct WSTO_GetContent : WSTransOperation {
    using WSTransOperation::WSTransOperation;
    int Execute(const MsgTarget& notify) override;
    std::wstring* resId = nullptr;
    std::wstring* text = nullptr;
    bool split = false;
};

struct WSTO_GetTikaFileName : WSTransOperation {
    using WSTransOperation::WSTransOperation;
    int Execute(const MsgTarget& notify) override;
    // Lines 1 and 2 as they are, lines 3 to 6 trimmed; outputs whose line is missing stay unchanged.
    void SplitResult(const std::wstring& answer);
    std::wstring* resId = nullptr;
    std::wstring* tikaFile = nullptr;
    std::wstring* answerFile = nullptr;
    std::wstring* headPicture = nullptr;
    std::wstring* headRatio = nullptr;
    std::wstring* bottomPicture = nullptr;
    std::wstring* bottomRatio = nullptr;
};

// A binary file (card metafile, picture, exercise-book page): cached copy when fresh, else from the
// service in 32 KB blocks; an out-of-date cached copy is the fallback. Outputs: a new buffer the
// caller owns and its size.
struct WSTO_GetBinFile : WSTransOperation {
    using WSTransOperation::WSTransOperation;
    static constexpr int kBlockSize = 32768;
    std::wstring* fileName = nullptr;
    std::unique_ptr<unsigned char[]>* data = nullptr;
    int* size = nullptr;
    int fileType = 0;  // 0 card metafiles, 1 pictures and stick drawings, 2 exercise-book pages

  protected:
    // What a file step holds once it has begun: its progress record, session and outputs, and the
    // out-of-date cached copy (null when there is none) to fall back on.
    struct Start {
        ProgressInfo info;
        std::unique_ptr<ServiceSession> session;
        std::unique_ptr<unsigned char[]> scratchData;
        int scratchSize = 0;
        std::unique_ptr<unsigned char[]>* outData = nullptr;
        int* outSize = nullptr;
        std::wstring file;
        std::unique_ptr<unsigned char[]> stale;
        size_t staleLength = 0;
    };
    // Begins the progress, clears the outputs and reads the cache. -1 when the step goes on to the
    // service (silently when a stale copy exists); otherwise the step's result: no file named, or a
    // fresh cached copy.
    int Begin(const MsgTarget& notify, Start& start);
};

// Sequential blocks on the row thread.
struct WSTO_GetBinFile_B : WSTO_GetBinFile {
    using WSTO_GetBinFile::WSTO_GetBinFile;
    int Execute(const MsgTarget& notify) override;
};
