// The session's local-first getters against the stand-in service: each getter with its answer
// missing, fresh, out of date with the service up and down, and missing with the service down.
#include <functional>
#include <thread>

#include <QImage>

#include "platform/settings/registry.h"
#include "service/remote/remote_content.h"
#include "service/session/local_card_maker.h"
#include "tests/service/session/session_fixture.h"

namespace {

std::wstring Join(const std::vector<int>& values) {
    std::wstring text;
    // Puts commas only between values. For example, {1,2} gives "1,2" and an empty list gives "".
    for (int v : values) text += (text.empty() ? L"" : L",") + std::to_wstring(v);
    return text;
}

std::wstring BytesText(const unsigned char* bytes, size_t length) {
    // Widens each byte to one character. A null pointer gives "<null>" so that it differs from an
    // empty byte run.
    return bytes == nullptr ? L"<null>" : std::wstring(bytes, bytes + length);
}

// One getter under the local-first rule. operation is the request name counted by Calls, and
// resName and key locate the copy stored in the library.
struct GetterCase {
    const char* name;
    const char* operation;
    const wchar_t* resName;
    std::wstring key;
    // The getter's result and its output as one text.
    std::function<int(ServiceSession&, std::wstring&)> get;
    std::wstring freshOutput;  // what the stand-in's answer gives (a "*" is the library folder)
    std::wstring staleStored;  // a stale copy in the library
    std::wstring staleOutput;  // what the getter makes of it
};

// staleOutput can differ from staleStored because each getter parses the stored text. "1,2," gives
// the margins "1,2", "72,150" gives "72x150", and "旧#\t#文本" gives "旧|文本". The empty freshOutput of
// GetJpg is filled in with the served picture's bytes.
std::vector<GetterCase> GetterCases() {
    return {
        {"GetWebUrl", "GetWebUrl", kResContent, L"GetWebUrl_helpInfo",
         [](ServiceSession& s, std::wstring& out) { return s.GetWebUrl(L"helpInfo", out); },
         L"*webPage/help.htm", L"old.htm", L"old.htm"},
        {"GetNextOptions", "getNextOptions", kResCatagery, L"GetNextOptions_一年级",
         [](ServiceSession& s, std::wstring& out) { return s.GetNextOptions(L"一年级", out); }, L"上册\n下册",
         L"旧", L"旧"},
        {"GetResources", "getResources", kResCatagery, L"GetResources_一年级",
         [](ServiceSession& s, std::wstring& out) { return s.GetResources(L"一年级", out); },
         L"图片/猫.jpg#\t#猫#\t#jpg", L"旧#\t#旧#\t#jpg", L"旧#\t#旧#\t#jpg"},
        {"GetContent", "getContent", kResContent, L"GetContent_课文/春天",
         [](ServiceSession& s, std::wstring& out) {
             // GetContent needs a notes vector even though this case only looks at the text.
             std::vector<std::wstring> notes;
             return s.GetContent(L"课文/春天", false, out, notes);
         },
         L"~春(chūn)天(tiān)来(lái)了(le)。\n", L"~旧", L"~旧"},
        {"GetPageMargin", "GetPageMargin", kResContent, L"GetPageMargin_T1题卡",
         [](ServiceSession& s, std::wstring& out) {
             std::vector<int> margins;
             const int r = s.GetPageMargin(L"T1", L"题卡", margins);
             out = Join(margins);
             return r;
         },
         L"5,6,7", L"1,2,", L"1,2"},
        {"GetImgDpi", "getDpi", kResContent, L"GetImgDpi_图片/猫.jpg",
         [](ServiceSession& s, std::wstring& out) {
             int x = -1, y = -1;
             const int r = s.GetImgDpi(L"图片/猫.jpg", x, y);
             // The output is set only on success, so a failure leaves it empty.
             out = r == 1 ? std::to_wstring(x) + L"x" + std::to_wstring(y) : L"";
             return r;
         },
         L"96x96", L"72,150", L"72x150"},
        {"GetTitleType", "GetTitleType", kResContent, L"GetTitleType_课文/春天",
         [](ServiceSession& s, std::wstring& out) {
             std::wstring title, type;
             const int r = s.GetTitleType(L"课文/春天", title, type);
             out = r == 1 ? title + L"|" + type : L"";
             return r;
         },
         L"春(chūn)天(tiān)|课文", L"旧#\t#文本", L"旧|文本"},
        {"GetJpg", "getSysBinFile", kResPic, L"home.jpg",
         [](ServiceSession& s, std::wstring& out) {
             std::unique_ptr<unsigned char[]> bytes;
             // length starts at 99 so a getter that did not set it would show.
             size_t length = 99;
             const int r = s.GetJpg(L"home.jpg", bytes, length);
             out = bytes ? BytesText(bytes.get(), length) : L"";
             return r;
         },
         L"", L"old", L"old"},
    };
}

void PutStale(ZtResLib& lib, const GetterCase& c) {
    // The picture resource holds bytes, so the stale copy is stored as data. The other resources
    // hold text.
    if (std::wstring(c.resName) == kResPic) {
        // Each character of the stale text becomes one byte. This works because "old" is ASCII.
        const std::string bytes(c.staleStored.begin(), c.staleStored.end());
        ASSERT_TRUE(lib.PutData(c.resName, c.key, reinterpret_cast<const unsigned char*>(bytes.data()),
                                bytes.size()));
    } else {
        ASSERT_TRUE(lib.PutText(c.resName, c.key, c.staleStored));
    }
}

TEST_F(SessionTest, EveryGetterFollowsTheLocalFirstRule) {
    const std::string picture =
        ReadFileBytes(std::filesystem::path(KVR_STANDIN_FIXTURES) / "data/content/files/home.jpg");
    // Each case is a copy, so rewriting freshOutput leaves the table unchanged.
    for (GetterCase c : GetterCases()) {
        SCOPED_TRACE(c.name);
        if (c.freshOutput.empty())
            c.freshOutput = BytesText(reinterpret_cast<const unsigned char*>(picture.data()), picture.size());
        if (!c.freshOutput.empty() && c.freshOutput[0] == L'*')
            c.freshOutput = lib_->GetRootDir() + c.freshOutput.substr(1);
        // Clearing the service's scripts ensures that the previous case's TakeDown does not carry
        // into this case.
        Control().ClearScripts();
        // Call counts add up over the whole test, so each step is measured against this case's
        // starting count.
        const int before = Calls(c.operation);
        std::wstring out;

        // Missing: the service's answer, stored under the reader's key.
        EXPECT_EQ(c.get(*session_, out), 1);
        EXPECT_EQ(out, c.freshOutput);
        EXPECT_EQ(Calls(c.operation), before + 1);
        // Fresh: the stored copy, no request.
        out.clear();
        EXPECT_EQ(c.get(*session_, out), 1);
        EXPECT_EQ(out, c.freshOutput);
        EXPECT_EQ(Calls(c.operation), before + 1);

        // Out of date, service up: the new answer replaces the stale copy and the mark goes.
        PutStale(*lib_, c);
        MarkOutOfDate(c.resName, c.key);
        EXPECT_EQ(c.get(*session_, out), 1);
        EXPECT_EQ(out, c.freshOutput);
        EXPECT_EQ(Calls(c.operation), before + 2);
        EXPECT_FALSE(lib_->IsOutOfDate(c.resName, c.key));

        // Out of date, service down: the stale copy, success, and no prompt.
        PutStale(*lib_, c);
        MarkOutOfDate(c.resName, c.key);
        TakeDown(c.operation);
        EXPECT_EQ(c.get(*session_, out), 1);
        EXPECT_EQ(out, c.staleOutput);
        // At least one more attempt reached the service. Only "more than before" is checked, not
        // an exact count.
        EXPECT_GT(Calls(c.operation), before + 2);
        EXPECT_TRUE(lib_->IsOutOfDate(c.resName, c.key)) << "the stale copy stays marked";
        // The prompt count stays at zero and the session stays interactive, which shows that the
        // stale answer was given quietly.
        EXPECT_EQ(script_->Count(), 0u);
        EXPECT_TRUE(session_->Proxy()->interactive);

        // Missing, service down: failure, nothing handed over, the prompt once.
        ASSERT_TRUE(lib_->FindResource(c.resName)->Delete(c.key));
        // "left over" is there to show that the failing getter clears its output.
        out = L"left over";
        EXPECT_EQ(c.get(*session_, out), 0);
        EXPECT_EQ(out, L"");
        EXPECT_EQ(script_->Count(), 1u);
        // A new prompt provider makes the next case's prompt count start at zero.
        script_ = std::make_shared<ScriptedPromptProvider>();
        SetPromptProvider(script_);
    }
}

TEST_F(SessionTest, AMissingAnswerWhileQuittingPassesTheQuittingCodeOn) {
    g_appQuitting = true;
    std::wstring out = L"x";
    // A missing answer while quitting returns kCallQuitting without sending any request at all.
    EXPECT_EQ(session_->GetNextOptions(L"一年级", out), kCallQuitting);
    EXPECT_EQ(out, L"");
    EXPECT_EQ(Control().TotalCalls(), 0);
    // A fresh copy is still answered.
    ASSERT_TRUE(lib_->PutText(kResCatagery, L"GetNextOptions_一年级", L"上册"));
    EXPECT_EQ(session_->GetNextOptions(L"一年级", out), 1);
    EXPECT_EQ(out, L"上册");
}

TEST_F(SessionTest, ASilentRefreshLeavesTheInteractiveFlagAsItWas) {
    // An empty argument gives the key "GetNextOptions_" with nothing after the underscore.
    ASSERT_TRUE(lib_->PutText(kResCatagery, L"GetNextOptions_", L"旧"));
    TakeDown("getNextOptions");
    // A stale copy with the service down is answered the same way whether the session starts
    // silent or interactive, and the flag ends as it started.
    for (bool interactive : {false, true}) {
        MarkOutOfDate(kResCatagery, L"GetNextOptions_");
        session_->Proxy()->interactive = interactive;
        std::wstring out;
        EXPECT_EQ(session_->GetNextOptions(L"", out), 1);
        EXPECT_EQ(out, L"旧");
        EXPECT_EQ(session_->Proxy()->interactive.load(), interactive);
    }
    EXPECT_EQ(script_->Count(), 0u);
    // A silent session stays silent when a missing answer fails too.
    session_->Proxy()->interactive = false;
    std::wstring out;
    // "一年级" has no stored copy, so this fetch fails. In a silent session it fails without a
    // prompt.
    EXPECT_EQ(session_->GetNextOptions(L"一年级", out), 0);
    EXPECT_EQ(script_->Count(), 0u);
}

// A key other than the named ones gives error.htm, and "春" gives zi.htm. Between the two calls the
// service is asked only once.
TEST_F(SessionTest, WebPagesOtherThanTheNamedKeysAreTheLocalErrorPage) {
    std::wstring out;
    EXPECT_EQ(session_->GetWebUrl(L"whatever", out), 1);
    EXPECT_EQ(out, lib_->GetRootDir() + L"webPage/error.htm");
    EXPECT_EQ(session_->GetWebUrl(L"春", out), 1);
    EXPECT_EQ(out, lib_->GetRootDir() + L"webPage/zi.htm");
    EXPECT_EQ(Calls("GetWebUrl"), 1);
}

TEST_F(SessionTest, MultipleWebUrlsAskOnceForEachCharacterAndAnswerInTheRequestOrder) {
    std::vector<std::wstring> list;
    // "甲乙甲" is sent as a single request with the distinct characters in ascending order, "乙甲",
    // since 乙 (U+4E59) sorts before 甲 (U+7532). The reply still has one entry for each requested
    // character, including the repeat.
    EXPECT_EQ(session_->GetMultipleWebUrl(L"#MUL#甲乙甲", list), 1);
    const std::wstring page = lib_->GetRootDir() + L"webPage/zi.htm";
    EXPECT_EQ(list, (std::vector<std::wstring>{page, page, page}));
    EXPECT_EQ(Calls("GetWebUrl"), 1);
    const auto captured = Control().Captured("GetWebUrl");
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].request.Text("key"), "#MUL#乙甲") << "distinct, ascending";

    // All cached: no request. One out of date, one missing: a silent and an interactive request.
    EXPECT_EQ(session_->GetMultipleWebUrl(L"#MUL#甲乙", list), 1);
    EXPECT_EQ(Calls("GetWebUrl"), 1);
    MarkOutOfDate(kResContent, L"GetWebUrl_甲");
    // 丙 is missing and 甲 is out of date, so each is fetched by its own request and the call count
    // goes from 1 to 3. The refreshed 甲 loses its out-of-date mark.
    EXPECT_EQ(session_->GetMultipleWebUrl(L"#MUL#丙甲", list), 1);
    EXPECT_EQ(Calls("GetWebUrl"), 3);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_FALSE(lib_->IsOutOfDate(kResContent, L"GetWebUrl_甲"));

    // A missing part that cannot be fetched fails the whole list.
    TakeDown("GetWebUrl");
    list = {L"x"};
    // 丁 is missing and cannot be fetched, so the call fails even though 甲 is stored.
    EXPECT_EQ(session_->GetMultipleWebUrl(L"#MUL#甲丁", list), 0);
    EXPECT_EQ(list, std::vector<std::wstring>{L"x"}) << "left as it was";
}

