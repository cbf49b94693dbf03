/*
 * Tests KVRResLib, which registers seven named resources and passes each call to the resource
 * named in it. Unknown names fail without a resource. SaveAll writes each index to its .kvr file
 * through a temporary file and removes the file of an emptied resource. A damaged index is set
 * aside as .damaged before its first rewrite. After Close nothing more is written to the folder,
 * the index files or the registry's out-of-date lists.
 */
#include "service/reslib/res_lib.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/reslib/res_kinds.h"
#include "tests/service/reslib/res_test_home.h"

namespace fs = std::filesystem;

namespace {

// The seven resource names the library registers, spelled as the library spells them.
const std::wstring kAllNames[] = {L"catagery", L"content", L"hzbh", L"hzpy", L"lk", L"mh", L"pic"};

// The temporary files of saves that were left behind.
std::vector<std::string> HiddenFiles(const ResTestHome& home) {
    std::vector<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(home.dir / "lib")) {
        const std::string name = entry.path().filename().string();
        // A leading dot marks the hidden temporary file a save writes through.
        if (name.front() == '.') hidden.push_back(name);
    }
    return hidden;
}

}  // namespace

TEST(ResLib, DefaultLibraryLivesInTheProgramFolder) {
    ResTestHome home;
    KVRResLib lib;
    // Without a folder argument, the library's root is KVRResLib/ in the program folder, and the
    // folder is created.
    EXPECT_EQ(lib.GetRootDir(), home.dir.wide() + L"KVRResLib/");
    EXPECT_TRUE(fs::is_directory(home.dir / "KVRResLib"));
}

TEST(ResLib, RegistersTheSevenResourcesWithTheirKinds) {
    ResTestHome home;
    KVRResLib lib(home.LibDir());
    for (const std::wstring& name : kAllNames) ASSERT_NE(lib.FindResource(name), nullptr);
    EXPECT_NE(dynamic_cast<ZtFileResource*>(lib.FindResource(L"pic")), nullptr);
    EXPECT_NE(dynamic_cast<ZtDiscResouce*>(lib.FindResource(L"mh")), nullptr);
    EXPECT_NE(dynamic_cast<ZtDiscResouce*>(lib.FindResource(L"lk")), nullptr);
    EXPECT_NE(dynamic_cast<ZtTextResource*>(lib.FindResource(L"content")), nullptr);

    std::wstring text;
    // length starts at 7 so the check below proves that a failed GetData sets it to 0.
    size_t length = 7;
    EXPECT_FALSE(lib.PutText(L"nope", L"k", L"v"));
    EXPECT_FALSE(lib.GetText(L"nope", L"k", text));
    EXPECT_FALSE(lib.PutData(L"nope", L"k", reinterpret_cast<const unsigned char*>("x"), 1));
    EXPECT_EQ(lib.GetData(L"nope", L"k", length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(lib.IsOutOfDate(L"nope", L"k"));
    // Text resources take no bytes; the picture resource takes no texts.
    EXPECT_FALSE(lib.PutData(L"content", L"k", reinterpret_cast<const unsigned char*>("x"), 1));
    EXPECT_FALSE(lib.PutText(L"pic", L"k", L"v"));
}

TEST(ResLib, SecondCreationMakesNoSecondObject) {
    struct TwiceLib : KVRResLib {
        using KVRResLib::KVRResLib;
        void RegisterAndCreateAgain() {
            RegisterResources();
            CreateResources();
        }
    };
    ResTestHome home;
    TwiceLib lib(home.LibDir());
    lib.PutText(L"content", L"k", L"v");
    ZtResource* before = lib.FindResource(L"content");
    lib.RegisterAndCreateAgain();
    // The second pass keeps the first resource object and its content.
    EXPECT_EQ(lib.FindResource(L"content"), before);
    std::wstring text;
    EXPECT_TRUE(lib.GetText(L"content", L"k", text));
}

TEST(ResLib, SavesIndexesAndLoadsThemBack) {
    ResTestHome home;
    {
        KVRResLib lib(home.LibDir());
        EXPECT_TRUE(lib.PutText(L"catagery", L"GetResources_1", L"tree"));
        EXPECT_TRUE(lib.PutText(L"mh", L"\u4EBA#\u6977\u4F53", L"(1,2)"));
        EXPECT_TRUE(lib.PutData(L"pic", L"head.jpg", reinterpret_cast<const unsigned char*>("jpg"), 3));
        lib.SaveAll();
        EXPECT_EQ(ReadFileBytes(home.LibPath("catagery.kvr")),
                  Le32(1) + IndexEntry(L"GetResources_1", L"tree"));
        EXPECT_EQ(ReadFileBytes(home.LibPath("mh.kvr")),
                  Le32(1) + IndexEntry(L"\u4EBA#\u6977\u4F53", L"0#10"));
        for (const char* absent :
             {"pic.kvr", "content.kvr", "lk.kvr", "hzbh.kvr", "hzpy.kvr", "catagery.kvr.tmp"}) {
            EXPECT_FALSE(fs::exists(home.LibPath(absent))) << absent;
        }
    }
    KVRResLib lib(home.LibDir());
    std::wstring text;
    EXPECT_TRUE(lib.GetText(L"catagery", L"GetResources_1", text));
    EXPECT_EQ(text, L"tree");
    EXPECT_TRUE(lib.GetText(L"mh", L"\u4EBA#\u6977\u4F53", text));
    EXPECT_EQ(text, L"(1,2)");
    size_t length = 0;
    auto data = lib.GetData(L"pic", L"head.jpg", length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), length), "jpg");
}

