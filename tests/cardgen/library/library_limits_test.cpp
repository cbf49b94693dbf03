// Counts from the library files beyond what a page holds: the records are rejected before anything
// is generated, so the card fails at once instead of crashing, stalling or writing a huge page.
#include "cardgen/library/library_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cardgen/card_driver.h"
#include "cardgen/library/question_registry.h"
#include "cardgen/pages/attention_generators.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/tools/lib_check.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/lib_fixture.h"
#include "tests/cardgen/page_fit.h"
#include "tests/cardgen/shipped_cards.h"

namespace pelgrum {
namespace {

// Generates one card from the test's own library folder onto a fixed 496 by 702 page, writing
// question and answer files into that folder so a test can then check that none was created.
class OversizedRecords : public LibFolder {
  protected:
    bool MakeCard(const std::wstring& card) {
        CardRequest request;
        request.questionPath = PathToWide(Folder() / "q.wmf");
        request.answerPath = PathToWide(Folder() / "a.wmf");
        request.pageWidth = 496;
        request.pageHeight = 702;
        return GenerateTikaCard(BaseDir(), card, request);
    }
};

// The records carry counts such as 46341 rows and columns in the grid item, 10000000 digits to
// read, 1000 columns or an integer 1 of 100000. Each card must return false and leave no question
// file.
TEST_F(OversizedRecords, CardsFailCleanly) {
    WriteLib("TiKaInfor.txt", {"$提高注意力-宫格;4;4;1;1;;;170;0;规则;宫格填数字;1;宫格;",
                               "$提高注意力-读数字;0;0;1;1;;;110;0;规则;单表字符串;1;读数字;",
                               "$提高注意力-数字串;0;0;1;1;;;110;0;规则;双表字符串;1;数字串;",
                               "$提高注意力-连加;3;100000;1;3;;;120;0;规则;单行加减法;1;连加;",
                               "$小学数学题-连加;0;0;1;1;;;120;0;连加;填空;1;连加算式;",
                               "$小学数学题-多列;0;0;1000;10;;;120;0;多列;填空;1;连加算式;"});
    WriteLib("ConcentrationLib.txt",
             {"宫格;0;;1;视觉分辨/填数字;46341;46341;;;", "读数字;10000000;;0;读数字;0;0;;;",
              "数字串;10;;0;视觉分辨/数字串数目;3000;3000;;;", "连加;0;;0;加减法;1;0;加法;;"});
    WriteLib("TikaLib.txt",
             {"连加算式;0;0;100;0;0;100000;100;1;3;0;0;0;0;0;0;算式;整数;加法运算;普通加法;挖空填空;;;;;;;;"
              ";;;;;;从大到小;真分数;无括号;;;;;;;;;;\\lib\\ShengZiBiao.txt;;"});
    WriteLib("TiXingShuoMing.txt", {"规则", "第一条", "第二条", "$"});
    for (const wchar_t* card : {L"$提高注意力-宫格", L"$提高注意力-读数字", L"$提高注意力-数字串",
                                L"$提高注意力-连加", L"$小学数学题-连加", L"$小学数学题-多列"}) {
        EXPECT_FALSE(MakeCard(card)) << kvr::WideToUtf8(card);
        // Checked after every card, so each refusal must come before the question file is created.
        EXPECT_FALSE(std::filesystem::exists(Folder() / "q.wmf"));
    }
}

// 46341 × 46341 = 2,147,488,281, just above the int32 maximum of 2,147,483,647, while 46340² =
// 2,147,395,600 still fits. A rows-by-columns product at these sizes does not fit a 32-bit
// integer, so both generators must refuse.
TEST(GridSizes, ProductsBeyondIntegersAreRefused) {
    AttentionItem item;
    item.integer = {0, 1, 46341, 46341};
    AttentionQuestion out;
    EXPECT_FALSE(GenerateNumberGridFill(item, out));
    item.integer = {10, 0, 46341, 46341};
    EXPECT_FALSE(GenerateDigitPairCount(item, out));
}

// A problem reads "name value is outside low..high", and empty text means in range. Text 1 picks
// which limits apply, here rows 0..12 for the grid fill, so 4 by 4 passes and 46341 rows are
// named.
TEST(LibraryLimits, ShippedSizesPassAndPageSizesAreNamed) {
    AttentionItem item;
    item.text[1] = L"视觉分辨/填数字";
    item.integer = {0, 1, 4, 4};
    EXPECT_EQ(AttentionItemLimitProblem(item), "");
    item.integer = {0, 1, 46341, 4};
    EXPECT_EQ(AttentionItemLimitProblem(item), "rows 46341 is outside 0..12");
    CardInfo card;
    card.questionCount = 20;
    card.columns = 2;
    EXPECT_EQ(CardLimitProblem(card, false), "");
    card.columns = 1000;
    EXPECT_EQ(CardLimitProblem(card, false), "columns 1000 is outside 1..6");
    card.integer = {3, 100000};
    EXPECT_EQ(CardLimitProblem(card, true), "integer 1 100000 is outside 0..32");
}

// Checks that kMaxFactoredNumber is as high as the list allows: no number up to it has more
// divisors than kMaxListedNumbers, while the number after it does.
TEST(LibraryLimits, EveryNumberUpToTheFactorLimitHasAListThatFits) {
    const size_t last = static_cast<size_t>(kMaxFactoredNumber) + 1;
    std::vector<int64_t> divisors(last + 1, 0);
    // Each d adds one to every multiple, so divisors[12] ends at 6 (1, 2, 3, 4, 6, 12). Index 0 is
    // never touched and stays 0.
    for (size_t d = 1; d <= last; ++d)
        for (size_t n = d; n <= last; n += d) ++divisors[n];
    // The range stops before last, so the maximum covers 0..kMaxFactoredNumber only. The streamed
    // offset is the number that reaches it.
    const auto most = std::max_element(divisors.begin(), divisors.end() - 1);
    EXPECT_LE(*most, kMaxListedNumbers) << most - divisors.begin();
    EXPECT_GT(divisors[last], kMaxListedNumbers);
}

// One field of a record in the copied library: file, key, field index (0 = the key), value. In
// ConcentrationLib.txt fields 1, 3, 5 and 6 are integers 0 to 3; in TiKaInfor.txt fields 1 and 2
// are integers 0 and 1, field 3 the columns and field 4 the question count.
struct Field {
    const char* file;
    const char* key;
    size_t index;
    int32_t value;
};

constexpr char kItems[] = "ConcentrationLib.txt";
constexpr char kCards[] = "TiKaInfor.txt";

// Reset copies the shipped library and applies edits, Problems asks the library checker, Fault
// draws the card several times looking for layout faults, and Keep saves pages on request.
class AtTheLimits : public ShippedCards {
  protected:
    void SetUp() override {
        ShippedCards::SetUp();
        if (HasFatalFailure()) return;
        SetRandomClock(FixedClock);
        // Null when KVR_KEEP_PAGES is unset, which makes Keep do nothing.
        keep_ = std::getenv("KVR_KEEP_PAGES");
    }
    void TearDown() override {
        SetRandomClock(nullptr);
        ShippedCards::TearDown();
    }