TEST_F(SessionTest, ContentIsSplitIntoCharactersAndAnnotations) {
    std::wstring out;
    std::vector<std::wstring> notes;
    EXPECT_EQ(session_->GetContent(L"课文/春天", true, out, notes), 1);
    // The leading "~" and the readings in parentheses do not reach the character text.
    EXPECT_EQ(out, L"春天来了。");
    // There is one note per character: four readings, then "" for "。" and "" for the line feed.
    EXPECT_EQ(notes, (std::vector<std::wstring>{L"chūn", L"tiān", L"lái", L"le", L"", L""}))
        << "the line feed, trimmed from the characters, keeps its annotation";
}

TEST_F(SessionTest, LocallyMadeContentNeverReachesTheCacheOrTheService) {
    namespace fs = std::filesystem;
    // The local content generator reads from data/lib through this link.
    fs::create_directory_symlink(fs::path(KVR_SOURCE_DIR) / "data/lib", home_ / "lib");
    struct Case {
        std::wstring id;
        bool local;
    };
    // The first two ids are made locally and are never stored. The third is served and stored
    // under "GetContent_" plus its id, so the whole loop sends exactly one request.
    for (const Case& c : {Case{L"算术练习题/一年级/加法", true}, Case{L"成语填空/一年级", true},
                          Case{L"成语填空/合订本", false}}) {
        SCOPED_TRACE(kvr::WideToUtf8(c.id));
        Control().ClearScripts();
        // The service answers "served", so only content from the service can produce this text.
        Answer("getContent", "served");
        std::wstring out;
        std::vector<std::wstring> notes;
        EXPECT_EQ(session_->GetContent(c.id, false, out, notes), 1);
        std::wstring stored;
        EXPECT_EQ(lib_->GetText(kResContent, L"GetContent_" + c.id, stored), !c.local);
        if (!c.local) {
            EXPECT_EQ(out, L"served");
        }
    }
    EXPECT_EQ(Calls("getContent"), 1);
}

