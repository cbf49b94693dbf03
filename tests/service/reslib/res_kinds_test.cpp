/*
 * Tests the resource kinds and their helpers. The helpers parse and format out-of-date lists, turn
 * picture keys into file names and scramble picture bytes. ZtTextResource keeps texts in its index
 * map. ZtDiscResouce appends UTF-16LE texts to a data file and indexes each key as "offset#length"
 * in bytes. ZtFileResource stores each key as its own scrambled file. Each resource keeps a list
 * of out-of-date keys that reaches the registry under kvrUpdate_ plus the resource name.
 * ResTestHome gives each test a fresh home.
 */
#include "service/reslib/res_kinds.h"

#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/service/reslib/res_test_home.h"

namespace fs = std::filesystem;

namespace {

// The stored bytes of a key, "<null>" when GetData gives none.
std::string Read(ZtResource& res, const std::wstring& key) {
    size_t length = 0;
    auto data = res.GetData(key, length);
    return data ? std::string(reinterpret_cast<const char*>(data.get()), length) : std::string("<null>");
}

const unsigned char* U(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

// Each list item must end with a comma, so "a,b" yields only a. Empty items are skipped and
// repeated keys are kept once, in order of first appearance. "no record" and the empty string both
// parse to no keys.
TEST(OutOfDateList, ParseAndFormat) {
    const std::pair<std::wstring, std::vector<std::wstring>> parse[] = {
        {L"no record", {}},        {L"", {}},        {L"a,b,", {L"a", L"b"}}, {L"a,b,a,", {L"a", L"b"}},
        {L",a,,b,", {L"a", L"b"}}, {L"a,b", {L"a"}},
    };
    for (const auto& [text, keys] : parse)
        EXPECT_EQ(ParseOutOfDateList(text), keys) << std::wstring(text).size();
    EXPECT_EQ(FormatOutOfDateList({}), L"no record");
    // An empty list formats as "no record". Otherwise each key is followed by a comma.
    EXPECT_EQ(FormatOutOfDateList({L"a", L"b"}), L"a,b,");
}

TEST(PicFileNames, KeyToFileNameAndSafeName) {
    // Only a lowercase ".jpg" that ends the key, with a name before it, becomes ".kvr". The safe
    // name turns ':', '/' and '\\' into '_', so "c:/d\\e.jpg" gives "c__d_e.kvr".
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"head.jpg", L"head.kvr"},
        {L"a.jpg", L"a.kvr"},
        {L".jpg", L".jpg"},
        {L"a.JPG", L"a.JPG"},
        {L"a.jpg.bak", L"a.jpg.bak"},
        {L"x.wmf", L"x.wmf"},
        {L"c:/d\\e.jpg", L"c__d_e.kvr"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(MakeSafeFileName(KeyToFileName(key)), name);
    // The index of the last dot: 3 in "a.b.c", and -1 when there is none.
    EXPECT_EQ(FindLastDot(L"a.b.c"), 3);
    EXPECT_EQ(FindLastDot(L"abc"), -1);
}

TEST(PicFileNames, ScrambleReversesAndIsItsOwnInverse) {
    const unsigned char in[] = {1, 2, 3};
    auto once = ScramblePicBytes(in, 3);
    // The bytes come out in reverse order, each XORed with kPicScrambleByte, so {1,2,3} starts
    // with 3^k and ends with 1^k.
    EXPECT_EQ(once[0], 3 ^ kPicScrambleByte);
    EXPECT_EQ(once[2], 1 ^ kPicScrambleByte);
    auto twice = ScramblePicBytes(once.get(), 3);
    EXPECT_EQ(std::string(twice.get(), twice.get() + 3), std::string(in, in + 3));
    EXPECT_EQ(ScramblePicBytes(in, 1)[0], 1 ^ kPicScrambleByte);
}

TEST(TextResource, PutGetDeleteRename) {
    ResTestHome home;
    ZtTextResource res(L"t");
    std::wstring text = L"untouched";
    // A miss returns false and leaves the output string as it was.
    EXPECT_FALSE(res.GetText(L"k", text));
    EXPECT_EQ(text, L"untouched");
    EXPECT_TRUE(res.PutText(L"k", L"v1"));
    EXPECT_TRUE(res.PutText(L"k", L"v2"));
    EXPECT_TRUE(res.GetText(L"k", text));
    EXPECT_EQ(text, L"v2");
    EXPECT_TRUE(res.PutText(L"other", L"o"));

    // A rename onto an existing key, or from a missing key, fails and leaves the entries
    // untouched.
    EXPECT_FALSE(res.Rename(L"k", L"other"));
    EXPECT_FALSE(res.Rename(L"missing", L"new"));
    EXPECT_TRUE(res.GetText(L"k", text));
    EXPECT_TRUE(res.Rename(L"k", L"moved"));
    EXPECT_FALSE(res.GetText(L"k", text));
    EXPECT_TRUE(res.GetText(L"moved", text));
    EXPECT_EQ(text, L"v2");

    // Deleting an absent key still reports true. The key "all" clears every entry.
    EXPECT_TRUE(res.Delete(L"absent"));
    EXPECT_TRUE(res.Delete(L"moved"));
    EXPECT_FALSE(res.GetText(L"moved", text));
    EXPECT_TRUE(res.Delete(L"all"));
    EXPECT_FALSE(res.GetText(L"other", text));
    std::ostringstream out;
    // An empty resource writes no entries, so SaveIndex reports false.
    EXPECT_FALSE(res.SaveIndex(out));
}

TEST(TextResource, StoreReplacesAnOutOfDateKeyAndClearsItsMark) {
    ResTestHome home;
    ZtTextResource res(L"t");
    res.PutText(L"k", L"stale");
    res.MarkOutOfDate(L"k");
    res.MarkOutOfDate(L"k");
    // Marking the same key twice records it once.
    EXPECT_EQ(res.OutOfDateKeys(), std::vector<std::wstring>{L"k"});
    EXPECT_TRUE(res.StoreText(L"k", L"fresh"));
    EXPECT_FALSE(res.IsOutOfDate(L"k"));
    std::wstring text;
    EXPECT_TRUE(res.GetText(L"k", text));
    EXPECT_EQ(text, L"fresh");
}

// A writer marks and restores the same key 20000 times while the reader keeps reading. Any failed
// read would mean the key was briefly missing while it was replaced.
TEST(TextResource, ReadersNeverSeeAReplacedKeyMissing) {
    ResTestHome home;
    ZtTextResource res(L"t");
    res.PutText(L"k", L"v");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            res.MarkOutOfDate(L"k");
            res.StoreText(L"k", L"v");
        }
        done = true;
    });
    int missing = 0;
    std::wstring text;
    while (!done) {
        if (!res.GetText(L"k", text)) ++missing;
    }
    writer.join();
    EXPECT_EQ(missing, 0);
}