    // Rewrites one field of one record in place and keeps every other byte, so the file's encoding
    // and line endings stay as shipped.
    void Set(const Field& field) {
        const std::filesystem::path path = base_ / "lib" / field.file;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string key = field.key + std::string(";");
        // The newline in front makes the record start a line, and the trailing ";" stops a key
        // from matching a longer key that begins with it.
        size_t start = bytes.find("\n" + key);
        // A record on the first line has no newline before it, so it is matched after three
        // leading bytes. start becomes 2 so that the increment below lands on byte 3, just as it
        // lands after the newline otherwise.
        if (start == std::string::npos && bytes.compare(3, key.size(), key) == 0) start = 2;
        ASSERT_NE(start, std::string::npos) << field.key;
        ++start;
        size_t from = start;
        // Each step moves past the next ";". For index 3 in "宫格;0;;1;..." three steps put from at
        // the "1", and index 0 replaces the key itself.
        for (size_t i = 0; i < field.index; ++i) from = bytes.find(';', from) + 1;
        const size_t to = bytes.find(';', from);
        // The old field is replaced by the value's decimal text, and the bytes from the closing
        // ";" onward are kept.
        WriteFileBytes(path, bytes.substr(0, from) + std::to_string(field.value) + bytes.substr(to));
    }

    // The shipped library with the given fields changed.
    void Reset(const std::vector<Field>& fields) {
        // Clears the loaded tables, then replaces the lib folder with a fresh shipped copy, so
        // each case sees only its own edits.
        ClearLibraryTables();
        std::filesystem::remove_all(base_ / "lib");
        std::filesystem::copy(std::filesystem::path(std::getenv("KVR_TEST_SOURCE_DIR")) / "data" / "lib",
                              base_ / "lib", std::filesystem::copy_options::recursive);
        for (const Field& field : fields) Set(field);
    }

    // Returns every problem the checker reports, one per line; empty text means the library
    // passed.
    std::string Problems() {
        std::vector<std::string> problems;
        CheckLibraryFolder(PathToWide(base_), problems);
        std::string text;
        for (const std::string& p : problems) text += p + "\n";
        return text;
    }