TEST(ResLib, EmptiedResourceLosesItsIndexFile) {
    ResTestHome home;
    KVRResLib lib(home.LibDir());
    lib.PutText(L"content", L"k", L"v");
    lib.SaveAll();
    ASSERT_TRUE(fs::exists(home.LibPath("content.kvr")));
    // After "all" the resource has no entries, so the next save removes its index file.
    lib.FindResource(L"content")->Delete(L"all");
    lib.SaveAll();
    EXPECT_FALSE(fs::exists(home.LibPath("content.kvr")));
}

TEST(ResLib, IndexThatCannotBeWrittenKeepsItsOldFile) {
    ResTestHome home;
    KVRResLib lib(home.LibDir());
    lib.PutText(L"content", L"k", L"v");
    lib.SaveAll();
    const std::string before = ReadFileBytes(home.LibPath("content.kvr"));
    lib.PutText(L"content", L"k2", L"v2");
    {
        // The disk takes no more bytes than the old index holds.
        FileSizeLimit full(before.size());
        lib.SaveAll();
    }
    EXPECT_EQ(ReadFileBytes(home.LibPath("content.kvr")), before);
    EXPECT_EQ(HiddenFiles(home), std::vector<std::string>{});
}

// Each save writes through a temporary file of its own: another process saving the same index at
// the same moment never writes into the same file.
TEST(ResLib, SavesLeaveTheTemporaryFilesOfOthersAlone) {
    ResTestHome home;
    KVRResLib lib(home.LibDir());
    lib.PutText(L"content", L"k", L"v");
    // A file under the fixed name content.kvr.tmp belongs to another writer. The save neither
    // writes into it nor removes it.
    WriteFileBytes(home.LibPath("content.kvr.tmp"), "another writer's index");
    lib.SaveAll();
    EXPECT_EQ(ReadFileBytes(home.LibPath("content.kvr.tmp")), "another writer's index");
    EXPECT_EQ(ReadFileBytes(home.LibPath("content.kvr")), Le32(1) + IndexEntry(L"k", L"v"));
    EXPECT_EQ(HiddenFiles(home), std::vector<std::string>{});
}

// Once the program has let go of its folder, what the process still does writes nothing there: not
// a late call's store, nor the save at its end, nor the out-of-date lists in the settings.
TEST(ResLib, AClosedLibraryWritesNothingMore) {
    ResTestHome home;
    const auto* picture = reinterpret_cast<const unsigned char*>("jpg");
    std::map<std::string, std::string> closed;
    {
        KVRResLib lib(home.LibDir());
        lib.PutText(L"content", L"GetContent_1", L"咏鹅");
        lib.PutText(L"mh", L"k1", L"(1,2)");
        lib.PutData(L"pic", L"a.jpg", picture, 3);
        lib.FindResource(L"catagery")->MarkOutOfDate(L"GetResources_1");
        lib.Close();
        // A snapshot of every file under the home right after Close. Every later step is compared
        // with it.
        closed = FileStates(home.dir.path());

        EXPECT_FALSE(lib.PutText(L"content", L"GetContent_2", L"画"));
        EXPECT_FALSE(lib.PutText(L"mh", L"k2", L"(3,4)"));
        EXPECT_FALSE(lib.PutData(L"pic", L"b.jpg", picture, 3));
        EXPECT_FALSE(lib.FindResource(L"content")->Rename(L"GetContent_1", L"GetContent_3"));
        for (const std::wstring& name : kAllNames) {
            ZtResource* res = lib.FindResource(name);
            // Delete "all" reports failure after Close, and the marks made here must not reach the
            // registry.
            EXPECT_FALSE(res->Delete(L"all"));
            res->MarkOutOfDate(L"k1");
        }
        lib.SaveAll();
        EXPECT_EQ(ChangedFiles(closed, FileStates(home.dir.path())), std::vector<std::string>{});
    }
    EXPECT_EQ(ChangedFiles(closed, FileStates(home.dir.path())), std::vector<std::string>{});

    // What the close saved is what the next start reads.
    KVRResLib next(home.LibDir());
    std::wstring text;
    EXPECT_TRUE(next.GetText(L"content", L"GetContent_1", text));
    EXPECT_TRUE(next.GetText(L"mh", L"k1", text));
    // The mark made before Close survives. The k1 marks made after Close are missing, so content
    // still reads "no record".
    EXPECT_EQ(home.Reg(L"kvrUpdate_catagery"), L"GetResources_1,");
    EXPECT_EQ(home.Reg(L"kvrUpdate_content"), L"no record");
}

