// The local card maker with the real card generator library: file names and numbers (also from
// two threads at once), the lookups it hands the generator, the working folder and reading a card
// file back.
#include "service/session/local_card_maker.h"

#include <cstring>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/files/app_dir.h"
#include "platform/text/text_codec.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_cache.h"
#include "tests/service/reslib/res_test_home.h"

namespace {

namespace fs = std::filesystem;

class CardMakerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The "lib" link puts the source tree's data/lib under the home folder, and the HeadSpec
        // and BottomSpec paths checked below lie under it.
        fs::create_directory_symlink(fs::path(KVR_SOURCE_DIR) / "data/lib", home_.dir / "lib");
        // Card files are written into TMP. The session test shows that when TMP is absent the
        // generator's files cannot be written and the card goes to the service instead.
        fs::create_directories(home_.dir / "TMP");
        // The lookup callbacks read from lib_ from here on. TearDown sets the library back to
        // null, so no later test reaches this library after the fixture is destroyed.
        SetCardLookupLibrary(&lib_);
    }
    void TearDown() override { SetCardLookupLibrary(nullptr); }

    // Drops the last character of the home path, which is the trailing separator that lib_'s path
    // relies on. For example, "/h/x/" becomes "/h/x", the form that maker.Folder() and
    // CardQuestionPath take.
    std::wstring Folder() const { return home_.dir.wide().substr(0, home_.dir.wide().size() - 1); }

    ResTestHome home_;
    // Members are built in declaration order, so home_ already exists when lib_ reads its path.
    KVRResLib lib_{home_.dir.wide() + L"KVRResLib/"};
    // Shared by the stroke-card test, which makes several cards with one maker.
    LocalCardMaker maker_;
};

// A stored outline of `strokes` strokes, as the service answers it ("N:(x,y) (x,y)" lines).
std::wstring StoredOutline(int strokes) {
    std::wstring text;
    for (int i = 0; i < strokes; ++i) {
        // Stroke i sits 40 units right of the one before. Stroke 0 gives "0:(100,100) (100,600)
        // (130,600)" and stroke 9 gives x = 460 with its last point at 490, the values checked in
        // the glyph test.
        const std::wstring x = std::to_wstring(100 + i * 40);
        text += std::to_wstring(i) + L":(" + x + L",100) (" + x + L",600) (" + std::to_wstring(130 + i * 40) +
                L",600)\r\n";
    }
    return text;
}

TEST_F(CardMakerTest, TheMakerNamesItsFilesUnderTheProgramFoldersTmp) {
    LocalCardMaker maker;
    EXPECT_EQ(maker.Folder(), Folder());
    EXPECT_EQ(maker.HeadSpec(), Folder() + L"/lib/pictureFile/head.wmf\n0.0856353591160221");
    EXPECT_EQ(maker.BottomSpec(), Folder() + L"/lib/pictureFile/bottom.wmf\n0.0743034055727554");
    // Both helpers take a folder without a trailing separator and add "/TMP/", the prefix, the
    // number and ".wmf".
    EXPECT_EQ(CardQuestionPath(L"/p", 12), L"/p/TMP/localTmpTika_12.wmf");
    EXPECT_EQ(CardAnswerPath(L"/p", 3), L"/p/TMP/localTmpAns_3.wmf");

    const std::wstring tmp = Folder() + L"/TMP/";
    struct Case {
        std::wstring path;
        bool local;
    };
    // The accepted names sit directly in Folder()/TMP with the Tika or Ans prefix, a number
    // without a leading zero, and ".wmf". Rejected are a leading zero, a missing number, another
    // extension or prefix, "..", a subfolder, another folder, a relative name, a trailing letter,
    // and 99999999999, which is beyond the int range.
    const Case cases[] = {
        {tmp + L"localTmpTika_1.wmf", true},     {tmp + L"localTmpAns_27.wmf", true},
        {tmp + L"localTmpTika_01.wmf", false},   {tmp + L"localTmpTika_.wmf", false},
        {tmp + L"localTmpTika_1.emf", false},    {tmp + L"localTmpPic_1.wmf", false},
        {tmp + L"../localTmpTika_1.wmf", false}, {tmp + L"x/localTmpTika_1.wmf", false},
        {L"/etc/TMP/localTmpTika_1.wmf", false}, {L"localTmpTika_1.wmf", false},
        {tmp + L"localTmpTika_1a.wmf", false},   {tmp + L"localTmpAns_99999999999.wmf", false},
    };
    // The path is printed as UTF-8 so a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(IsLocalCardFile(c.path), c.local) << kvr::WideToUtf8(c.path);
}

