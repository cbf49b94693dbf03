// Binary file steps against the stand-in: sequential blocks on the row thread and two block threads,
// the cache as result and as fallback, broken answers, and Cancel.
#include <gtest/gtest.h>

#include <cmath>

#include "service/remote/remote_content.h"
#include "service/session/local_cache.h"
#include "standin/service/service_message.h"
#include "tests/service/transfer/transfer_fixture.h"

namespace {

using namespace std::chrono_literals;
using kvr::standin::Script;
using kvr::standin::ScriptKind;

// A part answer: the total as four little-endian bytes, then the block.
std::string PartAnswer(uint32_t total, const std::string& block) {
    std::string answer;
    for (int i = 0; i < 4; ++i) answer += static_cast<char>((total >> (8 * i)) & 0xFF);
    return answer + block;
}

}  // namespace

TEST(BlockTable, BlocksLengthsAndScanOrder) {
    const std::string a(32768, 'a'), b(32768, 'b'), c(32768, 'c'), d(32768, 'd');
    const auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    BlockTable table;
    EXPECT_FALSE(table.InitBlocks(L"f", L"t", 0, bytes(a), 1));
    EXPECT_FALSE(table.InitBlocks(L"f", L"t", kMaxByteAnswer + 1, bytes(a), 32768));
    // A short first block is refused, never copied with the full block length.
    EXPECT_FALSE(table.InitBlocks(L"f", L"t", 70000, bytes(a), 100));

    ASSERT_TRUE(table.InitBlocks(L"f", L"t", 32769, bytes(a), 32768));
    EXPECT_EQ(table.BlockCount(), 2);
    EXPECT_EQ(table.ExpectedLength(1), 1);
    EXPECT_FALSE(table.Store(1, bytes(b), 2)) << "a block of the wrong length";

    ASSERT_TRUE(table.InitBlocks(L"f", L"t", 3 * 32768, bytes(a), 32768));
    // Both threads of a three-block file start at block 1.
    EXPECT_EQ(table.NextEmptyBlock(0 * 3 / 2), 1);
    EXPECT_EQ(table.NextEmptyBlock(1 * 3 / 2), 1);
    EXPECT_TRUE(table.Store(1, bytes(b), 32768));
    EXPECT_FALSE(table.Store(1, bytes(c), 32768));
    EXPECT_EQ(table.NextEmptyBlock(1), 2);
    EXPECT_EQ(table.NextEmptyBlock(7), -1);
    EXPECT_EQ(table.TakeFile(), nullptr);
    // Block 0 counts once: two of three blocks are two thirds of the bytes.
    EXPECT_EQ(table.FilledBytes(), 2 * 32768);
    EXPECT_TRUE(table.Store(2, bytes(d), 32768));
    EXPECT_EQ(table.NextEmptyBlock(0), -1);
    const auto whole = table.TakeFile();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole[0], 'a');
    EXPECT_EQ(whole[32768], 'b');
    EXPECT_EQ(whole[3 * 32768 - 1], 'd');
}

// A thread whose block the other thread filled first drops its copy and goes on with the next empty
// block instead of ending, so the file completes even when the other thread stops.
TEST(BlockThread, DroppedBlockIsNotTheEnd) {
    const std::string file(3 * 32768, 'f');
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    BlockTable table;
    ASSERT_TRUE(table.InitBlocks(L"f", L"t", 3 * 32768, bytes, 32768));
    std::vector<int> asked;
    int storedBlocks = 0;
    RunBlockThread(
        table, 1, nullptr, 1,
        [&](ServiceProxy*, const std::wstring&, int offset, int length, unsigned char*& out, int& count,
            int& total, int) {
            asked.push_back(offset / 32768);
            // The other thread stores block 1 while this one fetches it, then stops.
            if (asked.size() == 1) table.Store(1, bytes + offset, length);
            out = new unsigned char[static_cast<size_t>(length)];
            std::memcpy(out, bytes + offset, static_cast<size_t>(length));
            count = length;
            total = 3 * 32768;
            return 1;
        },
        [&](int) { ++storedBlocks; });
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    EXPECT_EQ(storedBlocks, 1);
    EXPECT_EQ(table.NextEmptyBlock(0), -1);
}

class FileStepTest : public TransferTest {};