TEST_F(SessionTest, CoordinatesAreFetchedOnlyForMissingAndOutOfDateCharacters) {
    SetGlyphFontFaceSource([] { return std::wstring(L"楷体"); });
    // 天 has data, 地 has none: it is stored empty and not asked for again.
    EXPECT_EQ(session_->FetchCoords(L"天地", kResLk), 1);
    EXPECT_EQ(Calls("GetZXCoordsByType"), 1);
    std::wstring text = L"x";
    EXPECT_EQ(Local_GetCoords(*lib_, L'地', text, kResLk, L"楷体"), 1);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(Local_GetCoords(*lib_, L'天', text, kResLk, L"楷体"), 1);
    EXPECT_EQ(text, L"0:(1,2) (3,4)\r\n1:(7,8) (9,10)\r\n");
    EXPECT_EQ(session_->FetchCoords(L"天地", kResLk), 1);
    EXPECT_EQ(Calls("GetZXCoordsByType"), 1);

    // Out of date with the service down: success, the old text stays, no prompt.
    MarkOutOfDate(kResLk, L"天#楷体");
    TakeDown("GetZXCoordsByType");
    EXPECT_EQ(session_->FetchCoords(L"天", kResLk), 1);
    EXPECT_EQ(Local_GetCoords(*lib_, L'天', text, kResLk, L"楷体"), 1);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(script_->Count(), 0u);
    // Missing with the service down: failure.
    session_->Proxy()->interactive = false;
    EXPECT_EQ(session_->FetchCoords(L"人", kResLk), 0);

    // The face is part of the key: the other face's entries are missing until fetched.
    Control().ClearScripts();
    SetGlyphFontFaceSource([] { return std::wstring(L"仿宋"); });
    const int before = Calls("GetMHCoordsByType");
    // The other face and the kResMh resource use their own request, GetMHCoordsByType.
    EXPECT_EQ(session_->FetchCoords(L"天", kResMh), 1);
    EXPECT_EQ(Calls("GetMHCoordsByType"), before + 1);
    SetGlyphFontFaceSource(nullptr);
}