TEST_F(CardMakerTest, CardNumbersAreTakenOnceAcrossThreads) {
    const int first = LastCardFileNumber();
    std::vector<int> a, b;
    // Each thread pushes only into its own vector, so the number counter is the only state the two
    // threads share.
    std::thread one([&] {
        for (int i = 0; i < 500; ++i) a.push_back(TakeCardFileNumber());
    });
    std::thread two([&] {
        for (int i = 0; i < 500; ++i) b.push_back(TakeCardFileNumber());
    });
    one.join();
    two.join();
    // A set of 1000 values with its smallest at first+1 and its largest at first+1000 must hold
    // every number in that range exactly once, with none lost or handed out twice.
    std::set<int> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 1000u);
    EXPECT_EQ(*all.begin(), first + 1);
    EXPECT_EQ(*all.rbegin(), first + 1000);
}

TEST_F(CardMakerTest, AFailedCardConsumesItsNumberAndWritesNothing) {
    LocalCardMaker maker;
    const int before = LastCardFileNumber();
    // The text starts non-empty to show that a failed card clears it.
    std::wstring text = L"x";
    EXPECT_EQ(Local_GetTikaAndAnswerWithHeadBottom(&maker, L"没有这张卡", text), 0);
    EXPECT_EQ(text, L"");
    // The number is used up even though nothing was made, so the next card gets before+2.
    EXPECT_EQ(LastCardFileNumber(), before + 1);
    EXPECT_FALSE(fs::exists(WidePath(CardQuestionPath(Folder(), before + 1))));
    // A null maker fails at once with 0.
    EXPECT_EQ(Local_GetTikaAndAnswerWithHeadBottom(nullptr, L"x", text), 0);
}

TEST_F(CardMakerTest, CardsMadeOnTwoThreadsGetTheirOwnFiles) {
    const std::wstring card = L"小学数学题-一年级-20以内进位加法";
    std::wstring texts[2];
    int results[2] = {-1, -1};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t) {
        // t is copied into each thread. Each thread writes only its own slots of results and
        // texts.
        threads[t] = std::thread([&, t] {
            LocalCardMaker maker;
            results[t] = Local_GetTikaAndAnswerWithHeadBottom(&maker, card, texts[t]);
        });
    }
    for (auto& t : threads) t.join();
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(results[t], 1);
        std::vector<std::wstring> lines;
        // The loop keeps going while start <= size, so a trailing line feed yields a last empty
        // line. For example, "a\nb" splits into "a" and "b", and "a\n" splits into "a" and "".
        for (size_t start = 0, end; start <= texts[t].size(); start = end + 1) {
            end = texts[t].find(L'\n', start);
            if (end == std::wstring::npos) end = texts[t].size();
            lines.push_back(texts[t].substr(start, end - start));
        }
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_TRUE(IsLocalCardFile(lines[0]));
        EXPECT_TRUE(IsLocalCardFile(lines[1]));
        EXPECT_TRUE(fs::exists(WidePath(lines[0])));
        EXPECT_TRUE(fs::exists(WidePath(lines[1])));
        EXPECT_EQ(lines[3], L"0.0856353591160221");
        EXPECT_EQ(lines[5], L"0.0743034055727554");
    }
    // The first lines differ, so the two threads took different numbers and wrote different
    // question files.
    EXPECT_NE(texts[0].substr(0, texts[0].find(L'\n')), texts[1].substr(0, texts[1].find(L'\n')));
}