    // The first fault of the card over several draws, or empty: a box cut by the page's edge
    // counts too.
    std::string Fault(const std::wstring& card) {
        // Seed counters 3 to 10 give eight draws, and the draw number in the result recovers the
        // seed as 3 + draw.
        for (int32_t draw = 0; draw < 8; ++draw) {
            SetSeedCounter(3 + draw);
            const auto pages = RecordCard(card, dir_.path() / "q.emf", dir_.path() / "a.emf");
            std::string fault = CardFault(pages);
            for (size_t p = 0; p < pages.size() && fault.empty(); ++p) fault = ShapeOffPage(pages[p]);
            if (!fault.empty()) return "draw " + std::to_string(draw) + ", " + fault;
        }
        return {};
    }

    // With KVR_KEEP_PAGES set, the pages at the limit are kept there to be looked at.
    void Keep(const std::wstring& card, const std::string& name) {
        if (!keep_) return;
        // Seed 3 is draw 0 of Fault, so a kept card matches the first draw checked.
        SetSeedCounter(3);
        const std::filesystem::path folder(keep_);
        ASSERT_TRUE(GenerateCard(card, folder / (name + "_q.emf"), folder / (name + "_a.emf")));
    }

    const char* keep_ = nullptr;
};

// Each card with its counts at their limits together fits the page, passes the checker and is
// drawn; each count one further is refused by the card and named by the checker.
TEST_F(AtTheLimits, CardsFitAtTheLimitAndAreRefusedBeyondIt) {
    struct Over {
        Field field;
        std::string problem;
    };
    // For 图形五行六列, 5 rows by 6 columns make 30 figures, the most allowed, and 6 rows make 36. For
    // 连加个位数 the rows are integer 0 times the question count: with the shipped count of 3, integer
    // 0 at 4 or 6 gives 12 or 18, and with integer 0 at 1, nine questions fit but ten do not. For
    // 宫格四乘四, integer 2 at 9 with 4 columns gives 36 cells and 10 gives 40. With integer 1 at 0 the
    // limits drop to 16 cells and 2 questions.
    struct Case {
        const wchar_t* card;
        std::vector<Field> limit;
        std::vector<Over> over;
    } cases[] = {
        {L"$提高注意力-读数字",
         {{kItems, "读数字100", 1, 379}},
         {{{kItems, "读数字100", 1, 380}, "digit count 380 is outside 0..379"}}},
        {L"$提高注意力-填数字",
         {{kItems, "填数字23位", 3, 29}, {kItems, "填数字23位", 5, 8}, {kItems, "填数字23位", 6, 29}},
         {{{kItems, "填数字23位", 3, 30}, "blanks per row 30 is outside 0..29"},
          {{kItems, "填数字23位", 5, 9}, "rows 9 is outside 0..8"},
          {{kItems, "填数字23位", 6, 30}, "digits per row 30 is outside 0..29"}}},
        {L"$提高注意力-数字串数目",
         {{kItems, "数字串65", 1, 246}, {kItems, "数字串65", 5, 17}, {kItems, "数字串65", 6, 29}},
         {{{kItems, "数字串65", 1, 247}, "pairs planted 247 is outside 0..246"},
          {{kItems, "数字串65", 5, 18}, "rows 18 is outside 0..17"},
          {{kItems, "数字串65", 6, 30}, "digits per row 30 is outside 0..29"}}},
        {L"$提高注意力-数图形",
         {{kItems, "图形五行六列", 5, 5}, {kItems, "图形五行六列", 6, 6}},
         {{{kItems, "图形五行六列", 5, 6}, "figures (rows x columns) 36 is outside 0..30"},
          {{kItems, "图形五行六列", 5, 12}, "figures (rows x columns) 72 is outside 0..30"}}},
        // The card's integer 1 picks the cell width of the digits: wider cells for fewer digits.
        {L"$提高注意力-找不同数字",
         {{kCards, "$提高注意力-找不同数字", 2, 4},
          {kItems, "不同数字六位", 1, 4},
          {kCards, "$提高注意力-找不同数字", 4, 28}},
         {{{kItems, "不同数字六位", 1, 5}, "digit count 5 is outside 0..4"},
          {{kCards, "$提高注意力-找不同数字", 4, 29}, "question count 29 is outside 1..28"}}},
        {L"$提高注意力-找不同数字",
         {{kCards, "$提高注意力-找不同数字", 2, 7},
          {kItems, "不同数字六位", 1, 7},
          {kCards, "$提高注意力-找不同数字", 4, 28}},
         {{{kItems, "不同数字六位", 1, 8}, "digit count 8 is outside 0..7"},
          {{kCards, "$提高注意力-找不同数字", 2, 8}, "digits per row (integer 1) 8 is outside 0..7"}}},
        {L"$提高注意力-找相同序列",
         {{kItems, "相同序列", 1, 10}, {kCards, "$提高注意力-找相同序列", 2, 3}},
         {{{kItems, "相同序列", 1, 11}, "lines per group 11 is outside 0..10"},
          {{kCards, "$提高注意力-找相同序列", 2, 4}, "groups per row (integer 1) 4 is outside 0..3"}}},
        {L"$提高注意力-数独",
         {{kItems, "数独四十空", 1, 81}},
         {{{kItems, "数独四十空", 1, 82}, "cells to empty 82 is outside 0..81"}}},
        {L"$提高注意力-连加个位数",
         {{kCards, "$提高注意力-连加个位数", 2, 24}},
         {{{kCards, "$提高注意力-连加个位数", 1, 4}, "rows (integer 0 x question count) 12 is outside 0..9"},
          {{kCards, "$提高注意力-连加个位数", 1, 6}, "rows (integer 0 x question count) 18 is outside 0..9"},
          {{kCards, "$提高注意力-连加个位数", 2, 25}, "cells per row (integer 1) 25 is outside 0..24"},
          {{kCards, "$提高注意力-连加个位数", 3, 2}, "columns 2 is outside 1..1"}}},
        {L"$提高注意力-连加个位数",
         {{kCards, "$提高注意力-连加个位数", 1, 1},
          {kCards, "$提高注意力-连加个位数", 4, 9},
          {kCards, "$提高注意力-连加个位数", 2, 24}},
         {{{kCards, "$提高注意力-连加个位数", 4, 10},
           "rows (integer 0 x question count) 10 is outside 0..9"}}},
        {L"$提高注意力-连减个位数",
         {{kCards, "$提高注意力-连减个位数", 2, 24}},
         {{{kCards, "$提高注意力-连减个位数", 4, 3},
           "row pairs (integer 0 x question count) 9 is outside 0..6"},
          {{kCards, "$提高注意力-连减个位数", 2, 25}, "cells per row (integer 1) 25 is outside 0..24"},
          {{kCards, "$提高注意力-连减个位数", 3, 2}, "columns 2 is outside 1..1"}}},
        {L"$提高注意力-连减个位数",
         {{kCards, "$提高注意力-连减个位数", 1, 1},
          {kCards, "$提高注意力-连减个位数", 4, 6},
          {kCards, "$提高注意力-连减个位数", 2, 24}},
         {{{kCards, "$提高注意力-连减个位数", 4, 7},
           "row pairs (integer 0 x question count) 7 is outside 0..6"}}},
        {L"$提高注意力-宫格填数字4x4",
         {{kCards, "$提高注意力-宫格填数字4x4", 1, 9},
          {kCards, "$提高注意力-宫格填数字4x4", 4, 1},
          {kItems, "宫格四乘四", 5, 9}},
         {{{kItems, "宫格四乘四", 5, 10}, "cells (rows x columns) 40 is outside 0..36"},
          {{kCards, "$提高注意力-宫格填数字4x4", 1, 10},
           "grid rows (integer 0 x question count) 10 is outside 0..9"},
          {{kCards, "$提高注意力-宫格填数字4x4", 4, 2},
           "grid rows (integer 0 x question count) 18 is outside 0..9"},
          {{kCards, "$提高注意力-宫格填数字4x4", 3, 2}, "columns 2 is outside 1..1"}}},
        {L"$提高注意力-宫格填数字4x4",
         {{kItems, "宫格四乘四", 3, 0}},
         {{{kCards, "$提高注意力-宫格填数字4x4", 4, 3}, "question count 3 is outside 1..2"},
          {{kItems, "宫格四乘四", 6, 5}, "cells (rows x columns) 20 is outside 0..16"}}},
        {L"$提高注意力-宫格填数字5x5",
         {{kItems, "宫格五乘五", 3, 0}},
         {{{kItems, "宫格五乘五", 6, 6}, "cells (rows x columns) 30 is outside 0..25"}}},
    };
    // Numbers the cases for the trace and the kept page names, going up once per case in the Keep
    // call.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(kvr::WideToUtf8(c.card) + " case " + std::to_string(index));
        Reset(c.limit);
        EXPECT_EQ(Problems(), "");
        EXPECT_EQ(Fault(c.card), "");
        Keep(c.card, "limit" + std::to_string(index++));
        for (const Over& over : c.over) {
            SCOPED_TRACE(over.problem);
            // Each over-field starts again from the limit set, so only one count at a time goes
            // past its limit.
            Reset(c.limit);
            Set(over.field);
            EXPECT_NE(Problems().find(over.problem), std::string::npos) << Problems();
            EXPECT_FALSE(GenerateCard(c.card, dir_.path() / "q.emf", dir_.path() / "a.emf"));
            EXPECT_FALSE(std::filesystem::exists(dir_.path() / "q.emf"));
        }
    }
}

}  // namespace
}  // namespace pelgrum