TEST_F(SessionTest, GlyphCoordsAreEmptyUnlessBothTextsAreThere) {
    // Without a face source the lookup uses the 楷体 keys stored below.
    SetGlyphFontFaceSource(nullptr);
    ASSERT_TRUE(lib_->PutText(kResLk, L"天#楷体", L"(1,2)\r"));
    ASSERT_TRUE(lib_->PutText(kResMh, L"天#楷体", L"0:1 2;\r"));
    ASSERT_TRUE(lib_->PutText(kResLk, L"地#楷体", L""));
    ASSERT_TRUE(lib_->PutText(kResMh, L"地#楷体", L"0:1 2;\r"));
    std::vector<std::wstring> out;
    GetGlyphCoords(*lib_, L'天', out);
    GetGlyphCoords(*lib_, L'地', out);
    GetGlyphCoords(*lib_, L'人', out);
    // Two entries are added per character: the kResLk text, then the kResMh text. 地 gets two empty
    // entries because its kResLk text is empty, and 人 gets two because it has no copy at all.
    EXPECT_EQ(out, (std::vector<std::wstring>{L"(1,2)\r", L"0:1 2;\r", L"", L"", L"", L""}));
}

TEST_F(SessionTest, ACardTheGeneratorCannotMakeComesFromTheServiceWithoutPrompt) {
    std::wstring text;
    EXPECT_EQ(session_->GetTikaAndAnswerWithHeadBottom(L"T1", text), 1);
    // "T1" cannot be made locally, so its card comes from getTikaAndAnswerFns.
    EXPECT_NE(text.find(L"T1_q.emf"), std::wstring::npos);
    EXPECT_EQ(Calls("getTikaAndAnswerFns"), 1);
    TakeDown("getTikaAndAnswerFns");
    // With the service down the card fails, yet the prompt count stays at zero and the session
    // stays interactive.
    EXPECT_EQ(session_->GetTikaAndAnswerWithHeadBottom(L"T1", text), 0);
    EXPECT_EQ(script_->Count(), 0u);
    EXPECT_TRUE(session_->Proxy()->interactive);
}

