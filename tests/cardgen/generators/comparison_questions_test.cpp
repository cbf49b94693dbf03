/*
 * Tests the comparison-question generator and its helpers against values computed here. Templates
 * are built field by field, and CSRandom is reseeded before each generation. Each pair is a
 * question list with one 填空 blank and an answer list equal to it, except that the blank holds 大于号,
 * 小于号 or 等号. CheckPair recomputes that symbol from exact sums of both sides. Further tests pin the
 * range-narrowing, digit and decimal-text helpers to fixed outputs and run every shipped
 * comparison key through the registry.
 */
#include "cardgen/generators/comparison_questions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "cardgen/library/library_files.h"
#include "cardgen/library/question_registry.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/text/text_codec.h"

namespace pelgrum {
namespace {

// The multiplication wraps modulo 2^32, which spreads consecutive test seeds apart. Seed 0 stays
// 0.
void SeedFrom(uint32_t seed) {
    CSRandom::Seed(seed * 2654435761u);
}

// Text[20] stays at proper fractions, since UnsupportedTemplatesGiveNothing expects nothing once
// it becomes 假分数.
QuestionTemplate Template(const wchar_t* kind, const wchar_t* numberType, int32_t lo, int32_t hi) {
    QuestionTemplate t;
    t.text[0] = L"比较大小";
    t.text[7] = kind;
    t.text[1] = numberType;
    t.text[20] = L"真分数";
    t.integer[0] = lo;
    t.integer[1] = hi;
    t.integer[4] = 2;
    t.integer[7] = 3;
    return t;
}

// The result is bounded by integer 6 (smallest) and integer 5 (largest).
QuestionTemplate Addition(int32_t largest, int32_t smallest) {
    QuestionTemplate t = Template(L"两个算式比较大小", L"整数", 0, 100);
    t.text[2] = L"加法运算";
    t.text[3] = L"普通加法";
    t.integer[5] = largest;
    t.integer[6] = smallest;
    return t;
}

// A quantity as an exact rational: integers, decimal texts and "n,d" fraction texts.
struct Rational {
    // Left unreduced, and the denominator stays positive for every text Exact reads.
    long long n = 0, d = 1;
};

// For example, "3,4" becomes 3/4 and "7" becomes 7/1. Each decimal place adds a digit and a factor
// of ten, so "2.05" goes 2/1, 20/10, then 205/100.
Rational Exact(const object& item) {
    const std::wstring text = item.ToString();
    const size_t comma = text.find(L',');
    if (comma != std::wstring::npos)
        return {std::stoll(text.substr(0, comma)), std::stoll(text.substr(comma + 1))};
    const size_t point = text.find(L'.');
    if (point == std::wstring::npos) return {std::stoll(text), 1};
    Rational r{std::stoll(text.substr(0, point)), 1};
    for (wchar_t c : text.substr(point + 1)) {
        r.n = r.n * 10 + (c - L'0');
        r.d *= 10;
    }
    return r;
}

// The value of an expression's items: numbers joined by 加号 (the only operation used here).
Rational Sum(const ArrayList& items, int32_t from, int32_t to) {
    // Cross-multiplies without reducing, so 0.5 + 0.25 gives 750/1000. The arguments from and to
    // bound one side of the blank.
    Rational sum;
    for (int32_t i = from; i < to; ++i) {
        if (items[i].ToString() == L"加号") continue;
        const Rational r = Exact(items[i]);
        sum = {sum.n * r.d + r.n * sum.d, sum.d * r.d};
    }
    return sum;
}

std::wstring Expected(const Rational& a, const Rational& b) {
    // The order holds because both denominators are positive. For example, 1/2 against 2/5
    // compares 5 with 4 and gives 大于号.
    const long long l = a.n * b.d, r = b.n * a.d;
    return l < r ? L"小于号" : (l > r ? L"大于号" : L"等号");
}

// Checks the pair's shape and its answer against an independent exact evaluation.
void CheckPair(const ArrayList* pair) {
    // Item 0 is the question list and item 1 the answer list. They must match everywhere but the
    // single blank, and the blank may not come first, so the left side is never empty.
    ASSERT_NE(pair, nullptr);
    const ArrayList& q = *(*pair)[0].List();
    const ArrayList& a = *(*pair)[1].List();
    ASSERT_EQ(q.Count(), a.Count());
    int32_t blank = -1;
    for (int32_t i = 0; i < q.Count(); ++i) {
        if (q[i].ToString() == L"填空") {
            ASSERT_EQ(blank, -1);
            blank = i;
        } else {
            EXPECT_EQ(q[i].ToString(), a[i].ToString());
        }
    }
    ASSERT_GT(blank, 0);
    EXPECT_EQ(a[blank].ToString(), Expected(Sum(q, 0, blank), Sum(q, blank + 1, q.Count())))
        << kvr::WideToUtf8(q[0].ToString() + L" ? " + q[blank + 1].ToString());
}

TEST(Comparison, TwoNumbersAnswerExactly) {
    QuestionTemplate simple = Template(L"两个数比较大小", L"分数", 2, 12);
    simple.text[26] = L"初级";
    const QuestionTemplate cases[] = {
        Template(L"两个数比较大小", L"整数", 0, 20),
        Template(L"两个数比较大小", L"整数", 5, 6),
        Template(L"两个数比较大小", L"小数", 0, 20),
        Template(L"两个数比较大小", L"分数", 2, 12),
        simple,
        Template(L"两个数比较大小", L"分数", 0, 12),  // denominators below 2 are drawn again
    };
    for (const QuestionTemplate& t : cases) {
        SCOPED_TRACE(kvr::WideToUtf8(t.text[1] + t.text[26]) + " " + std::to_string(t.integer[0]));
        std::set<std::wstring> symbols;
        for (uint32_t seed = 0; seed < 400; ++seed) {
            SeedFrom(seed);
            std::unique_ptr<ArrayList> pair = GenerateComparison(t, QuestionTemplate());
            CheckPair(pair.get());
            if (pair) symbols.insert((*(*pair)[1].List())[1].ToString());
        }
        // A range of width 1 may give a single symbol. Any wider range must give at least two
        // across the seeds.
        EXPECT_GE(symbols.size(), t.integer[1] - t.integer[0] == 1 ? 1u : 2u) << kvr::WideToUtf8(t.text[1]);
    }
}

TEST(Comparison, UnsupportedTemplatesGiveNothing) {
    QuestionTemplate reversed = Template(L"两个数比较大小", L"整数", 9, 3);
    QuestionTemplate improper = Template(L"两个数比较大小", L"分数", 2, 12);
    improper.text[20] = L"假分数";
    QuestionTemplate oneOperand = Template(L"一个算式和一个数比较大小", L"整数", 0, 100);
    oneOperand.integer[4] = 1;
    // A range too narrow for two different fractions: drawn until the bound, then nothing.
    QuestionTemplate stuck = Template(L"两个数比较大小", L"分数", 3, 4);
    stuck.text[26] = L"初级";
    for (const QuestionTemplate& t :
         {reversed, improper, oneOperand, Template(L"比一比", L"整数", 0, 9),
          Template(L"两个数比较大小", L"百分数", 0, 9), Template(L"一个算式和一个数比较大小", L"小数", 0, 9)})
        EXPECT_EQ(GenerateComparison(t, QuestionTemplate()), nullptr);
    // The narrow range must fail for some of the 40 seeds, and any pair it does make must still be
    // correct.
    int failed = 0;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        SeedFrom(seed);
        std::unique_ptr<ArrayList> pair = GenerateComparison(stuck, QuestionTemplate());
        if (pair) CheckPair(pair.get());
        failed += !pair;
    }
    EXPECT_GT(failed, 0);
}

TEST(Comparison, ExpressionsAgainstNumbersAndEachOther) {
    QuestionTemplate withNumber = Addition(100, 1);
    withNumber.text[7] = L"一个算式和一个数比较大小";
    for (uint32_t seed = 0; seed < 300; ++seed) {
        SeedFrom(seed);
        CheckPair(GenerateComparison(withNumber, QuestionTemplate()).get());
        // The second template supplies the expression on the right side.
        CheckPair(GenerateComparison(Addition(100, 1), Addition(90, 20)).get());
    }
    // The second template alone names no operation: nothing to compare with.
    EXPECT_EQ(GenerateComparison(Addition(100, 1), QuestionTemplate()), nullptr);
}

TEST(Comparison, SecondResultRangeNarrowsTowardsTheFirst) {
    // The first expression is 30 加号 10 with result 40. A second range of 20 to 100 narrows to 37
    // to 43, a range fixed at 41 lowers its smallest to 40, and multiplication leaves the range as
    // given.
    ArrayList first;
    first.Add(object::FromInt(30));
    first.AddString(L"加号");
    first.Add(object::FromInt(10));
    first.Add(object::FromInt(40));
    QuestionTemplate second = Addition(100, 20);
    NarrowSecondResultRange(&first, Addition(100, 1), second);
    EXPECT_EQ(second.integer[6], 37);
    EXPECT_EQ(second.integer[5], 43);
    QuestionTemplate tight = Addition(41, 41);
    NarrowSecondResultRange(&first, Addition(100, 1), tight);
    EXPECT_EQ(tight.integer[5], 41);
    EXPECT_EQ(tight.integer[6], 40);
    QuestionTemplate products = Addition(100, 20);
    products.text[2] = L"乘法运算";
    QuestionTemplate firstProducts = Addition(100, 1);
    firstProducts.text[2] = L"乘法运算";
    NarrowSecondResultRange(&first, firstProducts, products);
    EXPECT_EQ(products.integer[5], 100);
    EXPECT_EQ(products.integer[6], 20);
}

TEST(Comparison, DigitsReversedAndDecimalTexts) {
    const std::pair<int32_t, int32_t> reversals[] = {{123, 321}, {120, 120}, {102, 10}, {1200, 1200},
                                                     {23, 32},   {7, 7},     {0, 0}};
    for (const auto& [n, expected] : reversals) EXPECT_EQ(ReverseDigits(n), expected) << n;
    EXPECT_EQ(CompareDecimalTexts(L"0.30", L"0.3"), 0);
    EXPECT_EQ(CompareDecimalTexts(L"2.5", L"2.05"), 1);
    EXPECT_EQ(CompareDecimalTexts(L"01.5", L"1.49"), 1);
    EXPECT_EQ(CompareDecimalTexts(L"9.99", L"10"), -1);
    std::set<std::wstring> near;
    // Over 400 seeds, the texts made near 3.5 must be exactly these seven.
    for (uint32_t seed = 0; seed < 400; ++seed) {
        SeedFrom(seed);
        near.insert(MakeNearDecimalText(L"3", L"5", 3.5));
    }
    EXPECT_EQ(near, (std::set<std::wstring>{L"4.5", L"3.6", L"3.05", L"5.3", L"3.5", L"35.0", L"0.35"}));
    std::set<std::wstring> plusOne;
    for (uint32_t seed = 0; seed < 400; ++seed) {
        SeedFrom(seed);
        plusOne.insert(MakeNearDecimalText(L"0", L"25", 0.25));
    }
    EXPECT_TRUE(plusOne.count(L"0.26"));
    EXPECT_TRUE(plusOne.count(L"25.0"));
}

// A decimal as a child writes it: digits on both sides of the point, and no zero in front of another
// digit ("02.0", "005.3").
bool WrittenDecimal(const std::wstring& text) {
    // For example, "3.05" and "0.5" pass, while "02.0", "5." and ".5" fail.
    const size_t point = text.find(L'.');
    if (point == std::wstring::npos || point == 0 || point + 1 == text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != point && (text[i] < L'0' || text[i] > L'9')) return false;
    return point == 1 || text[0] != L'0';
}

// Moves that end with a point at the end behind a zero (0.2 to 02.), with zeros in front (0.005 to
// 005.0), or with a zero swapped to the front (10.5 to 01.5) are tidied into one written decimal.
TEST(Comparison, NearDecimalsHaveNoLeadingZeros) {
    const struct {
        const wchar_t* integer;
        const wchar_t* fraction;
        double value;
    } firsts[] = {
        {L"0", L"2", 0.2},   {L"0", L"005", 0.005}, {L"0", L"05", 0.05},
        {L"10", L"5", 10.5}, {L"3", L"05", 3.05},
    };
    for (const auto& first : firsts) {
        for (uint32_t seed = 0; seed < 400; ++seed) {
            SeedFrom(seed);
            const std::wstring near = MakeNearDecimalText(first.integer, first.fraction, first.value);
            EXPECT_TRUE(WrittenDecimal(near))
                << kvr::WideToUtf8(near + L" near " + first.integer + L"." + first.fraction);
        }
    }
}

}  // namespace
}  // namespace pelgrum