TEST_F(FileStepTest, PictureArrivesThroughTwoBlockThreadsAndIsCached) {
    Watchdog watchdog(60s, "70000-byte picture");
    const std::string source = ServeFile("big.jpg", 70000);
    std::unique_ptr<unsigned char[]> data;
    int size = 0;
    ASSERT_TRUE(Fetch<WSTO_GetBinFile_MB>(L"big.jpg", data, size));
    EXPECT_EQ(Bytes(data, size), source);
    // Three blocks, plus at most one duplicate per thread.
    EXPECT_GE(Calls("GetPartBinFile"), 3);
    EXPECT_LE(Calls("GetPartBinFile"), 5);
    std::unique_ptr<unsigned char[]> cached;
    size_t length = 0;
    ASSERT_EQ(ReadCachedPic(*lib_, L"big.jpg", cached, length), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cached.get()), length), source);

    // Progress never runs ahead of the bytes: block 0 counts once, 100 % only for the whole file.
    const double allowed[] = {0.0, 32768.0 / 70000, 65536.0 / 70000, (32768.0 + 4464) / 70000, 1.0};
    for (const ProgressItem& item : record_.Shown()) {
        bool known = false;
        for (double a : allowed) known = known || std::fabs(item.ratio - a) < 1e-9;
        EXPECT_TRUE(known) << item.ratio;
    }
    ASSERT_FALSE(record_.Shown().empty());
    EXPECT_EQ(record_.Shown().back().ratio, 1.0);
    EXPECT_EQ(record_.Shown().back().dataSize, 70000);

    // A fresh cached copy is the answer without a call.
    Control().ClearCaptured();
    ASSERT_TRUE(Fetch<WSTO_GetBinFile_MB>(L"big.jpg", data, size));
    EXPECT_EQ(Bytes(data, size), source);
    EXPECT_EQ(Calls("GetPartBinFile"), 0);
}

// A file of whole blocks ends when the offset reaches its size: no request past the end.
TEST_F(FileStepTest, WholeBlockFilesTakeNoRequestPastTheEnd) {
    struct Row {
        const char* name;
        size_t size;
        bool multi;
        int calls;
    };
    const Row rows[] = {
        {"one.wmf", 32768, false, 1}, {"two.wmf", 65536, false, 2}, {"small.wmf", 100, false, 1},
        {"one.jpg", 32768, true, 1},  {"odd.wmf", 32769, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Control().ClearCaptured();
        const std::string source = ServeFile(row.name, row.size);
        const std::wstring name(row.name, row.name + std::strlen(row.name));
        std::unique_ptr<unsigned char[]> data;
        int size = 0;
        const bool ok = row.multi ? Fetch<WSTO_GetBinFile_MB>(name, data, size)
                                  : Fetch<WSTO_GetBinFile_B>(name, data, size);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Bytes(data, size), source);
        EXPECT_EQ(Calls("GetPartBinFile"), row.calls);
        EXPECT_EQ(script_->Count(), 0u) << "a complete download never shows the network prompt";
    }
    EXPECT_NE(log_.Bytes().find(kvr::WideToUtf16LE(L"File has only one block.")), std::string::npos);
}

TEST_F(FileStepTest, ServiceFailingEveryOtherConnectionStillCompletesTheFile) {
    Watchdog watchdog(60s, "flaky service");
    Script flaky = Script::Of(ScriptKind::HttpError);
    flaky.every = 2;
    Control().SetScript("GetPartBinFile", flaky);
    for (const bool multi : {true, false}) {
        SCOPED_TRACE(multi);
        const std::string file = multi ? "flaky_mb.jpg" : "flaky_b.jpg";
        const std::string source = ServeFile(file, 200000);
        const size_t promptsBefore = script_->Count();
        std::unique_ptr<unsigned char[]> data;
        int size = 0;
        const std::wstring name(file.begin(), file.end());
        const bool ok =
            multi ? Fetch<WSTO_GetBinFile_MB>(name, data, size) : Fetch<WSTO_GetBinFile_B>(name, data, size);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Bytes(data, size), source);
        // One thread alone never meets five failures in a row; of two threads sharing the failing
        // connections one may, and gives up while the other completes the file.
        if (!multi) {
            EXPECT_EQ(script_->Count(), promptsBefore);
        }
    }
}