TEST_F(SessionTest, ACardTheGeneratorMakesNeverReachesTheService) {
    namespace fs = std::filesystem;
    fs::create_directory_symlink(fs::path(KVR_SOURCE_DIR) / "data/lib", home_ / "lib");
    const std::wstring card = L"小学数学题-一年级-20以内进位加法";
    // Without "TMP" the files cannot be written: the service is asked (and knows no such card).
    std::wstring text;
    EXPECT_EQ(session_->GetTikaAndAnswerWithHeadBottom(card, text), 0);
    const int asked = Calls("getTikaAndAnswerFns");
    EXPECT_GT(asked, 0);
    EXPECT_EQ(script_->Count(), 0u);

    fs::create_directories(home_ / "TMP");
    // Now that TMP exists, the card is made locally and the service is not asked again.
    EXPECT_EQ(session_->GetTikaAndAnswerWithHeadBottom(card, text), 1);
    EXPECT_TRUE(IsLocalCardFile(text.substr(0, text.find(L'\n'))));
    EXPECT_EQ(Calls("getTikaAndAnswerFns"), asked);
}

TEST_F(SessionTest, OutlinesFetchedFromTheServiceReachTheGeneratorLabelled) {
    SetGlyphFontFaceSource([] { return std::wstring(L"仿宋"); });
    // Under 仿宋 the fetch still succeeds, which shows that a character with no data counts as
    // success.
    ASSERT_EQ(session_->FetchCoords(L"赢", kResLk), 1);  // the view's face has no data here
    SetGlyphFontFaceSource(nullptr);
    ASSERT_EQ(session_->FetchCoords(L"赢", kResLk), 1);
    SetCardLookupLibrary(lib_.get());
    const std::wstring request = L"赢";
    std::wstring reply;
    const bool found = LookupGlyphCoordsCallback(&request, &reply);
    SetCardLookupLibrary(nullptr);
    ASSERT_TRUE(found);
    std::wstring expected = L"#赢#";
    // The served outline has 12 strokes. Its labels repeat as i % 10, so strokes 10 and 11 are
    // labelled "0" and "1" and every label stays one character.
    for (int i = 0; i < 12; ++i) {
        const std::wstring x = std::to_wstring(100 + 50 * i);
        expected += std::to_wstring(i % 10) + L":(" + x + L",100) (" + x + L",700) (" +
                    std::to_wstring(120 + 50 * i) + L",700)";
    }
    EXPECT_EQ(reply, expected);
}

