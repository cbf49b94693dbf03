// The cache updaters against the stand-in service: what they hand over, what they store and
// under which key, and what they refuse to store.
#include "service/session/cache_updaters.h"
#include "service/remote/remote_content.h"
#include "tests/service/reslib/res_test_home.h"
#include "tests/service/session/session_fixture.h"

namespace {

using kvr::standin::Script;
using kvr::standin::ScriptKind;
using kvr::standin::ServiceAnswer;

// Gives "<missing>" when the library has no entry, so a stored empty text can be told apart from
// an absent one.
std::wstring Stored(ZtResLib& lib, const wchar_t* resName, const std::wstring& key) {
    std::wstring text;
    return lib.GetText(resName, key, text) ? text : L"<missing>";
}

// With a cell holding no proxy, or no cell at all, each refresher returns 0 and makes no call to
// the service. out goes from "x" to empty and bytes stays null, so a refused refresh leaves no
// stale output behind.
TEST_F(SessionTest, AnEmptyCellCallsNothing) {
    ProxyCell empty;
    std::wstring out = L"x";
    std::vector<std::wstring> list;
    std::unique_ptr<unsigned char[]> bytes;
    size_t length = 0;
    EXPECT_EQ(Refresh_GetWebUrl(&empty, *lib_, L"helpInfo", out), 0);
    // A null cell is refused the same way as an empty one.
    EXPECT_EQ(Refresh_GetMultipleWebUrl(nullptr, *lib_, L"#MUL#天", list), 0);
    EXPECT_EQ(Refresh_GetNextOptions(&empty, *lib_, L"", out), 0);
    EXPECT_EQ(Refresh_GetResources(&empty, *lib_, L"", out), 0);
    EXPECT_EQ(Refresh_GetContent(&empty, *lib_, L"课文/春天", out), 0);
    EXPECT_EQ(Refresh_GetPageMargin(&empty, *lib_, L"T1", L"题卡", out), 0);
    EXPECT_EQ(Refresh_GetJpg(&empty, *lib_, L"home.jpg", bytes, length), 0);
    EXPECT_EQ(Refresh_GetImgDpi(&empty, *lib_, L"x", out), 0);
    EXPECT_EQ(Refresh_GetTitleType(&empty, *lib_, L"x", out), 0);
    EXPECT_EQ(Refresh_GetCoords(&empty, *lib_, L"天", kResLk, L"楷体"), 0);
    EXPECT_EQ(out, L"");
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(Control().TotalCalls(), 0);
}

TEST_F(SessionTest, WebPageAddressesBecomeLocalPagePaths) {
    std::wstring out;
    EXPECT_EQ(Refresh_GetWebUrl(session_->Cell(), *lib_, L"helpInfo", out), 1);
    EXPECT_EQ(out, lib_->GetRootDir() + L"webPage/help.htm");
    EXPECT_EQ(Stored(*lib_, kResContent, L"GetWebUrl_helpInfo"), out);

    Answer("GetWebUrl", "no-slash.htm");
    EXPECT_EQ(Refresh_GetWebUrl(session_->Cell(), *lib_, L"webInfo", out), 1);
    EXPECT_EQ(out, L"no-slash.htm");
    EXPECT_EQ(Stored(*lib_, kResContent, L"GetWebUrl_webInfo"), L"no-slash.htm");

    // Many characters: the list as answered, each character stored as a local path.
    Control().ClearScripts();
    std::vector<std::wstring> list;
    EXPECT_EQ(Refresh_GetMultipleWebUrl(session_->Cell(), *lib_, L"#MUL#甲乙", list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].rfind(L"http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(Stored(*lib_, kResContent, L"GetWebUrl_乙"), lib_->GetRootDir() + L"webPage/zi.htm");
}

// The first two ids and anything under tmp/ are answered but not cached, while the bound-book id
// is cached. Likewise a picture named with "_tmp" is handed over with its four bytes but kept out
// of the pic resource, while a.jpg is stored.
TEST_F(SessionTest, LocalAndTemporaryAnswersAreHandedOverButNotStored) {
    Answer("getContent", "served");
    std::wstring out;
    for (const std::wstring id : {L"算术练习题/一年级", L"成语填空/一年级", L"tmp/x"}) {
        EXPECT_EQ(Refresh_GetContent(session_->Cell(), *lib_, id, out), 1);
        EXPECT_EQ(out, L"served");
        EXPECT_EQ(Stored(*lib_, kResContent, L"GetContent_" + id), L"<missing>");
    }
    EXPECT_EQ(Refresh_GetContent(session_->Cell(), *lib_, L"成语填空/合订本", out), 1);
    EXPECT_EQ(Stored(*lib_, kResContent, L"GetContent_成语填空/合订本"), L"served");

    Script bytes;
    bytes.value = ServiceAnswer::OfBytes("JPEG");
    Control().SetScript("getSysBinFile", bytes);
    std::unique_ptr<unsigned char[]> data;
    size_t length = 0;
    EXPECT_EQ(Refresh_GetJpg(session_->Cell(), *lib_, L"a_tmp.jpg", data, length), 1);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(data[0], 'J');
    EXPECT_EQ(lib_->GetData(kResPic, L"a_tmp.jpg", length), nullptr);
    EXPECT_EQ(Refresh_GetJpg(session_->Cell(), *lib_, L"a.jpg", data, length), 1);
    EXPECT_NE(lib_->GetData(kResPic, L"a.jpg", length), nullptr);
}

// With the service down and the proxy not interactive, the refresh returns 0. Neither the old
// value nor its out-of-date mark is touched, so a later read still finds "旧", flagged as out of
// date.
TEST_F(SessionTest, AFailedCallLeavesTheStaleValueAlone) {
    ASSERT_TRUE(lib_->PutText(kResCatagery, L"GetNextOptions_", L"旧"));
    MarkOutOfDate(kResCatagery, L"GetNextOptions_");
    TakeDown("getNextOptions");
    session_->Proxy()->interactive = false;
    std::wstring out;
    EXPECT_EQ(Refresh_GetNextOptions(session_->Cell(), *lib_, L"", out), 0);
    EXPECT_EQ(Stored(*lib_, kResCatagery, L"GetNextOptions_"), L"旧");
    EXPECT_TRUE(lib_->IsOutOfDate(kResCatagery, L"GetNextOptions_"));
}

// Refresh_StoreCoords reads the answer as a run of characters, a "#", then alternating name and
// text pieces. The last character of each name takes the following text, characters never given a
// text are stored empty, and every entry is filed under "character#face".
TEST(CoordinateAnswers, AreStoredOnePieceAfterTheOther) {
    struct Case {
        const wchar_t* answer;
        std::vector<std::pair<wchar_t, std::wstring>> expected;  // '\0' text: not stored
    };
    // In the sixth case the pieces are 天, A, an empty name and B, so B replaces A under 天.
    const Case cases[] = {
        {L"天地#天#T\r\n#", {{L'天', L"T\r\n"}, {L'地', L""}}},
        {L"天地#天#T#地#D", {{L'天', L"T"}, {L'地', L"D"}}},  // last "#" missing
        {L"天地#", {{L'天', L""}, {L'地', L""}}},
        {L"天地", {{L'天', L""}, {L'地', L""}}},
        {L"天地#天地#X#", {{L'天', L""}, {L'地', L"X"}}},  // several characters name the last
        {L"天#天#A##B#", {{L'天', L"B"}}},                 // an empty name keeps the one before
        {L"天#地#X#", {{L'天', L""}, {L'地', L"X"}}},      // answered but not asked: stored too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvr::WideToUtf8(c.answer));
        // Each case gets a fresh home and library, so entries from one answer cannot satisfy the
        // next.
        ResTestHome home;
        KVRResLib lib(home.dir.wide() + L"lib/");
        Refresh_StoreCoords(lib, c.answer, kResMh, L"仿宋");
        for (const auto& [character, text] : c.expected)
            EXPECT_EQ(Stored(lib, kResMh, std::wstring(1, character) + L"#仿宋"), text);
        // Only the face passed in is used: the same character under 楷体 stays absent.
        EXPECT_EQ(Stored(lib, kResMh, L"天#楷体"), L"<missing>");
    }
}

}  // namespace
