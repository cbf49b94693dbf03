/*
 * Tests the local cache readers, each of which looks up a fixed key pattern in one resource of the
 * library and reports Missing, Fresh or OutOfDate. A reader keeps the stored value in its output
 * even when the value is out of date. The fixture writes values straight into a resource and marks
 * them, and a table of cases drives every text reader through all three states. Further tests
 * cover the trace a read leaves, web page keys answered without the cache, content ids made by a
 * supplied maker instead of read, pictures, and sorting characters into missing and out-of-date.
 * They also cover pinyin annotation and which keys may be cached.
 */
#include "service/session/local_cache.h"

#include <functional>

#include <gtest/gtest.h>

#include "service/reslib/res_lib.h"
#include "tests/service/calls/trace_log_fixture.h"
#include "tests/service/reslib/res_test_home.h"

namespace {

// home comes before lib so the private folder and registry key exist before the library opens on
// the lib folder.
class LocalCacheTest : public ::testing::Test {
  protected:
    // Stores a value straight into a resource, bypassing the out-of-date rule.
    void Put(const std::wstring& res, const std::wstring& key, const std::wstring& value) {
        // ASSERT inside a void helper returns only from Put, so a failed store is recorded while
        // the calling test goes on.
        ASSERT_TRUE(lib.FindResource(res)->PutText(key, value));
    }
    // After this the matching reader reports OutOfDate for the key.
    void Mark(const std::wstring& res, const std::wstring& key) { lib.FindResource(res)->MarkOutOfDate(key); }

    ResTestHome home;
    KVRResLib lib{home.LibDir()};
};

using TextReader = std::function<CacheState(ZtResLib&, std::wstring&)>;

// read wraps one reader with its arguments fixed; res and key name the entry that reader must
// consult, and name labels failures.
struct ReaderCase {
    const char* name;
    TextReader read;
    const wchar_t* res;
    std::wstring key;
};

}  // namespace

TEST_F(LocalCacheTest, EachReaderFindsItsKeyAndReportsItsState) {
    // Keys follow "<method>_<argument>"; the page margin joins id and type with no separator, so
    // id7 with jpg gives "GetPageMargin_id7jpg".
    const ReaderCase cases[] = {
        {"web url", [](ZtResLib& l, std::wstring& o) { return Local_GetWebUrl(l, L"helpInfo", o); },
         kResContent, L"GetWebUrl_helpInfo"},
        {"web url char", [](ZtResLib& l, std::wstring& o) { return Local_GetWebUrl(l, L"\u5B57", o); },
         kResContent, L"GetWebUrl_\u5B57"},
        {"options", [](ZtResLib& l, std::wstring& o) { return Local_GetNextOptions(l, L"\u8BFE\u6587", o); },
         kResCatagery, L"GetNextOptions_\u8BFE\u6587"},
        {"resources", [](ZtResLib& l, std::wstring& o) { return Local_GetResources(l, L"r1", o); },
         kResCatagery, L"GetResources_r1"},
        {"content", [](ZtResLib& l, std::wstring& o) { return Local_GetContent(l, L"id7", o, nullptr); },
         kResContent, L"GetContent_id7"},
        {"bound book idioms",
         [](ZtResLib& l, std::wstring& o) {
             // This bound-book id is read from the cache like any other id, unlike the generated
             // ids tested further down.
             return Local_GetContent(l, L"\u6210\u8BED\u586B\u7A7A\u5408\u8BA2\u672C", o, nullptr);
         },
         kResContent, L"GetContent_\u6210\u8BED\u586B\u7A7A\u5408\u8BA2\u672C"},
        {"margin", [](ZtResLib& l, std::wstring& o) { return Local_GetPageMargin(l, L"id7", o, L"jpg"); },
         kResContent, L"GetPageMargin_id7jpg"},
        {"dpi", [](ZtResLib& l, std::wstring& o) { return Local_GetImgDpi(l, L"id7", o); }, kResContent,
         L"GetImgDpi_id7"},
        {"title", [](ZtResLib& l, std::wstring& o) { return Local_GetTitleType(l, L"t", o); }, kResContent,
         L"GetTitleType_t"},
    };
    // A miss turns out from "junk" into empty. A store makes the read Fresh, and marking makes it
    // OutOfDate while the value is still handed back.
    for (const ReaderCase& c : cases) {
        std::wstring out = L"junk";
        EXPECT_EQ(c.read(lib, out), Missing) << c.name;
        EXPECT_EQ(out, L"") << c.name;
        Put(c.res, c.key, L"value");
        EXPECT_EQ(c.read(lib, out), Fresh) << c.name;
        EXPECT_EQ(out, L"value") << c.name;
        Mark(c.res, c.key);
        EXPECT_EQ(c.read(lib, out), OutOfDate) << c.name;
        EXPECT_EQ(out, L"value") << c.name;
    }
}

