/*
 * Tests card generation through GenerateTikaCard and the exported GenerateTika: which category a
 * card gets, reproducible and distinct draws, refusal of bad cards, paths and folders, and the
 * files left after failures. The fixture writes small library tables into a temporary folder. Each
 * Make call installs fake question and attention generators and a RecordingRenderer through scoped
 * objects, and these are put back when the call returns. The renderer keeps what the driver handed
 * it and writes, fails or throws as its Outcome says, so the tests can check which page files the
 * driver leaves behind. Tests that fix the random clock restore it with SetRandomClock(nullptr).
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "cardgen/card_driver.h"
#include "cardgen/library/host_callbacks.h"
#include "cardgen/library/question_generators.h"
#include "cardgen/pages/card_renderer.h"
#include "cardgen/pelgrum.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/runtime_error.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/lib_fixture.h"

using namespace pelgrum;
namespace fs = std::filesystem;

namespace {

// Writes both page files (unless told to fail early) and keeps what it was given.
class RecordingRenderer : public CardRenderer {
  public:
    // kWrite writes both pages and succeeds. kWritePartlyAndFail writes only the question page and
    // returns false. kThrow writes the question page and then throws. kFailUnwritten returns false
    // before touching any file.
    enum class Outcome { kWrite, kWritePartlyAndFail, kThrow, kFailUnwritten };

    bool RenderMathCard(GenerationContext& context, const CardInfo& card,
                        const std::vector<Question>& questions) override {
        category = L"math";
        return Record(context, card, questions);
    }
    bool RenderStrokeCard(GenerationContext& context, const CardInfo& card,
                          const std::vector<Question>& questions) override {
        category = L"strokes";
        return Record(context, card, questions);
    }
    bool RenderAttentionCard(GenerationContext& context, const CardInfo& card,
                             const std::vector<std::wstring>& rules,
                             const std::vector<AttentionQuestion>& attention) override {
        category = L"attention";
        // Rule lines are kept here because Record only sees the card and an empty question list.
        rulesLines = rules;
        attentionCount = attention.size();
        // Attention cards hand over no Question list, so questions ends up empty for them.
        return Record(context, card, {});
    }

    // Shared by all three categories. It records the inputs, then writes, fails or throws as
    // outcome says. Each exit path lowers active again, so the counter stays balanced for the next
    // call.
    bool Record(GenerationContext& context, const CardInfo& card, const std::vector<Question>& made) {
        // active counts Record calls still running. A second call entering before the first has
        // left sets overlapped, which the two-thread tests expect never to happen.
        if (++active > 1) overlapped = true;
        ++calls;
        scale = context.scale;
        pageWidth = context.pageWidth;
        title = card.text[2];
        questions = made;
        if (outcome == Outcome::kFailUnwritten) {
            --active;
            return false;
        }
        WriteFileBytes(WidePath(context.questionPath), "question page");
        // The opened flags tell the driver which files this call created. A failure can then
        // remove those files and leave alone anything that already stood at the paths.
        context.questionFileOpened = true;
        bool ok = outcome == Outcome::kWrite;
        if (ok) {
            WriteFileBytes(WidePath(context.answerPath), "answer page");
            context.answerFileOpened = true;
        }
        // The question page is already on disk when this throws, so the export test can check that
        // the driver removes it.
        if (outcome == Outcome::kThrow) {
            --active;
            throw RuntimeError(L"a exception in ArrayList::[]: index invalid.");
        }
        --active;
        return ok;
    }

    Outcome outcome = Outcome::kWrite;
    std::atomic<int> active{0};
    std::atomic<bool> overlapped{false};
    // Plain counter, read only after every generation call has returned.
    int calls = 0;
    std::wstring category;
    std::wstring title;
    float scale = 0;
    int32_t pageWidth = 0;
    std::vector<Question> questions;
    std::vector<std::wstring> rulesLines;
    size_t attentionCount = 0;
};

// Puts the value's decimal text as the single element of both sides, so tests read
// questionSide[0].text to see the draw.
std::unique_ptr<Question> NumberQuestion(int32_t value) {
    auto q = std::make_unique<Question>();
    q->questionSide.push_back({std::to_wstring(value), L"数字"});
    q->answerSide.push_back({std::to_wstring(value), L"数字"});
    return q;
}

// Generators whose output shows the key (by its text 2) and one random draw, so that reproducible
// cards and the key choice can be seen.
QuestionGenerators FakeQuestions(int32_t strokeElements = -1) {
    QuestionGenerators g;
    g.operationLaw = [](const QuestionTemplate& t) {
        return NumberQuestion(std::stoi(t.text[2]) * 1000 + CSRandom::Next(0, 1000));
    };
    // Always yields no question; the catalogue's "失败" card uses this template.
    g.patternFill = [](const QuestionTemplate&) { return std::unique_ptr<Question>(); };
    // With strokeElements left at -1 it returns count * 5 elements, for example 10 for a card of 2
    // questions. A non-negative value forces that exact number instead.
    g.strokeQuestion = [strokeElements](const QuestionTemplate&, int32_t count, const std::wstring&) {
        auto q = std::make_unique<Question>();
        int32_t n = strokeElements >= 0 ? strokeElements : count * 5;
        for (int32_t i = 0; i < n; ++i) {
            q->questionSide.push_back({std::to_wstring(i), L"汉字"});
            q->answerSide.push_back({std::to_wstring(i), L"笔画答案"});
        }
        return q;
    };
    return g;
}

// readDigits always succeeds with one line, so the number of attention questions equals the card's
// question count.
AttentionGenerators FakeAttention() {
    AttentionGenerators g;
    g.readDigits = [](int32_t, AttentionQuestion& out) {
        out.question.push_back({L"12345"});
        return true;
    };
    return g;
}

// A clock that never moves, so that the same seed counter gives the same draws on every run.
int64_t FixedClock() {
    return 1700000000;
}

}  // namespace

class CardDriver : public LibFolder {
  protected:
    void SetUp() override {
        LibFolder::SetUp();
        // Tests rely on the fourth field (columns, zeroed for 零列), the fifth (question count: 0
        // for 零题, 1001 for 太多) and the key count before the key names. For 缺键 that count is 3
        // while only two keys follow.
        WriteLib("TiKaInfor.txt", {
                                      "$小学数学题-加法;0;0;2;6;;;50;0;加法练习;填空;2;lawA;lawB;",
                                      "$小学数学题-失败;0;0;2;3;;;50;0;失败;填空;1;pattern;",
                                      "$小学数学题-提高注意力;0;0;2;1;;;50;0;两个词;填空;1;lawA;",
                                      "$小学数学题-零列;0;0;0;6;;;50;0;零列;填空;1;lawA;",
                                      "$小学数学题-零题;0;0;2;0;;;50;0;零题;填空;1;lawA;",
                                      "$小学数学题-太多;0;0;2;1001;;;50;0;太多;填空;1;lawA;",
                                      "$小学数学题-缺键;0;0;2;6;;;50;0;缺键;填空;3;lawA;lawB;",
                                      "$汉字笔画-一年级;0;0;1;2;;;50;0;笔画;填空;1;stroke;",
                                      "$汉字笔画-零题;0;0;1;0;;;50;0;笔画;填空;1;stroke;",
                                      "$提高注意力-读数字;0;0;0;2;;;50;30;读数字规则;读数字;1;digits;",
                                      "$提高注意力-无规则;0;0;0;1;;;50;30;没有这一节;读数字;1;digits;",
                                      "$提高注意力-零题;0;0;0;0;;;50;30;读数字规则;读数字;1;digits;",
                                      "$其他-无类别;0;0;2;6;;;50;0;无;填空;1;lawA;",
                                  });
        // A law template: its name, a 0, fourteen empty fields, then kind and number type. The
        // final field is 1 for lawA and 2 for lawB, and the fake generator puts that value first.
        std::string law = ";0;" + std::string(14, ';') + "运算定律;整数;";
        WriteLib("TikaLib.txt", {"lawA" + law + "1;", "lawB" + law + "2;",
                                 "pattern;0;" + std::string(14, ';') + "找规律填空;整数;0;",
                                 "stroke;0;" + std::string(14, ';') + "汉字笔画;;;"});
        WriteLib("ConcentrationLib.txt", {"digits;100;;0;读数字;0;0;;;"});
        // A rules section opens with the line naming it and ends at the next "$" line. The 读数字规则
        // card should get 第一条 and 第二条 but not 不要, and the 无规则 card names a section that is absent.
        WriteLib("TiXingShuoMing.txt", {"读数字规则", "第一条", "第二条", "$下一节", "不要"});
    }

    // Every request aims at the same two files in the temporary folder, with the 496 x 702 page.
    CardRequest Request() const {
        CardRequest request;
        request.questionPath = PathToWide(Folder() / "题卡.wmf");
        request.answerPath = PathToWide(Folder() / "答案.wmf");
        request.pageWidth = 496;
        request.pageHeight = 702;
        return request;
    }

    // The scoped generators and renderer are replaced only for this call and restored when it
    // returns.
    bool Make(const std::wstring& card, RecordingRenderer& renderer,
              QuestionGenerators questions = FakeQuestions()) {
        ScopedGenerators fakes(std::move(questions), FakeAttention());
        ScopedCardRenderer use(renderer);
        return GenerateTikaCard(BaseDir(), card, Request());
    }

    bool NoPageFiles() const {
        return !fs::exists(Folder() / "题卡.wmf") && !fs::exists(Folder() / "答案.wmf");
    }
};

TEST(CardCategory, FirstWordFoundWins) {
    EXPECT_EQ(CardCategoryOf(L"$小学数学题-提高注意力"), CardCategory::kMath);
    // 汉字笔画 is found even when surrounded by other text, while $数学 below lacks any full category
    // word and gets kNone.
    EXPECT_EQ(CardCategoryOf(L"$x汉字笔画x提高注意力"), CardCategory::kStrokes);
    EXPECT_EQ(CardCategoryOf(L"$提高注意力"), CardCategory::kAttention);
    EXPECT_EQ(CardCategoryOf(L"$数学"), CardCategory::kNone);
}

TEST_F(CardDriver, MathCardDrawsKeysAndIsReproducibleForAFixedClock) {
    RecordingRenderer renderer;
    // The fixed clock and seed counter 3 make the draws of the second run repeat those of the
    // first.
    SetRandomClock(FixedClock);
    SetSeedCounter(3);
    ASSERT_TRUE(Make(L"$小学数学题-加法", renderer));
    EXPECT_EQ(renderer.category, L"math");
    EXPECT_EQ(renderer.title, L"加法练习");
    EXPECT_FLOAT_EQ(renderer.scale, 0.1f);
    ASSERT_EQ(renderer.questions.size(), 6u);
    std::vector<Question> first = renderer.questions;
    std::set<wchar_t> keysUsed;
    for (const Question& q : first) keysUsed.insert(q.questionSide[0].text[0]);
    // Six questions drawn from two keys must use both keys.
    EXPECT_EQ(keysUsed, (std::set<wchar_t>{L'1', L'2'}));

    // The seed counter is reset, so the second card starts from the same seed as the first.
    SetSeedCounter(3);
    ASSERT_TRUE(Make(L"$小学数学题-加法", renderer));
    SetRandomClock(nullptr);
    ASSERT_EQ(renderer.questions.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(renderer.questions[i].questionSide[0].text, first[i].questionSide[0].text);
    EXPECT_TRUE(fs::exists(Folder() / "题卡.wmf") && fs::exists(Folder() / "答案.wmf"));
}

// The sets of one job may come from processes started in the same second, whose seed counters
// stand alike: their cards must still differ.
TEST_F(CardDriver, CardsOfOneJobDifferAlsoFromProcessesStartedTogether) {
    // With the real clock and the same seed counter in both runs, only the driver's own seeding
    // can make the two cards differ.
    SetRandomClock(nullptr);
    auto draws = [this] {
        RecordingRenderer renderer;
        SetSeedCounter(3);
        EXPECT_TRUE(Make(L"$小学数学题-加法", renderer));
        std::vector<std::wstring> texts;
        for (const Question& q : renderer.questions) texts.push_back(q.questionSide[0].text);
        return texts;
    };
    const std::vector<std::wstring> first = draws();
    EXPECT_NE(draws(), first);
}

// A question already on the card is drawn again while the pool has others.
TEST_F(CardDriver, QuestionsOfACardAreDistinctWhileThePoolAllows) {
    // A pool of 6 values must fill six questions with six distinct texts. A pool of 2 cannot, so
    // the six questions must still show both values.
    for (int32_t pool : {6, 2}) {
        QuestionGenerators g = FakeQuestions();
        g.operationLaw = [pool](const QuestionTemplate&) { return NumberQuestion(CSRandom::Next(0, pool)); };
        for (int32_t seed = 3; seed < 40; ++seed) {
            RecordingRenderer renderer;
            SetRandomClock(FixedClock);
            SetSeedCounter(seed);
            ASSERT_TRUE(Make(L"$小学数学题-加法", renderer, g));
            std::set<std::wstring> seen;
            for (const Question& q : renderer.questions) seen.insert(q.questionSide[0].text);
            EXPECT_EQ(renderer.questions.size(), 6u);
            EXPECT_EQ(seen.size(), static_cast<size_t>(pool)) << "seed " << seed;
        }
    }
    SetRandomClock(nullptr);
}

TEST_F(CardDriver, CardsThatFailWriteNothing) {
    struct Case {
        std::wstring card;
        const char* why;
    } cases[] = {
        {L"$未知", "not in the catalogue"},
        {L"小学数学题-加法", "name without its $"},
        {L"$其他-无类别", "no category word"},
        {L"$小学数学题-失败", "generator gives nothing"},
        {L"$小学数学题-零列", "no columns"},
        {L"$小学数学题-零题", "no questions"},
        {L"$小学数学题-太多", "more questions than any page holds"},
        {L"$小学数学题-缺键", "key count beyond the keys written"},
        {L"$汉字笔画-零题", "stroke card without questions"},
        {L"$提高注意力-零题", "attention card without questions"},
    };
    // Each refused card must fail before the renderer is called and must leave no page file.
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        EXPECT_FALSE(Make(c.card, renderer)) << c.why;
        EXPECT_EQ(renderer.calls, 0) << c.why;
        EXPECT_TRUE(NoPageFiles()) << c.why;
    }
}

TEST_F(CardDriver, BothCategoryWordsMakeAMathCard) {
    RecordingRenderer renderer;
    ASSERT_TRUE(Make(L"$小学数学题-提高注意力", renderer));
    EXPECT_EQ(renderer.category, L"math");
}

TEST_F(CardDriver, StrokeCardIsCutIntoFiveElementsPerQuestion) {
    RecordingRenderer renderer;
    ASSERT_TRUE(Make(L"$汉字笔画-一年级", renderer));
    EXPECT_EQ(renderer.category, L"strokes");
    // The catalogue asks for 2 questions and the fake returns 10 elements. The second question
    // therefore holds elements 5 to 9, which gives "5" first and "9" as its fifth answer.
    ASSERT_EQ(renderer.questions.size(), 2u);
    EXPECT_EQ(renderer.questions[1].questionSide.size(), 5u);
    EXPECT_EQ(renderer.questions[1].questionSide[0].text, L"5");
    EXPECT_EQ(renderer.questions[1].answerSide[4].text, L"9");

    // Characters ran out: fewer elements than the card cuts.
    fs::remove(Folder() / "题卡.wmf");
    fs::remove(Folder() / "答案.wmf");
    RecordingRenderer short_;
    // Nine elements are one short of the ten that two questions of five need, so the card is
    // refused.
    EXPECT_FALSE(Make(L"$汉字笔画-一年级", short_, FakeQuestions(9)));
    EXPECT_EQ(short_.calls, 0);
    EXPECT_TRUE(NoPageFiles());
}

TEST_F(CardDriver, AttentionCardReadsItsRules) {
    RecordingRenderer renderer;
    ASSERT_TRUE(Make(L"$提高注意力-读数字", renderer));
    EXPECT_EQ(renderer.category, L"attention");
    // Attention cards get scale 10 where the math card got 0.1.
    EXPECT_FLOAT_EQ(renderer.scale, 10.0f);
    EXPECT_EQ(renderer.attentionCount, 2u);
    EXPECT_EQ(renderer.rulesLines, (std::vector<std::wstring>{L"第一条", L"第二条"}));

    // The same renderer is reused. rulesLines is overwritten with an empty list because the named
    // section does not exist.
    ASSERT_TRUE(Make(L"$提高注意力-无规则", renderer));
    EXPECT_TRUE(renderer.rulesLines.empty());
}

TEST_F(CardDriver, AttentionCardWithoutItsRulesFileIsRefused) {
    // Without the rules table the attention card is refused before rendering.
    fs::remove(Folder() / "lib" / "TiXingShuoMing.txt");
    RecordingRenderer renderer;
    EXPECT_FALSE(Make(L"$提高注意力-读数字", renderer));
    EXPECT_EQ(renderer.calls, 0);
    EXPECT_TRUE(NoPageFiles());
}

TEST_F(CardDriver, PagesThatCannotBeWrittenLeaveNoFile) {
    RecordingRenderer partly;
    partly.outcome = RecordingRenderer::Outcome::kWritePartlyAndFail;
    // The renderer wrote only the question page, and the driver must remove it after the failure.
    EXPECT_FALSE(Make(L"$小学数学题-加法", partly));
    EXPECT_EQ(partly.calls, 1);
    EXPECT_TRUE(NoPageFiles());

    // The library's own renderer: a question page that cannot be written takes the answer page with it.
    ScopedGenerators fakes(FakeQuestions(), FakeAttention());
    CardRequest unwritable = Request();
    unwritable.questionPath = (dir_.path() / "missing" / "q.wmf").wstring();
    EXPECT_FALSE(GenerateTikaCard(BaseDir(), L"$小学数学题-加法", unwritable));
    EXPECT_TRUE(NoPageFiles());
}

// A failed card takes away the files it wrote, never what already stood at its paths.
TEST_F(CardDriver, FailedCardsRemoveOnlyTheFilesTheyWrote) {
    const fs::path question = Folder() / "题卡.wmf";
    const fs::path answer = Folder() / "答案.wmf";
    // Files standing before the call, which kFailUnwritten never marks as opened.
    WriteFileBytes(question, "earlier question");
    WriteFileBytes(answer, "earlier answer");
    RecordingRenderer unwritten;
    unwritten.outcome = RecordingRenderer::Outcome::kFailUnwritten;
    EXPECT_FALSE(Make(L"$小学数学题-加法", unwritten));
    EXPECT_EQ(unwritten.calls, 1);
    EXPECT_EQ(ReadFileBytes(question), "earlier question");
    EXPECT_EQ(ReadFileBytes(answer), "earlier answer");

    // The library's own renderer, with a folder named as the question page: the answer page it wrote
    // goes, the folder stays.
    fs::remove(question);
    // A directory at the question path makes that page fail to open. The answer page written next
    // must be removed, and the directory kept.
    fs::create_directory(question);
    ScopedGenerators fakes(FakeQuestions(), FakeAttention());
    EXPECT_FALSE(GenerateTikaCard(BaseDir(), L"$小学数学题-加法", Request()));
    EXPECT_TRUE(fs::is_directory(question));
    EXPECT_FALSE(fs::exists(answer));
}

class Exports : public CardDriver {
  protected:
    // A second program folder under `name` with this one's tables.
    fs::path CopiedFolder(const char* name) {
        const fs::path other = dir_.path() / name;
        fs::create_directories(other);
        fs::copy(Folder() / "lib", other / "lib");
        return other;
    }
    // The same with the catalogue holding `cardLine` alone.
    fs::path OtherFolder(const char* name, const std::string& cardLine) {
        const fs::path other = CopiedFolder(name);
        // The catalogue is replaced by this one card line, written as raw bytes with a CRLF
        // ending.
        WriteFileBytes(other / "lib" / "TiKaInfor.txt", "\xEF\xBB\xBF" + cardLine + "\r\n");
        return other;
    }
};

TEST_F(Exports, ErrorsNeverLeaveTheLibraryAndLeaveNoFile) {
    RecordingRenderer throwing;
    throwing.outcome = RecordingRenderer::Outcome::kThrow;
    ScopedGenerators fakes(FakeQuestions(), FakeAttention());
    ScopedCardRenderer use(throwing);
    const std::wstring base = BaseDir();
    const std::wstring card = L"$小学数学题-加法";
    const CardRequest r = Request();
    EXPECT_FALSE(
        GenerateTika(&base, &card, &r.questionPath, 496, 702, &r.answerPath, 496, 702, true, true, true));
    EXPECT_EQ(throwing.calls, 1);
    EXPECT_TRUE(NoPageFiles());
    // A caller's null pointers are refused.
    EXPECT_FALSE(GenerateTika(nullptr, &card, &r.questionPath, 496, 702, &r.answerPath, 496, 702, 1, 1, 1));
    // A zero question width is refused like a null pointer.
    EXPECT_FALSE(GenerateTika(&base, &card, &r.questionPath, 0, 702, &r.answerPath, 496, 702, 1, 1, 1));
}

TEST_F(Exports, AnswerSizeAndMiddleFlagChangeNothing) {
    RecordingRenderer renderer;
    ScopedGenerators fakes(FakeQuestions(), FakeAttention());
    ScopedCardRenderer use(renderer);
    const std::wstring base = BaseDir();
    const std::wstring card = L"$小学数学题-加法";
    const CardRequest r = Request();
    EXPECT_TRUE(
        GenerateTika(&base, &card, &r.questionPath, 496, 702, &r.answerPath, 10, 20, true, false, true));
    EXPECT_EQ(renderer.pageWidth, 496);
}

TEST_F(Exports, CallsFromTwoThreadsTakeTurns) {
    RecordingRenderer renderer;
    ScopedGenerators fakes(FakeQuestions(), FakeAttention());
    ScopedCardRenderer use(renderer);
    const std::wstring base = BaseDir();
    // Each thread writes its own pair of files, so the threads share only the tables and the
    // renderer.
    auto worker = [&](const std::wstring& card, int n) {
        const std::wstring question = PathToWide(Folder() / ("q" + std::to_string(n)));
        const std::wstring answer = PathToWide(Folder() / ("a" + std::to_string(n)));
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(GenerateTika(&base, &card, &question, 496, 702, &answer, 496, 702, true, true, true));
    };
    // Emptied tables make the first calls load them again, so loading also happens while both
    // threads run.
    ClearLibraryTables();  // table loading happens under the lock too
    std::thread a(worker, L"$小学数学题-加法", 1);
    std::thread b(worker, L"$提高注意力-读数字", 2);
    a.join();
    b.join();
    // 20 calls from each of two threads; no overlap means the calls ran one after another.
    EXPECT_EQ(renderer.calls, 40);
    EXPECT_FALSE(renderer.overlapped);
}

// One file given for both pages would end as the answer page alone: refused, the file untouched.
TEST_F(Exports, OneFileForBothPagesIsRefused) {
    RecordingRenderer renderer;
    ScopedGenerators fakes(FakeQuestions(), FakeAttention());
    ScopedCardRenderer use(renderer);
    const std::wstring base = BaseDir();
    const std::wstring card = L"$小学数学题-加法";
    const fs::path page = Folder() / "题卡.wmf";
    // A directory link to the folder itself, so a path through it names the same page file.
    fs::create_directory_symlink(Folder(), Folder() / "链接");
    const struct {
        std::wstring answer;
        const char* what;
    } cases[] = {
        {PathToWide(page), "the same path"},
        {PathToWide(Folder() / "." / "题卡.wmf"), "the same file through \".\""},
        {PathToWide(Folder() / "lib" / ".." / "题卡.wmf"), "the same file through \"..\""},
        {PathToWide(Folder() / "链接" / "题卡.wmf"), "the same file through a link"},
    };
    for (const auto& c : cases) {
        // The page is rewritten each round so an unchanged content proves the refused call left it
        // alone.
        WriteFileBytes(page, "earlier page");
        const std::wstring question = PathToWide(page);
        EXPECT_FALSE(GenerateTika(&base, &card, &question, 496, 702, &c.answer, 496, 702, true, true, true))
            << c.what;
        EXPECT_EQ(ReadFileBytes(page), "earlier page") << c.what;
    }
    // A last link whose target does not exist yet leads to that target all the same.
    const fs::path fresh = Folder() / "新题卡.wmf";
    const fs::path link = Folder() / "答案链接.wmf";
    const fs::path linkToLink = Folder() / "链接的链接.wmf";
    // A relative link to a file that does not exist yet, and a second link to that link.
    fs::create_symlink("新题卡.wmf", link);
    fs::create_symlink(link, linkToLink);
    const struct {
        fs::path question;
        fs::path answer;
        const char* what;
    } unmade[] = {
        {fresh, link, "the answer a link to the question"},
        {link, fresh, "the question a link to the answer"},
        {fresh, linkToLink, "the answer a link to a link to the question"},
    };
    for (const auto& c : unmade) {
        const std::wstring question = PathToWide(c.question);
        const std::wstring answer = PathToWide(c.answer);
        EXPECT_FALSE(GenerateTika(&base, &card, &question, 496, 702, &answer, 496, 702, true, true, true))
            << c.what;
        // The common target must not be created by any of these calls.
        EXPECT_FALSE(fs::exists(fresh)) << c.what;
    }
    // Every aliasing case is refused before rendering.
    EXPECT_EQ(renderer.calls, 0);
}

// Each call reads the tables of the program folder it names; a folder whose tables cannot be read
// makes no card.
TEST_F(Exports, EachCallUsesTheTablesOfTheFolderItNames) {
    RecordingRenderer renderer;
    ScopedGenerators fakes(FakeQuestions(), FakeAttention());
    ScopedCardRenderer use(renderer);
    const fs::path other = OtherFolder("另一个", "$小学数学题-加法;0;0;2;6;;;50;0;另一个文件夹;填空;1;lawB;");
    // A copy of the tables without ConcentrationLib.txt, which makes even a math card fail.
    const fs::path withoutAttention = CopiedFolder("缺一个表");
    fs::remove(withoutAttention / "lib" / "ConcentrationLib.txt");

    const std::wstring card = L"$小学数学题-加法";
    const CardRequest r = Request();
    auto make = [&](const fs::path& folder) {
        const std::wstring base = PathToWide(folder);
        // Cleared before each call so a title left from an earlier call cannot pass the check.
        renderer.title.clear();
        return GenerateTika(&base, &card, &r.questionPath, 496, 702, &r.answerPath, 496, 702, true, true,
                            true);
    };
    ASSERT_TRUE(make(Folder()));
    EXPECT_EQ(renderer.title, L"加法练习");
    // The first call's files are removed so the failing calls are judged by NoPageFiles alone.
    fs::remove(Folder() / "题卡.wmf");
    fs::remove(Folder() / "答案.wmf");
    const struct {
        fs::path folder;
        const char* what;
    } failing[] = {{dir_.path() / "不存在", "a folder that does not exist"},
                   {withoutAttention, "a folder without one of the tables"}};
    for (const auto& f : failing) {
        EXPECT_FALSE(make(f.folder)) << f.what;
        EXPECT_TRUE(NoPageFiles()) << f.what;
    }
    ASSERT_TRUE(make(other));
    EXPECT_EQ(renderer.title, L"另一个文件夹");
    EXPECT_EQ(renderer.questions.at(0).questionSide.at(0).text[0], L'2');  // lawB only
    // Back in the first folder the first folder's tables are used again, not those read last.
    ASSERT_TRUE(make(Folder()));
    EXPECT_EQ(renderer.title, L"加法练习");
}

// Two threads naming two folders each get their own folder's cards.
TEST_F(Exports, CallsFromTwoThreadsForTwoFoldersUseTheirOwnTables) {
    RecordingRenderer renderer;
    ScopedGenerators fakes(FakeQuestions(), FakeAttention());
    ScopedCardRenderer use(renderer);
    // The other folder's catalogue holds only 另一个, so each card exists in just one folder.
    const fs::path other = OtherFolder("另一个", "$小学数学题-另一个;0;0;2;6;;;50;0;另一个;填空;1;lawB;");
    auto worker = [&](const fs::path& folder, const std::wstring& card, int n) {
        const std::wstring base = PathToWide(folder);
        const std::wstring question = PathToWide(Folder() / ("q" + std::to_string(n)));
        const std::wstring answer = PathToWide(Folder() / ("a" + std::to_string(n)));
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(GenerateTika(&base, &card, &question, 496, 702, &answer, 496, 702, true, true, true))
                << kvr::WideToUtf8(card) << ", call " << i;
    };
    std::thread a(worker, Folder(), L"$小学数学题-加法", 1);
    std::thread b(worker, other, L"$小学数学题-另一个", 2);
    a.join();
    b.join();
    EXPECT_EQ(renderer.calls, 40);
    EXPECT_FALSE(renderer.overlapped);
}

// SetBihuaFunc stores the stroke and outline callbacks in two globals and returns the first one.
TEST(SetBihuaFunc, KeepsBothAndReturnsTheFirst) {
    BihuaFunc strokes = [](const std::wstring*, std::wstring* reply) { return *reply = L"a", true; };
    BihuaFunc outline = [](const std::wstring*, std::wstring*) { return false; };
    EXPECT_EQ(SetBihuaFunc(strokes, outline), strokes);
    EXPECT_EQ(g_strokeKindsCallback, strokes);
    EXPECT_EQ(g_glyphOutlineCallback, outline);
    EXPECT_EQ(SetBihuaFunc(nullptr, outline), nullptr);
    EXPECT_EQ(g_strokeKindsCallback, nullptr);
    EXPECT_EQ(g_glyphOutlineCallback, outline);
    // Cleared so later tests start without host callbacks.
    SetBihuaFunc(nullptr, nullptr);
}