TEST_F(CardMakerTest, StrokeLookupAnswersFromHzbh) {
    ASSERT_TRUE(lib_.PutText(kResHzbh, L"天", L"h h p d"));
    struct Case {
        std::wstring request;
        bool result;
        std::wstring reply;
    };
    // Each requested character adds its stored text and a ";". A missing character adds only the
    // ";", and the result is true only when every character was found. An empty request succeeds
    // with an empty reply.
    const Case cases[] = {
        {L"天", true, L"h h p d;"},
        {L"地", false, L";"},
        {L"天地天", false, L"h h p d;;h h p d;"},
        {L"", true, L""},
    };
    for (const Case& c : cases) {
        // "old" is there to show that the reply is replaced and not appended to.
        std::wstring reply = L"old";
        EXPECT_EQ(LookupStrokesCallback(&c.request, &reply), c.result) << kvr::WideToUtf8(c.request);
        EXPECT_EQ(reply, c.reply);
    }
    // A null request fails.
    EXPECT_FALSE(LookupStrokesCallback(nullptr, nullptr));
}

TEST_F(CardMakerTest, GlyphLookupHandsTheLabelledOutlineOfTheKaitiFace) {
    // 赢 has 17 strokes: labels stay one character so that the generator finds every stroke.
    ASSERT_TRUE(lib_.PutText(kResLk, L"赢#楷体", StoredOutline(17)));
    ASSERT_TRUE(lib_.PutText(kResLk, L"天#仿宋", StoredOutline(4)));
    ASSERT_TRUE(lib_.PutText(kResLk, L"无#楷体", L""));
    const std::wstring request = L"赢";
    std::wstring reply;
    ASSERT_TRUE(LookupGlyphCoordsCallback(&request, &reply));
    // Each stroke appears as its label, a ":" and its points, with the "\r\n" line ends dropped.
    ASSERT_EQ(reply.rfind(L"#赢#0:(100,100) (100,600) (130,600)1:(140,100)", 0), 0u)
        << kvr::WideToUtf8(reply);
    // The generator's split: from after each ":" to two characters before the next.
    std::vector<std::wstring> strokes;
    // Each piece ends before the one label character that precedes the next ":". A two-digit label
    // such as "10" would leave its "1" at the end of stroke 9, so the check on strokes[9] shows
    // that labels past 9 stay one character.
    for (size_t colon = reply.find(L':'); colon != std::wstring::npos;) {
        const size_t next = reply.find(L':', colon + 1);
        strokes.push_back(next == std::wstring::npos ? reply.substr(colon + 1)
                                                     : reply.substr(colon + 1, next - colon - 2));
        colon = next;
    }
    ASSERT_EQ(strokes.size(), 17u);
    EXPECT_EQ(strokes[9], L"(460,100) (460,600) (490,600)");
    EXPECT_EQ(strokes[10], L"(500,100) (500,600) (530,600)");
    EXPECT_EQ(strokes[16], L"(740,100) (740,600) (770,600)");

    // 天 is stored only under 仿宋, 无 is stored empty, and 人 is not stored at all. Each of these, and
    // the empty request, fails and clears the reply.
    for (const std::wstring missing : {L"天", L"无", L"人", L""}) {
        reply = L"old";
        EXPECT_FALSE(LookupGlyphCoordsCallback(&missing, &reply)) << kvr::WideToUtf8(missing);
        EXPECT_EQ(reply, L"");
    }
}

// Polygon records (EMR_POLYGON, EMR_POLYGON16) of a metafile.
int CountPolygons(const std::string& emf) {
    int count = 0;
    // Each record starts with its type and its total size as 4-byte values, read in host byte
    // order. A size below 8 stops the walk, because such a record would not move `at` past its own
    // header.
    for (size_t at = 0; at + 8 <= emf.size();) {
        uint32_t type = 0, size = 0;
        std::memcpy(&type, emf.data() + at, 4);
        std::memcpy(&size, emf.data() + at + 4, 4);
        if (size < 8) break;
        if (type == 3 || type == 86) ++count;
        at += size;
    }
    return count;
}