TEST_F(SessionTest, PicturesAreDecodedAndCachedPicturesNeverAskTheService) {
    QImage drawn(3, 2, QImage::Format_RGB32);
    drawn.fill(Qt::red);
    ASSERT_TRUE(
        drawn.save(QString::fromStdString((home_ / "servicedata/content/files/home.jpg").string()), "PNG"));
    QImage picture;
    EXPECT_EQ(session_->GetJpgImage(L"home.jpg", picture), 1);
    EXPECT_EQ(picture.size(), QSize(3, 2));
    EXPECT_FALSE(picture.isNull());
    QImage cached;
    EXPECT_EQ(LoadCachedImage(*lib_, L"home.jpg", cached), 1);
    EXPECT_EQ(cached.size(), picture.size());
    // A name that was never fetched is not in the cache. Only one request reaches the service in
    // the whole test.
    EXPECT_EQ(LoadCachedImage(*lib_, L"预览_缺省图片.jpg", cached), 0);
    EXPECT_EQ(Calls("getSysBinFile"), 1);
    // A null byte pointer leaves the image as it was.
    LoadImageFromBytes(nullptr, 5, cached);  // nothing happens
}

TEST_F(SessionTest, CachedPicturesAndLocalCardFiles) {
    const unsigned char bytes[] = {1, 2, 3};
    StoreCachedPic(*lib_, L"a.jpg", bytes, 3);
    StoreCachedPic(*lib_, L"tmp.jpg", bytes, 3);
    std::unique_ptr<unsigned char[]> read;
    size_t length = 0;
    EXPECT_EQ(ReadCachedPic(*lib_, L"a.jpg", read, length), 1);
    EXPECT_EQ(length, 3u);
    // A name starting with "tmp" is not stored, so reading it back fails.
    EXPECT_EQ(ReadCachedPic(*lib_, L"tmp.jpg", read, length), 0) << "tmp names are never cached";
    EXPECT_FALSE(IsCachedPicOutOfDate(*lib_, L"a.jpg"));
    MarkOutOfDate(kResPic, L"a.jpg");
    EXPECT_TRUE(IsCachedPicOutOfDate(*lib_, L"a.jpg"));

    // A card file is read from the program folder's TMP; other "localTmp" names stay in the library.
    const std::wstring folder = home_.wide().substr(0, home_.wide().size() - 1);
    std::filesystem::create_directories(home_ / "TMP");
    WriteFileBytes(home_ / "TMP/localTmpTika_7.wmf", "EMF!");
    WriteFileBytes(home_ / "localTmpTika_7.wmf", "outside");
    // A card file name is read from disk inside TMP and not from the library.
    EXPECT_EQ(ReadCachedPic(*lib_, CardQuestionPath(folder, 7), read, length), 1);
    EXPECT_EQ(BytesText(read.get(), length), L"EMF!");
    EXPECT_EQ(ReadCachedPic(*lib_, folder + L"/localTmpTika_7.wmf", read, length), 0);
    // The same file name outside TMP, whether named directly or reached through "..", is not
    // accepted.
    EXPECT_EQ(ReadCachedPic(*lib_, folder + L"/TMP/../localTmpTika_7.wmf", read, length), 0);
    std::filesystem::remove(home_ / "TMP/localTmpTika_7.wmf");
    EXPECT_EQ(ReadCachedPic(*lib_, CardQuestionPath(folder, 7), read, length), 0);
    // After the card file is removed, the read fails and sets the length to 0.
    EXPECT_EQ(length, 0u);
}