// An out-of-date copy is the fallback: written back after the blocks failed, left alone after the
// first block failed.
TEST_F(FileStepTest, StaleCopyIsTheFallback) {
    const std::string stale(5000, 's');
    for (const int skip : {1, 0}) {
        SCOPED_TRACE(skip);
        const std::wstring name = skip ? L"stale1.jpg" : L"stale0.jpg";
        ServeFile(std::string(name.begin(), name.end()), 100000);
        StoreCachedPic(*lib_, name, reinterpret_cast<const unsigned char*>(stale.data()), stale.size());
        MarkOutOfDate(kResPic, name);
        Script down = Script::Of(ScriptKind::HttpError);
        down.skip = skip;
        Control().SetScript("GetPartBinFile", down);
        std::unique_ptr<unsigned char[]> data;
        int size = 0;
        ASSERT_TRUE(Fetch<WSTO_GetBinFile_MB>(name, data, size));
        EXPECT_EQ(Bytes(data, size), stale);
        EXPECT_EQ(script_->Count(), 0u) << "a stale copy makes the transfer silent";
        EXPECT_EQ(IsCachedPicOutOfDate(*lib_, name), skip == 0)
            << "written back only after the blocks failed";
    }
    // Without a copy the step fails and the transaction with it.
    Control().SetScript("GetPartBinFile", Script::Of(ScriptKind::HttpError));
    script_->Push(IDCANCEL);
    std::unique_ptr<unsigned char[]> data;
    int size = 0;
    ServeFile("none.jpg", 100000);
    EXPECT_FALSE(Fetch<WSTO_GetBinFile_MB>(L"none.jpg", data, size));
    EXPECT_EQ(data, nullptr);
}

// Broken answers of the service: a short first block, a total that changes between blocks.
TEST_F(FileStepTest, BrokenPartAnswersFailTheFile) {
    Watchdog watchdog(60s, "broken answers");
    ServeFile("broken.jpg", 70000);
    struct Row {
        const char* what;
        Script script;
    };
    Script shortFirst;
    shortFirst.kind = ScriptKind::Value;
    shortFirst.value = kvr::standin::ServiceAnswer::OfBytes(PartAnswer(70000, std::string(100, 'x')));
    shortFirst.times = 1;
    Script otherTotal;
    otherTotal.kind = ScriptKind::Value;
    otherTotal.value = kvr::standin::ServiceAnswer::OfBytes(PartAnswer(90000, std::string(32768, 'y')));
    otherTotal.skip = 1;
    for (const Row& row : {Row{"short first block", shortFirst}, Row{"total changes", otherTotal}}) {
        SCOPED_TRACE(row.what);
        Control().SetScript("GetPartBinFile", row.script);
        std::unique_ptr<unsigned char[]> data;
        int size = 0;
        EXPECT_FALSE(Fetch<WSTO_GetBinFile_MB>(L"broken.jpg", data, size));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(g_cancelTransfer, 0);
        Control().ClearScripts();
    }
    // The sequential step refuses a changing total as well.
    Control().SetScript("GetPartBinFile", otherTotal);
    std::unique_ptr<unsigned char[]> data;
    int size = 0;
    EXPECT_FALSE(Fetch<WSTO_GetBinFile_B>(L"broken.jpg", data, size));
}

TEST_F(FileStepTest, CancelEndsEveryThreadAndFailsTheStep) {
    Watchdog watchdog(60s, "cancel");
    ServeFile("slow.jpg", 10 * 32768);
    Script slow = Script::Of(ScriptKind::Delay);
    slow.delay = 300ms;
    slow.skip = 1;
    Control().SetScript("GetPartBinFile", slow);
    std::thread user([&] {
        while (Calls("GetPartBinFile") < 2) std::this_thread::sleep_for(1ms);
        OnWindow([](ZtDownloadWnd& window) { window.OnBtnCancel(); });
    });
    std::unique_ptr<unsigned char[]> data;
    int size = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Fetch<WSTO_GetBinFile_MB>(L"slow.jpg", data, size));
    user.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_LT(Calls("GetPartBinFile"), 10);
    EXPECT_EQ(record_.endCode, IDCANCEL);
    EXPECT_EQ(g_cancelTransfer, 0);
    std::unique_ptr<unsigned char[]> cached;
    size_t length = 0;
    EXPECT_EQ(ReadCachedPic(*lib_, L"slow.jpg", cached, length), 0) << "a cancelled file is not stored";
}

TEST_F(FileStepTest, EmptyFileNameSucceedsWithoutACall) {
    std::unique_ptr<unsigned char[]> data;
    int size = 0;
    ASSERT_TRUE(Fetch<WSTO_GetBinFile_MB>(L"", data, size));
    ASSERT_TRUE(Fetch<WSTO_GetBinFile_B>(L"", data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(Calls("GetPartBinFile"), 0);
}