// Only the page margin read leaves a block: its name and start time, each argument, the result and
// the elapsed time, then two empty lines. The web url read for "about" adds nothing.
TEST_F(LocalCacheTest, ReadsAreTracedWithTheirInputsAndResult) {
    Put(kResContent, L"GetPageMargin_id7jpg", L"10,20,");
    TraceLog log;
    std::wstring out;
    Local_GetPageMargin(lib, L"id7", out, L"jpg");
    Local_GetWebUrl(lib, L"about", out);
    EXPECT_EQ(log.Bytes(), TraceLog::Lines({L"操作:Local_GetPageMargin 开始时间: 09:05:07 ", L"参数 id : id7",
                                            L"参数 type : jpg", L"结果:10,20,", L"耗时:0(毫秒)", L"", L""}));
}

// "about" has no entry, yet it reads as Fresh with the error page under the library's webPage
// folder. "default" is read from the cache.
TEST_F(LocalCacheTest, OtherWebPageKeysGiveTheErrorPageWithoutTheCache) {
    std::wstring out;
    EXPECT_EQ(Local_GetWebUrl(lib, L"about", out), Fresh);
    EXPECT_EQ(out, lib.GetRootDir() + L"webPage/error.htm");
    Put(kResContent, L"GetWebUrl_default", L"page");
    EXPECT_EQ(Local_GetWebUrl(lib, L"default", out), Fresh);
    EXPECT_EQ(out, L"page");
}

// Even with a value cached under its key, the first id goes to the maker. The second id, with
// extra text before it, is made as well, so calls reaches 2.
TEST_F(LocalCacheTest, LocalContentIsGeneratedAndNeverRead) {
    Put(kResContent, L"GetContent_\u7B97\u672F\u7EC3\u4E60\u9898", L"cached");
    int calls = 0;
    const LocalContentMaker maker = [&](const std::wstring& id) {
        ++calls;
        return L"made:" + id;
    };
    std::wstring out;
    EXPECT_EQ(Local_GetContent(lib, L"\u7B97\u672F\u7EC3\u4E60\u9898", out, maker), Fresh);
    EXPECT_EQ(out, L"made:\u7B97\u672F\u7EC3\u4E60\u9898");
    EXPECT_EQ(Local_GetContent(lib, L"x\u6210\u8BED\u586B\u7A7A", out, maker), Fresh);
    EXPECT_EQ(calls, 2);
}

// A miss resets length from 9 to 0 and leaves bytes null.
TEST_F(LocalCacheTest, PicturesByFileName) {
    size_t length = 9;
    std::unique_ptr<unsigned char[]> bytes;
    EXPECT_EQ(Local_GetJpg(lib, L"a.jpg", length, bytes), Missing);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0u);
    // The picture is stored and read back with its file name as the key.
    ASSERT_TRUE(lib.PutData(kResPic, L"a.jpg", reinterpret_cast<const unsigned char*>("ab"), 2));
    EXPECT_EQ(Local_GetJpg(lib, L"a.jpg", length, bytes), Fresh);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes.get(), bytes.get() + length), "ab");
    Mark(kResPic, L"a.jpg");
    EXPECT_EQ(Local_GetJpg(lib, L"a.jpg", length, bytes), OutOfDate);
}

