// A large file (picture, stick drawing, exercise-book page) fetched in 32 KB blocks by two block
// threads at once. The first block comes alone and tells the size; then both threads take the
// blocks still empty from a shared table until every block is in. Use WSTO_GetBinFile_MB like
// WSTO_GetBinFile_B (trans_operation.h).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/transfer/trans_operation.h"

class ServiceProxy;

// The blocks of one transfer; its own lock guards the look-up of empty blocks and the store.
class BlockTable {
  public:
    static constexpr int kBlockSize = WSTO_GetBinFile::kBlockSize;

    // Offsets 0, 32768, ... below the total, over one buffer of the file's size that block 0 fills
    // with the first block's bytes, which must be exactly its expected length. False (and an empty
    // table) for a total outside 1 .. the byte answers' cap, a first block of another length, or no
    // memory for the file.
    bool InitBlocks(const std::wstring& fileName, const std::wstring& text, int totalSize,
                    const unsigned char* firstBlock, int firstLength);

    const std::wstring& FileName() const { return fileName_; }
    const std::wstring& Text() const { return text_; }
    int TotalSize() const { return totalSize_; }
    int BlockCount() const { return static_cast<int>(filled_.size()); }
    int Offset(int block) const { return block * kBlockSize; }
    int ExpectedLength(int block) const;

    // The first block without data from `start`, wrapping round; -1 when all are filled or `start`
    // is outside the list.
    int NextEmptyBlock(int start) const;
    int CountFilled() const;
    // Bytes of the filled blocks, each counted once.
    long long FilledBytes() const;
    // Copies the block in when it is still empty and the length is the block's; false otherwise.
    bool Store(int block, const unsigned char* bytes, int length);
    // The whole file when every block is filled (the table is empty afterwards); null otherwise.
    std::unique_ptr<unsigned char[]> TakeFile();
    void Discard();

  private:
    int NextEmptyLocked(int start) const;

    std::wstring fileName_;
    std::wstring text_;
    mutable std::mutex lock_;
    std::unique_ptr<unsigned char[]> file_;
    std::vector<bool> filled_;
    int totalSize_ = 0;
};

// Fetches one block with Remote_GetPartBinFile's contract (tests put their own in its place).
using BlockFetch = std::function<int(ServiceProxy* proxy, const std::wstring& fileName, int offset,
                                     int length, unsigned char*& bytes, int& count, int& total, int kind)>;
// The work of one block thread: takes the empty blocks from `start` on, wrapping round, until the
// table is full, a fetch fails or returns a block of another length or total, or the transfer is
// cancelled. `stored` runs after each block it stored.
void RunBlockThread(BlockTable& table, int startBlock, ServiceProxy* proxy, int fileType,
                    const BlockFetch& fetch, const std::function<void(int length)>& stored);

struct WSTO_GetBinFile_MB : WSTO_GetBinFile {
    using WSTO_GetBinFile::WSTO_GetBinFile;
    int Execute(const MsgTarget& notify) override;
    // How much later the second block thread begins; tests set 0.
    std::chrono::milliseconds threadStartGap{10};
};
