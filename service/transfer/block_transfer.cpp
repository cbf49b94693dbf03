/*
 * Downloads a large binary file in fixed-size blocks with two threads and caches the result in the
 * picture resource. Execute fetches the first block itself and answers at once for an empty or
 * one-block file. Otherwise it seeds a BlockTable with that block and starts two threads at
 * different points of the table. Each thread runs RunBlockThread on its own ServiceSession: it
 * takes the next empty block, fetches it, stores it under the table's mutex and sends progress.
 * After both join, TakeFile yields the file only if every block arrived; otherwise a stale cached
 * copy, when there is one, answers instead.
 */
#include "service/transfer/block_transfer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/log/zt_log.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/remote/remote_content.h"
#include "service/session/service_session.h"
#include "service/transfer/trans_manager.h"

bool BlockTable::InitBlocks(const std::wstring& fileName, const std::wstring& text, int totalSize,
                            const unsigned char* firstBlock, int firstLength) {
    std::lock_guard<std::mutex> hold(lock_);
    // State is cleared before validation, so a refused call leaves an empty table rather than an
    // old file.
    file_.reset();
    filled_.clear();
    fileName_ = fileName;
    text_ = text;
    totalSize_ = 0;
    if (totalSize <= 0 || totalSize > kMaxByteAnswer || firstBlock == nullptr) return false;
    // The first block must be full unless the whole file is shorter than one block.
    if (firstLength != std::min(totalSize, kBlockSize)) return false;
    // nothrow lets an allocation failure return false instead of throwing.
    file_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(totalSize)]);
    if (!file_) return false;
    totalSize_ = totalSize;
    // The block count rounds up: a total of 2*kBlockSize + 100 bytes gives three blocks.
    filled_.assign(static_cast<size_t>((totalSize - 1) / kBlockSize + 1), false);
    std::memcpy(file_.get(), firstBlock, static_cast<size_t>(firstLength));
    filled_[0] = true;
    return true;
}

int BlockTable::ExpectedLength(int block) const {
    if (block < 0 || block >= BlockCount()) return 0;
    // All blocks but the last are kBlockSize long; the last holds the remainder, 100 bytes in the
    // example above. An index out of range gives 0.
    return block + 1 < BlockCount() ? kBlockSize : totalSize_ - kBlockSize * (BlockCount() - 1);
}

int BlockTable::NextEmptyLocked(int start) const {
    const int count = BlockCount();
    if (start < 0 || start >= count) return -1;
    // Scans circularly from start: with four blocks and start 2 the order is 2, 3, 0, 1. The
    // result -1 means all blocks are filled or start is out of range.
    for (int i = 0; i < count; ++i) {
        const int block = (start + i) % count;
        if (!filled_[static_cast<size_t>(block)]) return block;
    }
    return -1;
}

int BlockTable::NextEmptyBlock(int start) const {
    // NextEmptyLocked is the form for callers already holding lock_, as TakeFile does; std::mutex
    // is not recursive.
    std::lock_guard<std::mutex> hold(lock_);
    return NextEmptyLocked(start);
}

int BlockTable::CountFilled() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(std::count(filled_.begin(), filled_.end(), true));
}

long long BlockTable::FilledBytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    long long bytes = 0;
    for (int i = 0; i < BlockCount(); ++i)
        if (filled_[static_cast<size_t>(i)]) bytes += ExpectedLength(i);
    return bytes;
}

bool BlockTable::Store(int block, const unsigned char* bytes, int length) {
    std::lock_guard<std::mutex> hold(lock_);
    // A block already filled is refused, which is how a duplicate fetch by the second thread is
    // dropped.
    if (block < 0 || block >= BlockCount() || filled_[static_cast<size_t>(block)] || bytes == nullptr ||
        length != ExpectedLength(block))
        return false;
    std::memcpy(file_.get() + Offset(block), bytes, static_cast<size_t>(length));
    filled_[static_cast<size_t>(block)] = true;
    return true;
}