TEST(ResLib, DamagedIndexKeepsTheEntriesBeforeTheDamage) {
    ResTestHome home;
    fs::create_directories(home.dir / "lib");
    // The count says 3, but the second key length is negative, so reading stops after entry "a".
    WriteFileBytes(home.LibPath("content.kvr"), Le32(3) + IndexEntry(L"a", L"1") + Le32(-4) + "tail");
    KVRResLib lib(home.LibDir());
    EXPECT_TRUE(lib.FindResource(L"content")->IsDamaged());
    EXPECT_FALSE(lib.FindResource(L"catagery")->IsDamaged());
    std::wstring text;
    EXPECT_TRUE(lib.GetText(L"content", L"a", text));
    EXPECT_EQ(text, L"1");
}

TEST(ResLib, DamagedIndexIsKeptBesideTheOneWrittenAfterIt) {
    ResTestHome home;
    fs::create_directories(home.dir / "lib");
    const std::string damaged = Le32(3) + IndexEntry(L"a", L"1") + Le32(-4) + "tail";
    WriteFileBytes(home.LibPath("content.kvr"), damaged);
    KVRResLib lib(home.LibDir());
    lib.PutText(L"content", L"b", L"2");
    lib.SaveAll();
    // The first save after damage copies the original bytes to content.kvr.damaged and writes a
    // new index holding the kept "a" plus "b".
    EXPECT_EQ(ReadFileBytes(home.LibPath("content.kvr.damaged")), damaged);
    const std::string rewritten = Le32(2) + IndexEntry(L"a", L"1") + IndexEntry(L"b", L"2");
    EXPECT_EQ(ReadFileBytes(home.LibPath("content.kvr")), rewritten);
    // Set aside once: later saves keep the damaged copy and write the index in place.
    lib.PutText(L"content", L"c", L"3");
    lib.SaveAll();
    EXPECT_EQ(ReadFileBytes(home.LibPath("content.kvr.damaged")), damaged);
    EXPECT_EQ(ReadFileBytes(home.LibPath("content.kvr")),
              Le32(3) + IndexEntry(L"a", L"1") + IndexEntry(L"b", L"2") + IndexEntry(L"c", L"3"));
    // A picture key never reaches the kept copy.
    EXPECT_FALSE(lib.PutData(L"pic", L"content.kvr.damaged", reinterpret_cast<const unsigned char*>("x"), 1));
    EXPECT_FALSE(fs::exists(home.LibPath("catagery.kvr.damaged")));
}

TEST(ResLib, OutOfDateMarksFollowStoresAndReachTheRegistry) {
    ResTestHome home;
    // The lists are written to the registry before the library is built, and it reads them when
    // created.
    WriteRegString(g_regKeyPath, L"GetContent_1,GetContent_2,", L"kvrUpdate_content");
    WriteRegString(g_regKeyPath, L"gone.jpg,", L"kvrUpdate_pic");
    {
        KVRResLib lib(home.LibDir());
        // A store made through the resource itself leaves the mark in place. The library's
        // PutText, below, is what clears it.
        lib.FindResource(L"content")->PutText(L"GetContent_1", L"old");
        EXPECT_TRUE(lib.IsOutOfDate(L"content", L"GetContent_1"));
        EXPECT_FALSE(lib.IsOutOfDate(L"catagery", L"GetContent_1"));
        EXPECT_TRUE(lib.PutText(L"content", L"GetContent_1", L"new"));
        EXPECT_FALSE(lib.IsOutOfDate(L"content", L"GetContent_1"));
        std::wstring text;
        EXPECT_TRUE(lib.GetText(L"content", L"GetContent_1", text));
        EXPECT_EQ(text, L"new");
        // A picture store that fails keeps its mark.
        EXPECT_FALSE(lib.PutData(L"pic", L"gone.jpg", reinterpret_cast<const unsigned char*>("x"), 0));
        EXPECT_TRUE(lib.IsOutOfDate(L"pic", L"gone.jpg"));
    }
    // When the library is destroyed, the lists reach the registry: GetContent_1 is gone, the
    // failed picture key remains, and an unmarked resource shows "no record".
    EXPECT_EQ(home.Reg(L"kvrUpdate_content"), L"GetContent_2,");
    EXPECT_EQ(home.Reg(L"kvrUpdate_pic"), L"gone.jpg,");
    EXPECT_EQ(home.Reg(L"kvrUpdate_mh"), L"no record");
}