TEST(TextResource, FailedStoreKeepsTheMark) {
    ResTestHome home;
    ZtResource base(L"b");
    base.MarkOutOfDate(L"k");
    // The base ZtResource refuses the store, and the out-of-date mark stays because the key was
    // not replaced.
    EXPECT_FALSE(base.StoreText(L"k", L"x"));
    EXPECT_TRUE(base.IsOutOfDate(L"k"));
}

TEST(TextResource, OutOfDateListGoesThroughTheRegistry) {
    ResTestHome home;
    const std::wstring longKey(200, L'k');
    // The list is written under kvrUpdate_t before the resource is built. It holds a duplicate "a"
    // and a 200-character key, which must come back whole.
    WriteRegString(g_regKeyPath, L"a,b,a," + longKey + L",", L"kvrUpdate_t");
    {
        ZtTextResource res(L"t");
        EXPECT_EQ(res.OutOfDateKeys(), (std::vector<std::wstring>{L"a", L"b", longKey}));
        res.ClearOutOfDate(L"a");
    }
    EXPECT_EQ(home.Reg(L"kvrUpdate_t"), L"b," + longKey + L",");
    {
        ZtTextResource res(L"t");
        res.ClearOutOfDate(L"b");
        res.ClearOutOfDate(longKey);
    }
    // Once the last key is cleared, the registry holds "no record" rather than an empty string.
    EXPECT_EQ(home.Reg(L"kvrUpdate_t"), L"no record");
}

class DiscResourceTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(home.dir / "lib"); }

    // Returns the bytes SaveIndex writes, so tests can compare whole indexes.
    std::string Index(ZtDiscResouce& res) {
        std::ostringstream out;
        res.SaveIndex(out);
        return out.str();
    }

    ResTestHome home;
};

TEST_F(DiscResourceTest, AppendsTextsAndIndexesOffsetAndLength) {
    ZtDiscResouce res(L"mh", home.LibDir());
    // Constructing the resource already creates its data file.
    EXPECT_TRUE(fs::exists(home.LibPath("mhData.kvr")));
    EXPECT_TRUE(res.PutText(L"\u4EBA#\u6977\u4F53", L"(1,2)"));
    EXPECT_TRUE(res.PutText(L"e", L""));
    EXPECT_TRUE(res.PutText(L"\u4EBA#\u6977\u4F53", L"xy"));
    EXPECT_EQ(ReadFileBytes(home.LibPath("mhData.kvr")), Utf16(L"(1,2)xy"));
    // "(1,2)" occupies bytes 0 to 10. The empty text is indexed as 0#0 without appending anything.
    // "xy" is appended at 10 with length 4, and the old text stays in the file.
    EXPECT_EQ(Index(res), Le32(2) + IndexEntry(L"e", L"0#0") + IndexEntry(L"\u4EBA#\u6977\u4F53", L"10#4"));

    std::wstring text = L"x";
    EXPECT_TRUE(res.GetText(L"e", text));
    EXPECT_EQ(text, L"");
    EXPECT_TRUE(res.GetText(L"\u4EBA#\u6977\u4F53", text));
    EXPECT_EQ(text, L"xy");
}

TEST_F(DiscResourceTest, ImplausibleEntriesReadAsNotFound) {
    ZtDiscResouce res(L"mh", home.LibDir());
    res.PutText(L"ok", L"abcd");
    // The data file holds "abcd", which is 8 bytes. 4#6 reaches byte 10, which is past the end.
    // The other entries have no '#', a huge length, a negative offset, or digits that overflow.
    std::istringstream in(Le32(6) + IndexEntry(L"nohash", L"0") + IndexEntry(L"beyond", L"4#6") +
                          IndexEntry(L"big", L"0#2000000000") + IndexEntry(L"negative", L"-2#4") +
                          IndexEntry(L"huge", L"1#99999999999999999999") + IndexEntry(L"words", L"x#y"));
    // The index itself is well formed, so loading it is not damage. Loading adds to the entries
    // already present, which is why "ok" is still found.
    EXPECT_TRUE(res.LoadIndex(in));
    EXPECT_FALSE(res.IsDamaged());
    std::wstring text;
    for (const wchar_t* key : {L"nohash", L"beyond", L"big", L"negative", L"huge", L"absent"}) {
        EXPECT_FALSE(res.GetText(key, text)) << key;
    }
    // Without digits both numbers count as 0: the empty text.
    EXPECT_TRUE(res.GetText(L"words", text));
    EXPECT_TRUE(res.GetText(L"ok", text));
    EXPECT_EQ(text, L"abcd");
}

TEST_F(DiscResourceTest, FailedAppendRecordsNothing) {
    // Two ways the data file stops taking texts: it cannot be opened, or every write fails.
    const std::pair<const char*, std::function<void(const fs::path&)>> breakers[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"disk full", [](const fs::path& p) { fs::create_symlink("/dev/full", p); }},
    };
    for (const auto& [what, breakDataFile] : breakers) {
        ZtDiscResouce res(L"mh", home.LibDir());
        res.Delete(L"all");
        ASSERT_TRUE(res.PutText(L"a", L"first")) << what;
        ASSERT_TRUE(res.PutText(L"b", L"second")) << what;
        // The data file is replaced after two good appends. "first" is 10 bytes at 0 and "second"
        // is 12 bytes at 10.
        fs::remove(res.DataPath());
        breakDataFile(res.DataPath());
        EXPECT_FALSE(res.PutText(L"a", L"new")) << what;
        EXPECT_FALSE(res.PutText(L"c", L"new")) << what;
        // Neither the failed update of "a" nor the new key "c" reaches the index.
        EXPECT_EQ(Index(res), Le32(2) + IndexEntry(L"a", L"0#10") + IndexEntry(L"b", L"10#12")) << what;
        // The broken file is removed so the next breaker starts from a clean data file.
        fs::remove(res.DataPath());
    }
}