std::unique_ptr<unsigned char[]> BlockTable::TakeFile() {
    std::lock_guard<std::mutex> hold(lock_);
    // Only a table with every block filled hands over its buffer; filled_ is then empty, so a
    // second call returns null.
    if (filled_.empty() || NextEmptyLocked(0) != -1) return nullptr;
    filled_.clear();
    return std::move(file_);
}

void BlockTable::Discard() {
    std::lock_guard<std::mutex> hold(lock_);
    file_.reset();
    filled_.clear();
}

void RunBlockThread(BlockTable& table, int startBlock, ServiceProxy* proxy, int fileType,
                    const BlockFetch& fetch, const std::function<void(int length)>& stored) {
    for (;;) {
        if (g_cancelTransfer) break;
        // A block the other thread filled meanwhile is skipped: the scan goes on with the next empty
        // one, so both threads keep working until the table is full.
        const int block = table.NextEmptyBlock(startBlock);
        if (block == -1) break;
        const int length = table.ExpectedLength(block);
        unsigned char* bytes = nullptr;
        int count = 0, reportedTotal = 0;
        // The fetch allocates bytes with new[], and this loop owns them from here on.
        if (fetch(proxy, table.FileName(), table.Offset(block), length, bytes, count, reportedTotal,
                  fileType) != 1) {
            // A failed call ends this thread only; the other keeps going, and any block left empty
            // makes TakeFile fail later.
            delete[] bytes;
            break;
        }
        std::unique_ptr<unsigned char[]> owned(bytes);
        // A short block or a changed total stops the thread without storing.
        if (count != length || reportedTotal != table.TotalSize()) break;
        // Store refuses a block the other thread filled first; the loop just scans again.
        if (!table.Store(block, owned.get(), count)) continue;
        if (stored) stored(length);
        if (g_cancelTransfer) break;
        // Yields between blocks to let the other thread run.
        std::this_thread::yield();
    }
}

namespace {

// Everything one download thread needs, including its own copy of the progress record.
struct BlockThreadContext {
    bool promptAllowed = true;
    CWSTransManager* manager = nullptr;
    BlockTable* table = nullptr;
    int threadIndex = 0;
    int startBlock = 0;
    int fileType = 0;
    ProgressInfo progress;
};

void BlockTransferThread(BlockThreadContext& context) {
    g_log.WriteLine(L"BlockTransferThread : In");
    ProgressInfo record = context.progress;
    {
        // Each thread opens its own session, so the two never share a proxy; the session ends at
        // the closing brace, giving its context back before the Out line.
        ServiceSession session(context.manager->Pool(), context.manager->Library());
        if (ServiceProxy* proxy = session.Proxy()) {
            // Prompts are allowed only when Execute had no stale copy to fall back on.
            proxy->interactive = context.promptAllowed;
            BlockTable& table = *context.table;
            const double total = table.TotalSize();
            RunBlockThread(table, context.startBlock, proxy, context.fileType, Remote_GetPartBinFile,
                           [&](int length) {
                               record.item.text = table.Text();
                               // The ratio is capped at 1 because both threads report on the
                               // shared table.
                               record.item.ratio = std::min(1.0, double(table.FilledBytes()) / total);
                               record.item.blockBytes = length;
                               SendNotifyMsg(KVR_DOWNLOAD_PROGRESS, context.manager->notifyWnd, &record);
                           });
        }
    }
    g_log.WriteLine(L"BlockTransferThread : Out");
}

}  // namespace

