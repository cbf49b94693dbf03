/*
 * Tests the parsing and applying of update descriptions: a text "updateDescription=(...)" listing
 * parenthesised items, each with an update type, a resource name, an old key and a new key. Item
 * and Description build that text, and the fixture opens a library on a private home's lib folder,
 * reading texts back with a "<missing>" marker. The tests check that deletes, out-of-date marks
 * and key renames reach the library, and that indexes and out-of-date lists are saved at once.
 * They also check that an unknown resource stops the batch, and that picture keys naming other
 * files leave those files untouched.
 */
#include "service/reslib/res_update.h"

#include <gtest/gtest.h>

#include "service/reslib/res_lib.h"
#include "tests/service/reslib/res_test_home.h"

namespace fs = std::filesystem;

namespace {

// Every item carries all four fields, since newKey defaults to empty: Item(L"del", L"pic",
// L"a.jpg") gives "(updateType=del,resName=pic,oldKey=a.jpg,newKey=)".
std::wstring Item(const std::wstring& type, const std::wstring& res, const std::wstring& oldKey,
                  const std::wstring& newKey = L"") {
    return L"(updateType=" + type + L",resName=" + res + L",oldKey=" + oldKey + L",newKey=" + newKey + L")";
}

// Each item is appended with a trailing comma and the last comma is then dropped, so items A and B
// give "updateDescription=(A,B)".
std::wstring Description(std::initializer_list<std::wstring> items) {
    std::wstring text = L"updateDescription=(";
    for (const std::wstring& item : items) text += item + L",";
    // Without the guard an empty list would lose its "(" to pop_back and give
    // "updateDescription=)".
    if (items.size() != 0) text.pop_back();
    return text + L")";
}

class ResUpdateTest : public ::testing::Test {
  protected:
    // Starts from "<missing>" so that a key GetText cannot find reads back as that marker rather
    // than as an empty text.
    std::wstring Text(const std::wstring& res, const std::wstring& key) {
        std::wstring text = L"<missing>";
        lib.GetText(res, key, text);
        return text;
    }

    // Declared before lib: members are built in declaration order, so the temporary folder,
    // environment and registry key exist before the library opens on the lib folder.
    ResTestHome home;
    KVRResLib lib{home.LibDir()};
};

}  // namespace

TEST(ResUpdateParse, TypesItemsAndLists) {
    EXPECT_EQ(UpdateTypeCode(L"del"), kUpdateDelete);
    EXPECT_EQ(UpdateTypeCode(L"labelOutOfDate"), kUpdateLabelOutOfDate);
    EXPECT_EQ(UpdateTypeCode(L"modify"), kUpdateModify);
    // Type names match exactly: a capitalised "Del" is not recognised.
    EXPECT_EQ(UpdateTypeCode(L"Del"), kUpdateNone);

    // The stale entry shows the list is cleared even when the text holds no description.
    std::vector<std::wstring> items{L"stale"};
    EXPECT_TRUE(ReadUpdateDescriptionList(L"", items));
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(ReadUpdateDescriptionList(L"other=1", items));
    EXPECT_TRUE(items.empty());
    // Unbalanced parentheses make the read fail.
    EXPECT_FALSE(ReadUpdateDescriptionList(L"updateDescription=((a=1)", items));
    EXPECT_TRUE(ReadUpdateDescriptionList(
        Description({Item(L"del", L"pic", L"a.jpg"), L"(updateType=modify)"}), items));
    ASSERT_EQ(items.size(), 2u);
    // Items come back with their parentheses, and an item lacking fields is still listed.
    EXPECT_EQ(items[1], L"(updateType=modify)");

    int type = -1;
    std::wstring res, oldKey, newKey;
    EXPECT_TRUE(
        ParseUpdateItem(L"updateType=modify,resName=lk,oldKey=a,newKey=b", type, res, oldKey, newKey));
    EXPECT_EQ(type, kUpdateModify);
    EXPECT_EQ(res + L"|" + oldKey + L"|" + newKey, L"lk|a|b");
    // Fields absent from the item come back empty and the type as kUpdateNone, overwriting what
    // the previous parse left in them.
    EXPECT_TRUE(ParseUpdateItem(L"resName=mh", type, res, oldKey, newKey));
    EXPECT_EQ(type, kUpdateNone);
    EXPECT_EQ(res + L"|" + oldKey + L"|" + newKey, L"mh||");
}