TEST_F(DiscResourceTest, DeleteAllRemovesTheDataFileAndRenameMovesTheEntry) {
    ZtDiscResouce res(L"lk", home.LibDir());
    res.PutText(L"a", L"1");
    res.PutText(L"b", L"2");
    EXPECT_FALSE(res.Rename(L"a", L"b"));
    EXPECT_TRUE(res.Rename(L"a", L"c"));
    std::wstring text;
    EXPECT_TRUE(res.GetText(L"c", text));
    EXPECT_EQ(text, L"1");
    EXPECT_TRUE(res.Delete(L"b"));
    // Deleting one entry does not shrink the data file. It still holds two one-character texts of
    // 2 bytes each.
    EXPECT_EQ(ReadFileBytes(res.DataPath()).size(), 4u);
    EXPECT_TRUE(res.Delete(L"all"));
    EXPECT_FALSE(fs::exists(res.DataPath()));
    EXPECT_FALSE(res.GetText(L"c", text));
    // After "all" the data file starts again, so "4" lands at offset 0.
    EXPECT_TRUE(res.PutText(L"d", L"4"));
    EXPECT_EQ(Index(res), Le32(1) + IndexEntry(L"d", L"0#2"));
    // Read from the new data file, not the deleted one that held "1" at the same place.
    EXPECT_TRUE(res.GetText(L"d", text));
    EXPECT_EQ(text, L"4");
}

class FileResourceTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(home.dir / "lib"); }

    ResTestHome home;
    // Picture resource in the lib folder. The names listed are library files that no key may ever
    // map onto.
    ZtFileResource res{L"pic", home.LibDir(), {L"pic.kvr", L"mh.kvr", L"mhData.kvr"}};
};

TEST_F(FileResourceTest, StoresReversedScrambledBytesUnderTheFileName) {
    // The key maps to "c__d_e.kvr", and the file holds "abc" reversed and scrambled.
    EXPECT_TRUE(res.PutData(L"c:/d\\e.jpg", U("abc"), 3));
    const std::string onDisk = ReadFileBytes(home.LibPath("c__d_e.kvr"));
    ASSERT_EQ(onDisk.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(onDisk[0]), 'c' ^ kPicScrambleByte);
    EXPECT_EQ(static_cast<unsigned char>(onDisk[2]), 'a' ^ kPicScrambleByte);
    EXPECT_EQ(Read(res, L"c:/d\\e.jpg"), "abc");
    EXPECT_EQ(Read(res, L"missing.jpg"), "<null>");
}

TEST_F(FileResourceTest, EmptyOrNullDataFails) {
    ASSERT_TRUE(res.PutData(L"a.jpg", U("x"), 1));
    // Null data is refused and the picture already stored stays on disk.
    EXPECT_FALSE(res.PutData(L"a.jpg", nullptr, 1));
    EXPECT_TRUE(fs::exists(home.LibPath("a.kvr")));
    // A zero length is refused too, and in this case the existing file is removed.
    EXPECT_FALSE(res.PutData(L"a.jpg", U("x"), 0));
    EXPECT_FALSE(fs::exists(home.LibPath("a.kvr")));
    WriteFileBytes(home.LibPath("empty.wmf"), "");
    // An empty file on disk reads as no data.
    EXPECT_EQ(Read(res, L"empty.wmf"), "<null>");
}