TEST_F(CardMakerTest, AStrokeCardDrawsTheStoredOutlinesOfManyStrokes) {
    const std::wstring card = L"汉字笔画-一年级上册";
    const std::wstring characters = L"天地人你我他一二三四五上下口耳目手足站坐日月水火山石田禾对云雨风花鸟虫";
    // Gives every character the same outline of `strokes` strokes and the same number of "h"
    // stroke kinds, makes the card, and counts the polygons in its question file.
    auto polygonsOfCard = [&](int strokes) {
        std::wstring kinds;
        for (int i = 0; i < strokes; ++i) kinds += L"h ";
        for (wchar_t c : characters) {
            EXPECT_TRUE(lib_.PutText(kResLk, std::wstring(1, c) + L"#楷体", StoredOutline(strokes)));
            EXPECT_TRUE(lib_.PutText(kResHzbh, std::wstring(1, c), kinds));
        }
        std::wstring text;
        EXPECT_EQ(Local_GetTikaAndAnswerWithHeadBottom(&maker_, card, text), 1);
        return CountPolygons(ReadFileBytes(WidePath(text.substr(0, text.find(L'\n')))));
    };
    // No outlines or strokes stored: no character can be asked about truthfully, so the card is
    // not made here and the program asks the service for it.
    std::wstring text;
    // Nothing is stored yet at this point, because the lambda has not run.
    EXPECT_NE(Local_GetTikaAndAnswerWithHeadBottom(&maker_, card, text), 1);

    // One stroke more per glyph adds one polygon per question: every stored stroke is drawn.
    const int sixteen = polygonsOfCard(16);
    const int seventeen = polygonsOfCard(17);
    // With one polygon added per stroke, the difference between the two counts is the number of
    // glyphs drawn. With 5 glyphs, seventeen must be at least 85. The count may be higher because
    // the file can hold other polygons too.
    const int glyphs = seventeen - sixteen;
    EXPECT_GT(glyphs, 0);
    EXPECT_GE(seventeen, 17 * glyphs);
}

TEST(LabelledOutline, ReadsEveryStoredForm) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* labelled;
    };
    // Both forms give the same result: unlabelled lines ended by "\r", and "N:" labelled lines
    // ended by "\r\n". An unclosed point leaves only its label. An empty text gives an empty reply
    // without the "#人#" head.
    const Case cases[] = {
        {L"(1,2)(3,4)\r(5,6)\r", L"#人#0:(1,2) (3,4)1:(5,6)"},
        {L"0:(1,2) (3,4)\r\n1:(5,6)\r\n", L"#人#0:(1,2) (3,4)1:(5,6)"},
        {L"(1,2)\r\r(3,4)", L"#人#0:(1,2)1:2:(3,4)"},  // an empty line is an empty stroke
        {L"(1,2", L"#人#0:"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelledOutline(L'人', c.stored), c.labelled) << kvr::WideToUtf8(c.stored);
}

TEST(TmpFolder, IsResetToAnEmptyFolder) {
    ResTestHome home;
    // A subfolder and a card file inside TMP show that the reset removes nested content as well.
    fs::create_directories(home.dir / "TMP/sub");
    WriteFileBytes(home.dir / "TMP/localTmpTika_1.wmf", "x");
    ResetTmpFolder();
    EXPECT_TRUE(fs::is_directory(home.dir / "TMP"));
    EXPECT_TRUE(fs::is_empty(home.dir / "TMP"));
    fs::remove(home.dir / "TMP");
    // With TMP removed, the reset creates it again.
    ResetTmpFolder();
    EXPECT_TRUE(fs::is_directory(home.dir / "TMP"));
}

TEST(ReadWholeFile, GivesTheBytesOrNothing) {
    TempDir dir;
    WriteFileBytes(dir / "a", std::string("\0\1\2", 3));
    WriteFileBytes(dir / "empty", "");
    // length starts at 9 to show that each call sets it.
    size_t length = 9;
    auto bytes = ReadWholeFile(dir.wide() + L"a", length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(bytes[2], 2);
    // An empty file gives null and a length of 0, just like a file that cannot be read.
    EXPECT_EQ(ReadWholeFile(dir.wide() + L"empty", length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(ReadWholeFile(dir.wide() + L"none", length), nullptr);
    EXPECT_EQ(ReadWholeFile(dir.wide(), length), nullptr) << "a folder";
}

TEST(LibContent, IsEmptyWithoutAMaker) {
    // With no maker the content is empty.
    EXPECT_EQ(CallLibGetContent(nullptr, L"算术练习题"), L"");
}

}  // namespace