// The eight items in turn: deleting "a" removes both its text and its mark, and deleting a picture
// that was only marked clears that mark. Marking "b" twice records it once, and a 100-character
// key can be marked on catagery. Renaming "b" onto the existing key "taken" leaves both texts as
// they were, and the mh rename makes "coords" readable under "y". The unknown type "Del" is
// skipped without failing the batch.
TEST_F(ResUpdateTest, AppliesEachKindOfItemAndSavesIndexesAndMarks) {
    lib.PutText(L"content", L"a", L"1");
    lib.PutText(L"content", L"b", L"2");
    lib.PutText(L"content", L"taken", L"3");
    lib.PutText(L"mh", L"x", L"coords");
    lib.FindResource(L"content")->MarkOutOfDate(L"a");
    lib.FindResource(L"pic")->MarkOutOfDate(L"never.jpg");
    const std::wstring longKey(100, L'k');

    EXPECT_TRUE(lib.ApplyUpdateDescription(Description({
        Item(L"del", L"content", L"a"),
        Item(L"del", L"pic", L"never.jpg"),
        Item(L"labelOutOfDate", L"content", L"b"),
        Item(L"labelOutOfDate", L"content", L"b"),
        Item(L"labelOutOfDate", L"catagery", longKey),
        Item(L"modify", L"content", L"b", L"taken"),
        Item(L"modify", L"mh", L"x", L"y"),
        Item(L"Del", L"content", L"taken"),
    })));
    EXPECT_EQ(Text(L"content", L"a"), L"<missing>");
    EXPECT_FALSE(lib.IsOutOfDate(L"content", L"a"));
    EXPECT_FALSE(lib.IsOutOfDate(L"pic", L"never.jpg"));
    EXPECT_EQ(lib.FindResource(L"content")->OutOfDateKeys(), std::vector<std::wstring>{L"b"});
    EXPECT_EQ(Text(L"content", L"b"), L"2");
    EXPECT_EQ(Text(L"content", L"taken"), L"3");
    EXPECT_EQ(Text(L"mh", L"y"), L"coords");

    // Saved at once: indexes and the out-of-date lists, however long.
    EXPECT_EQ(ReadFileBytes(home.LibPath("content.kvr")),
              Le32(2) + IndexEntry(L"b", L"2") + IndexEntry(L"taken", L"3"));
    // The content index checked above holds a count of 2 followed by b and taken, so "a" was gone
    // before saving. The registry keeps each resource's out-of-date keys as comma-terminated text,
    // here "b,".
    EXPECT_EQ(home.Reg(L"kvrUpdate_content"), L"b,");
    EXPECT_EQ(home.Reg(L"kvrUpdate_catagery"), longKey + L",");
    // Once the picture's only mark is removed, its registry value reads "no record" rather than
    // staying unset.
    EXPECT_EQ(home.Reg(L"kvrUpdate_pic"), L"no record");
}

// Items run in order until the unknown "nosuch": the first delete has already taken effect in
// memory, the third never runs, and the call returns false without writing content.kvr.
TEST_F(ResUpdateTest, UnknownResourceStopsWithoutSaving) {
    lib.PutText(L"content", L"a", L"1");
    lib.PutText(L"content", L"c", L"3");
    EXPECT_FALSE(lib.ApplyUpdateDescription(Description({
        Item(L"del", L"content", L"a"),
        Item(L"del", L"nosuch", L"b"),
        Item(L"del", L"content", L"c"),
    })));
    EXPECT_EQ(Text(L"content", L"a"), L"<missing>");
    EXPECT_EQ(Text(L"content", L"c"), L"3");
    EXPECT_FALSE(fs::exists(home.LibPath("content.kvr")));
}