TEST_F(FileResourceTest, KeysNeverReachLibraryFilesOrLeaveTheFolder) {
    WriteFileBytes(home.LibPath("mh.kvr"), "index");
    WriteFileBytes(home.LibPath("mhData.kvr"), "data");
    WriteFileBytes(home.dir / "outside.kvr", "outside");
    for (const std::wstring& key :
         std::vector<std::wstring>{L"mh.jpg", L"mh.kvr", L"mhData.kvr", L"pic.jpg", L"", L".", L"..",
                                   std::wstring(L"mh.kvr\0x", 8)}) {
        EXPECT_FALSE(res.PutData(key, U("x"), 1)) << key.size();
        EXPECT_FALSE(res.Delete(key));
    }
    EXPECT_FALSE(res.Rename(L"mh.jpg", L"stolen.jpg"));
    // "../outside.jpg" becomes ".._outside.kvr" inside the folder, and the file of that name one
    // level up is untouched.
    EXPECT_TRUE(res.PutData(L"../outside.jpg", U("x"), 1));
    EXPECT_TRUE(fs::exists(home.LibPath(".._outside.kvr")));
    EXPECT_EQ(ReadFileBytes(home.dir / "outside.kvr"), "outside");
    EXPECT_EQ(ReadFileBytes(home.LibPath("mh.kvr")), "index");
    EXPECT_EQ(ReadFileBytes(home.LibPath("mhData.kvr")), "data");
}

TEST_F(FileResourceTest, FailedWriteKeepsTheOldPictureWhole) {
    ASSERT_TRUE(res.PutData(L"head.jpg", U("old picture"), 11));
    const std::string big(64 * 1024, 'n');
    {
        // The new picture cannot be written whole: the file-size limit stops it part way.
        FileSizeLimit full(4096);
        EXPECT_FALSE(res.PutData(L"head.jpg", U(big.c_str()), big.size()));
    }
    EXPECT_EQ(Read(res, L"head.jpg"), "old picture");
    ASSERT_TRUE(res.PutData(L"head.jpg", U(big.c_str()), big.size()));
    EXPECT_EQ(Read(res, L"head.jpg"), big);
    // No temporary file is left beside the pictures.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home.dir / "lib"))
        names.push_back(entry.path().filename().string());
    // Only the picture's own file remains, so the failed write left no temporary file behind.
    EXPECT_EQ(names, std::vector<std::string>{"head.kvr"});
}

TEST_F(FileResourceTest, RenameOntoAnExistingKeyKeepsBoth) {
    res.PutData(L"a.jpg", U("A"), 1);
    res.PutData(L"b.jpg", U("B"), 1);
    // A rename onto an existing key fails, and both pictures keep their bytes.
    EXPECT_FALSE(res.Rename(L"a.jpg", L"b.jpg"));
    EXPECT_EQ(Read(res, L"a.jpg"), "A");
    EXPECT_EQ(Read(res, L"b.jpg"), "B");
    EXPECT_FALSE(res.Rename(L"missing.jpg", L"c.jpg"));
    EXPECT_TRUE(res.Rename(L"a.jpg", L"c.jpg"));
    EXPECT_EQ(Read(res, L"a.jpg"), "<null>");
    EXPECT_EQ(Read(res, L"c.jpg"), "A");
}

TEST_F(FileResourceTest, DeleteAllLeavesLibraryAndForeignFiles) {
    res.PutData(L"a.jpg", U("A"), 1);
    res.PutData(L"card.wmf", U("W"), 1);
    res.PutData(L"b.png", U("P"), 1);
    WriteFileBytes(home.LibPath("mh.kvr"), "index");
    WriteFileBytes(home.LibPath("mhData.kvr"), "data");
    WriteFileBytes(home.LibPath("run.log"), "log");
    fs::create_directories(home.LibPath("webPage"));
    // Deleting a missing key reports true, as the text resources do.
    EXPECT_TRUE(res.Delete(L"missing.jpg"));
    EXPECT_TRUE(res.Delete(L"all"));
    EXPECT_FALSE(fs::exists(home.LibPath("a.kvr")));
    EXPECT_FALSE(fs::exists(home.LibPath("card.wmf")));
    // The .kvr picture and the .wmf file are removed. The .png file, the library files, the log
    // and the subfolder are kept.
    for (const char* kept : {"b.png", "mh.kvr", "mhData.kvr", "run.log", "webPage"}) {
        EXPECT_TRUE(fs::exists(home.LibPath(kept))) << kept;
    }
}