int WSTO_GetBinFile_MB::Execute(const MsgTarget& notify) {
    Start start;
    // A non-negative code from Begin means the request is already answered.
    if (const int done = Begin(notify, start); done >= 0) return done;
    ProgressInfo& info = start.info;
    auto& session = start.session;
    std::unique_ptr<unsigned char[]>& outData = *start.outData;
    int& outSize = *start.outSize;
    const std::wstring& file = start.file;
    ZtResLib& lib = session->Library();
    std::unique_ptr<unsigned char[]>& stale = start.stale;
    const size_t staleLength = start.staleLength;
    // Answers with the stale copy when there is one, else fails; storeAgain writes that copy back
    // into the picture resource first.
    auto fallBack = [&](bool storeAgain) {
        if (!stale) return Fail(notify);
        if (storeAgain) StoreCachedPic(lib, file, stale.get(), staleLength);
        outData = std::move(stale);
        outSize = static_cast<int>(staleLength);
        return Succeed(info, notify, info.item.text, outData.get(), outSize);
    };

    unsigned char* first = nullptr;
    int firstLength = 0, total = 0;
    if (session->Proxy() == nullptr || Remote_GetPartBinFile(session->Proxy(), file, 0, kBlockSize, first,
                                                             firstLength, total, fileType) != 1) {
        delete[] first;
        return fallBack(false);
    }
    std::unique_ptr<unsigned char[]> firstBlock(first);
    // An empty file arrived whole: no bytes for the caller to decode (it says what it makes of
    // that), and nothing to cache.
    if (total == 0 && firstLength == 0) return Succeed(info, notify, info.item.text);
    // A short first block, or a total the byte answers may not announce, fails like a missing one.
    if (total <= 0 || total > kMaxByteAnswer || firstLength <= 0 ||
        firstLength != std::min(total, kBlockSize))
        return fallBack(false);

    info.item.totalBytes = total;
    info.item.blockBytes = firstLength;
    info.item.ratio = double(firstLength) / total;
    SendProgress(info, notify);

    // The whole file came in the first block, so no table or threads are needed.
    if (firstLength == total) {
        g_log.WriteLine(L"File has only one block.");
        StoreCachedPic(lib, file, firstBlock.get(), static_cast<size_t>(total));
        outData = std::move(firstBlock);
        outSize = total;
        return Succeed(info, notify, info.item.text, outData.get(), outSize);
    }

    BlockTable table;
    if (!table.InitBlocks(file, comment, total, firstBlock.get(), firstLength)) return fallBack(false);
    // InitBlocks copied the first block, so this buffer is freed here.
    firstBlock.reset();
    BlockThreadContext contexts[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        BlockThreadContext& c = contexts[i];
        c.promptAllowed = !stale;
        c.manager = manager;
        c.table = &table;
        c.threadIndex = i;
        // The second thread starts halfway: with five blocks the starts are 0 and 2, and block 0
        // is already filled.
        c.startBlock = i * table.BlockCount() / 2;
        c.fileType = fileType;
        c.progress = info;
        // The second thread waits threadStartGap before working; the first starts at once.
        const auto delay = threadStartGap * i;
        // c refers into contexts, which outlives both threads because they are joined below.
        threads[i] = std::thread([&c, delay] {
            if (delay.count() > 0) std::this_thread::sleep_for(delay);
            BlockTransferThread(c);
        });
    }
    g_log.WriteLine(L"WSTM_GetBinFile_MB::Execute::WaitForMultipleObject");
    // Both threads end at their next check once cancelled, and each call is bounded by the
    // service time-outs.
    for (auto& thread : threads) thread.join();
    g_log.WriteLine(L"WSTM_GetBinFile_MB::Execute::WaitForMultipleObject OK");

    // A cancelled transfer returns 0 and does not use the stale copy.
    if (g_cancelTransfer) return 0;
    std::unique_ptr<unsigned char[]> whole = table.TakeFile();
    // Frees a partial buffer that TakeFile refused.
    table.Discard();
    // Missing blocks fall back to the stale copy and store it back.
    if (!whole) return fallBack(true);
    StoreCachedPic(lib, file, whole.get(), static_cast<size_t>(total));
    outData = std::move(whole);
    outSize = total;
    return Succeed(info, notify, info.item.text, outData.get(), outSize);
}