// An empty description, or text with no updateDescription, succeeds and still saves, as
// content.kvr appears after the empty one. The malformed texts all fail, and none of them touches
// the stored text.
TEST_F(ResUpdateTest, EmptyOrUnparsableDescriptions) {
    lib.PutText(L"content", L"a", L"1");
    EXPECT_TRUE(lib.ApplyUpdateDescription(L""));
    EXPECT_TRUE(fs::exists(home.LibPath("content.kvr")));
    EXPECT_TRUE(lib.ApplyUpdateDescription(L"resDiscription=x"));
    for (const wchar_t* bad : {L"updateDescription=((updateType=del", L"updateDescription=(x,(a='open))"}) {
        EXPECT_FALSE(lib.ApplyUpdateDescription(bad));
    }
    // A bare item not wrapped in parentheses fails too.
    EXPECT_FALSE(lib.ApplyUpdateDescription(L"updateDescription=(x)"));
    EXPECT_EQ(Text(L"content", L"a"), L"1");
}

// Pictures are kept as files in the lib folder (a.jpg as a.kvr), so a picture key could name
// another resource's index or a path outside the folder. Each such item is passed over while the
// batch still succeeds, and the copy of catagery.kvr taken before shows its bytes are unchanged.
TEST_F(ResUpdateTest, PictureKeysStayInsideTheLibrary) {
    lib.PutText(L"catagery", L"k", L"v");
    lib.PutData(L"pic", L"a.jpg", reinterpret_cast<const unsigned char*>("x"), 1);
    lib.SaveAll();
    const std::string index = ReadFileBytes(home.LibPath("catagery.kvr"));
    // The file sits beside the lib folder, where "../outside.jpg" would lead if the key were taken
    // as a path.
    WriteFileBytes(home.dir / "outside.kvr", "outside");
    EXPECT_TRUE(lib.ApplyUpdateDescription(Description({
        Item(L"modify", L"pic", L"a.jpg", L"catagery.jpg"),
        Item(L"del", L"pic", L"../outside.jpg"),
        Item(L"del", L"pic", L"mhData.kvr"),
    })));
    EXPECT_EQ(ReadFileBytes(home.LibPath("catagery.kvr")), index);
    EXPECT_EQ(ReadFileBytes(home.dir / "outside.kvr"), "outside");
    EXPECT_TRUE(fs::exists(home.LibPath("mhData.kvr")));
    // The rename was not carried out, so the picture's own file is still there.
    EXPECT_TRUE(fs::exists(home.LibPath("a.kvr")));
}

// "all" as the old key empties a whole resource: both text resources lose their index, lk also
// loses lkData.kvr, and the picture file goes. mhData.kvr, whose resource is not named, stays.
TEST_F(ResUpdateTest, DeleteAllEmptiesEachKind) {
    lib.PutText(L"content", L"a", L"1");
    lib.PutText(L"lk", L"a", L"1");
    lib.PutData(L"pic", L"a.jpg", reinterpret_cast<const unsigned char*>("x"), 1);
    lib.SaveAll();
    EXPECT_TRUE(lib.ApplyUpdateDescription(Description(
        {Item(L"del", L"content", L"all"), Item(L"del", L"lk", L"all"), Item(L"del", L"pic", L"all")})));
    // The message names any file that is still there.
    for (const char* gone : {"content.kvr", "lk.kvr", "lkData.kvr", "a.kvr"}) {
        EXPECT_FALSE(fs::exists(home.LibPath(gone))) << gone;
    }
    EXPECT_TRUE(fs::exists(home.LibPath("mhData.kvr")));
}