namespace pelgrum {
namespace {

// The shipped comparison templates through the registry: every key makes questions whose answer
// side holds the relation symbol where the question side holds the blank.
TEST(Comparison, ShippedTemplatesMakeQuestions) {
    // Library tables are cleared before loading and again at the end, so the loaded templates do
    // not carry into other tests.
    const char* source = std::getenv("KVR_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::wstring base = kvr::Utf8ToWide(std::string(source) + "/data");
    ClearLibraryTables();
    ASSERT_TRUE(LoadTikaLib(base));
    size_t keys = 0;
    for (const auto& [key, templates] : g_templateLib) {
        // A key counts by its first template's text[0]. At least six such keys must exist, each
        // run with 100 seeds.
        if (templates.front().text[0] != L"比较大小") continue;
        ++keys;
        for (uint32_t seed = 0; seed < 100; ++seed) {
            SeedFrom(seed);
            Question question;
            ASSERT_TRUE(GenerateQuestion(question, base, key, 0)) << kvr::WideToUtf8(key) << " " << seed;
            ASSERT_EQ(question.questionSide.size(), question.answerSide.size());
            int blanks = 0;
            for (size_t i = 0; i < question.questionSide.size(); ++i) {
                if (question.questionSide[i].kind != L"填空") continue;
                ++blanks;
                const std::wstring& symbol = question.answerSide[i].text;
                EXPECT_TRUE(symbol == L"大于号" || symbol == L"小于号" || symbol == L"等号");
            }
            EXPECT_EQ(blanks, 1);
        }
    }
    EXPECT_GE(keys, 6u);
    ClearLibraryTables();
}

}  // namespace
}  // namespace pelgrum