// Coordinate keys are "character#face". A character with an entry under the requested face counts
// as current, and a marked one is out of date even though its text is empty. A character stored
// only under another face counts as missing. The call returns 1 only when nothing is missing or
// out of date, and it replaces the "x" and "y" rather than appending to them.
TEST_F(LocalCacheTest, CharactersSortIntoMissingAndOutOfDate) {
    const std::wstring kai = L"\u6977\u4F53";
    Put(kResMh, L"\u4EBA#" + kai, L"(1,2)\r");
    Put(kResMh, L"\u5927#" + kai, L"");
    Put(kResMh, L"\u5C0F#\u4EFF\u5B8B", L"other face");
    Mark(kResMh, L"\u5927#" + kai);
    std::wstring missing = L"x";
    std::wstring outOfDate = L"y";
    EXPECT_EQ(Local_GetCoordsToQuery(lib, missing, outOfDate, L"\u4EBA\u5927\u5C0F", kResMh, kai), 0);
    EXPECT_EQ(missing, L"\u5C0F");
    EXPECT_EQ(outOfDate, L"\u5927");
    EXPECT_EQ(Local_GetCoordsToQuery(lib, missing, outOfDate, L"\u4EBA", kResMh, kai), 1);
    EXPECT_EQ(missing + outOfDate, L"");
    // The same characters are not in the other coordinate resource.
    EXPECT_EQ(Local_GetCoordsToQuery(lib, missing, outOfDate, L"\u4EBA", kResLk, kai), 0);

    // Local_GetCoords returns the marked character's empty text with 1: a mark does not hide a
    // value here.
    std::wstring coords;
    EXPECT_EQ(Local_GetCoords(lib, L'\u5927', coords, kResMh, kai), 1);
    EXPECT_EQ(coords, L"");
    // The character counts only under the face it was stored with.
    EXPECT_EQ(Local_GetCoords(lib, L'\u5C0F', coords, kResMh, kai), 0);
    EXPECT_EQ(Local_GetCoords(lib, L'\u5C0F', coords, kResMh, L"\u4EFF\u5B8B"), 1);
    EXPECT_EQ(coords, L"other face");

    Put(kResContent, L"GetWebUrl_a", L"u");
    Put(kResContent, L"GetWebUrl_b", L"u");
    Mark(kResContent, L"GetWebUrl_b");
    missing.clear();
    outOfDate.clear();
    // The argument order here is outOfDate before missing, the reverse of Local_GetCoordsToQuery.
    // Each occurrence counts, so "abcb" gives "bb" as out of date, "c" as missing and nothing for
    // the fresh "a".
    EXPECT_EQ(Local_GetMultipleWebUrl(lib, L"abcb", outOfDate, missing), 0);
    EXPECT_EQ(missing, L"c");
    EXPECT_EQ(outOfDate, L"bb");
}

// Each character is followed by its hzpy entry in parentheses, empty when there is none, and the
// "junk" is replaced rather than extended.
TEST_F(LocalCacheTest, PinyinAnnotation) {
    Put(kResHzpy, L"\u4EBA", L"r\u00E9n");
    std::wstring out = L"junk";
    GetPinyinAnnotated(lib, out, L"\u4EBA\u5927");
    EXPECT_EQ(out, L"\u4EBA(r\u00E9n)\u5927()");
}

// The rules depend on the resource: "tmp_a.jpg" is refused as a picture while "localTmpTika_1.wmf"
// is accepted. GetContent_tmp is refused in content, yet GetResources_tmp is accepted in catagery.
// Title keys stay cacheable for ids whose content is refused, and a drill id placed under "合订本/"
// is cacheable.
TEST(CacheableKeys, Rules) {
    struct Case {
        const wchar_t* res;
        std::wstring key;
        bool cacheable;
    };
    const Case cases[] = {
        {kResPic, L"a.jpg", true},
        {kResPic, L"tmp_a.jpg", false},
        {kResPic, L"localTmpTika_1.wmf", true},
        {kResContent, L"GetContent_tmp", false},
        {kResContent, L"GetContent_\u7B97\u672F\u7EC3\u4E60\u9898", false},
        {kResContent, L"GetContent_\u6210\u8BED\u586B\u7A7A", false},
        {kResContent, L"GetContent_\u6210\u8BED\u586B\u7A7A\u5408\u8BA2\u672C", true},
        {kResContent, L"GetTitleType_\u7B97\u672F\u7EC3\u4E60\u9898", true},
        // The card generator's drill ids hold no "算术练习题": every set must be made anew.
        {kResContent, L"GetContent_幼儿算术题/十以内加减法", false},
        {kResContent, L"GetContent_幼儿算术题/九九乘法表练习题", false},
        {kResContent, L"GetContent_合订本/幼儿算术题/x", true},
        {kResContent, L"GetTitleType_幼儿算术题/十以内加减法", true},
        {kResCatagery, L"GetResources_tmp", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsCacheableKey(c.res, c.key), c.cacheable) << c.key.size();

    // Only a drill id at the start counts as local: the same text after "课文/" does not.
    EXPECT_TRUE(IsLocalContent(L"幼儿算术题/十以内加减法"));
    EXPECT_FALSE(IsLocalContent(L"课文/幼儿算术题/x"));
}

// A drill id is generated on every read, whatever the cache holds under its key.
TEST_F(LocalCacheTest, DrillIdsAreGeneratedNotRead) {
    const std::wstring id = L"幼儿算术题/十以内加减法";
    Put(kResContent, ContentKey(id), L"stale set");
    int made = 0;
    std::wstring out;
    // Both reads call the maker, giving "set 1" then "set 2", and each is reported Fresh without
    // the stale set ever being returned.
    EXPECT_EQ(Local_GetContent(lib, id, out,
                               [&](const std::wstring&) { return L"set " + std::to_wstring(++made); }),
              Fresh);
    EXPECT_EQ(out, L"set 1");
    EXPECT_EQ(Local_GetContent(lib, id, out,
                               [&](const std::wstring&) { return L"set " + std::to_wstring(++made); }),
              Fresh);
    EXPECT_EQ(out, L"set 2");
}