// Margins and picture resolutions are bounded by what a page can hold; an answer beyond that is
// damaged: the getter fails and leaves its outputs as they were.
TEST_F(SessionTest, MarginAndResolutionAnswersBeyondAPageAreRefused) {
    struct MarginCase {
        const wchar_t* answer;
        bool accepted;
        std::vector<int> margins;
    };
    // Margins are accepted from 0 to 297. Values of 298, -1, 3579140 and one beyond the int range
    // are refused.
    const MarginCase margins[] = {
        {L"15,15,20,", true, {15, 15, 20}}, {L"0,297,0,", true, {0, 297, 0}},
        {L"3579140,15,20,", false, {}},     {L"15,298,20,", false, {}},
        {L"15,15,-1,", false, {}},          {L"99999999999999,1,1,", false, {}},
    };
    for (const MarginCase& c : margins) {
        SCOPED_TRACE(kvr::WideToUtf8(c.answer));
        ASSERT_TRUE(lib_->PutText(kResContent, L"GetPageMargin_T1题卡", c.answer));
        // out starts as {7}: accepted margins are appended after it, and a refused answer leaves
        // {7} alone.
        std::vector<int> out{7};
        EXPECT_EQ(session_->GetPageMargin(L"T1", L"题卡", out), c.accepted ? 1 : 0);
        std::vector<int> expected{7};
        expected.insert(expected.end(), c.margins.begin(), c.margins.end());
        EXPECT_EQ(out, expected);
    }

    struct DpiCase {
        const wchar_t* answer;
        bool accepted;
        int x;
        int y;
    };
    // A resolution is refused above 9600. A missing second value gives 0, and zero or negative
    // values are handed on unchanged.
    const DpiCase resolutions[] = {
        {L"72,72", true, 72, 72},
        {L"9600,300", true, 9600, 300},
        {L"0,-5", true, 0, -5},  // no resolution given: the sheet takes 72
        {L"150", true, 150, 0},
        {L"9601,72", false, -1, -1},
        {L"72,2147483647", false, -1, -1},
    };
    for (const DpiCase& c : resolutions) {
        SCOPED_TRACE(kvr::WideToUtf8(c.answer));
        ASSERT_TRUE(lib_->PutText(kResContent, L"GetImgDpi_图片/猫.jpg", c.answer));
        int x = -1, y = -1;
        EXPECT_EQ(session_->GetImgDpi(L"图片/猫.jpg", x, y), c.accepted ? 1 : 0);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // Every answer was stored as fresh, so neither getter sent a request.
    EXPECT_EQ(Calls("GetPageMargin") + Calls("getDpi"), 0);
}

TEST(SessionHelpers, NumberTextsAndCharacterSets) {
    // Only a value that is followed by a comma is kept, so "30" is dropped. Text that is not a
    // number counts as 0, and "7a" keeps its leading 7.
    EXPECT_EQ(ParseMarginList(L"10,20,30"), (std::vector<int>{10, 20}));
    EXPECT_EQ(ParseMarginList(L"10,x,-3,7a,"), (std::vector<int>{10, 0, -3, 7}));
    EXPECT_EQ(ParseMarginList(L""), std::vector<int>{});
    // A value beyond the int range is clamped to 2147483647.
    EXPECT_EQ(LeadingInt(L"99999999999999"), 2147483647);
    std::wstring text = L"天上天a";
    SortUniqueChars(text);
    // The characters are sorted and duplicates removed. "a" (U+0061) sorts before 上 (U+4E0A),
    // which sorts before 天 (U+5929).
    EXPECT_EQ(text, L"a上天");
    text = L"\U0001F600\uFF21";  // UTF-16 order puts the surrogate pair before U+FF21
    SortUniqueChars(text);
    EXPECT_EQ(text, L"\U0001F600\uFF21");
}

}  // namespace
