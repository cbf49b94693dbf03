// Pattern rows and the factors-and-multiples questions: rows fit their rule, lists and common
// divisors and multiples are checked against plain recomputation, factorisations multiply back.
#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "cardgen/generators/factors_multiples.h"
#include "cardgen/generators/number_read_write.h"
#include "cardgen/generators/number_sort.h"
#include "cardgen/generators/operation_law.h"
#include "cardgen/generators/pattern_fill.h"
#include "cardgen/generators/unit_conversion.h"
#include "tests/cardgen/generators/arithmetic_test_kit.h"
#include "tests/cardgen/generators/generator_test_support.h"

namespace pelgrum {
namespace {

using testing::ForSeeds;
using testing::ScriptedRandom;
using testing::TemplateBuilder;

// Collects each maximal run of ASCII digits as a non-negative number, with -1 meaning "not inside
// a number". The appended space flushes a number at the end of the text. Signs and points split
// numbers, so -12 gives 12 and 3.25 gives 3 and 25.
std::vector<long long> Numbers(const std::wstring& text) {
    std::vector<long long> numbers;
    long long value = -1;
    for (wchar_t c : text + L" ") {
        if (c >= L'0' && c <= L'9') {
            value = (value < 0 ? 0 : value * 10) + (c - L'0');
        } else if (value >= 0) {
            numbers.push_back(value);
            value = -1;
        }
    }
    return numbers;
}

std::vector<long long> Row(const Question& q) {
    std::vector<long long> row;
    // Takes the first number in each answer element. Using at(0) makes an element with no digits
    // throw, which gtest reports as a failure.
    for (const DisplayElement& e : q.answerSide) row.push_back(Numbers(e.text).at(0));
    return row;
}

// One of the rules, read forwards: a fixed positive step; differences growing by 1 from 1 or by 2
// from 2 or 3; or each member the sum of the two before, starting n, n + 1.
bool FitsARule(const std::vector<long long>& v) {
    // d holds successive differences, and v needs at least two members for d[0] to exist. For
    // example {2, 4, 8, 14, 22} has differences 2, 4, 6, 8, which grow by 2 from 2, and {1, 4, 9,
    // 16, 25} has 3, 5, 7, 9, which grow by 2 from 3.
    std::vector<long long> d;
    for (size_t i = 1; i < v.size(); ++i) d.push_back(v[i] - v[i - 1]);
    if (std::all_of(d.begin(), d.end(), [&](long long x) { return x == d[0] && x > 0; })) return true;
    for (long long growth : {1, 2}) {
        bool fits = growth == 1 ? d[0] == 1 : (d[0] == 2 || d[0] == 3);
        for (size_t i = 1; i < d.size(); ++i) fits = fits && d[i] - d[i - 1] == growth;
        if (fits) return true;
    }
    bool sums = v[1] == v[0] + 1;
    for (size_t i = 2; i < v.size(); ++i) sums = sums && v[i] == v[i - 1] + v[i - 2];
    return sums;
}

TEST(PatternFill, RowsFitARuleAndEndInTheBlank) {
    // Text slot 0 chooses the pattern question and the range is 0..50. The question side ends in a
    // blank and the answer side ends in its numeric answer.
    const QuestionTemplate t =
        TemplateBuilder(L"", L"整数").Text(0, L"找规律填空").Range(0, 50).Int(2, 1).Int(3, 10).Int(4, 6);
    ForSeeds(2000, [&](uint32_t seed) {
        std::unique_ptr<Question> q = GeneratePatternFill(t);
        ASSERT_TRUE(q) << seed;
        ASSERT_EQ(q->questionSide.size(), 6u);
        EXPECT_EQ(q->questionSide.back().kind, L"填空");
        EXPECT_EQ(q->answerSide.back().kind, L"数字答案");
        std::vector<long long> row = Row(*q);
        // The reversed row is tried too, because the reversal draw can print a row descending, as
        // in 9, 7, 5, 3, 1.
        std::vector<long long> reversed(row.rbegin(), row.rend());
        EXPECT_TRUE(FitsARule(row) || FitsARule(reversed)) << seed;
        EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](long long v) { return v >= 0; }));
    });
}

TEST(PatternFill, ScriptedRules) {
    // Every draw below comes from the script: a rule index 0..7, that rule's own draws (rule 3
    // takes two, giving a step of 3 from 1), then the reversal flag.
    const QuestionTemplate t = TemplateBuilder(L"", L"整数").Range(1, 2).Int(2, 3).Int(3, 4).Int(4, 5);
    const struct {
        std::vector<int32_t> draws;  // rule, its draws, reversal
        std::vector<long long> row;
    } cases[] = {
        {{0, 1, 0}, {1, 3, 5, 7, 9}},      {{1, 1, 0}, {2, 4, 6, 8, 10}},  {{2, 1, 0}, {1, 2, 3, 5, 8}},
        {{3, 3, 1, 0}, {1, 4, 7, 10, 13}}, {{4, 2, 0}, {2, 4, 8, 14, 22}}, {{5, 2, 0}, {1, 4, 9, 16, 25}},
        {{6, 1, 0}, {1, 2, 4, 7, 11}},     {{7, 1, 0}, {1, 2, 3, 5, 8}},   {{0, 1, 1}, {9, 7, 5, 3, 1}},
    };
    for (const auto& c : cases) {
        ScriptedRandom script;
        for (int32_t d : c.draws) script.Draw(d);
        std::unique_ptr<Question> q = GeneratePatternFill(t);
        ASSERT_TRUE(q);
        EXPECT_EQ(Row(*q), c.row) << c.draws[0];
        // The first question element is the first member followed by " , ".
        EXPECT_EQ(q->questionSide[0].text, std::to_wstring(c.row[0]) + L" , ");
        // The script must be used up exactly, with no unscripted or failing draw.
        EXPECT_TRUE(script.Exhausted() && script.Errors().empty());
    }
    // A step of 0 is no rule.
    ScriptedRandom script;
    script.Draws({0, 5});
    // With slots 2 and 3 set to 0 and draws 0 then 5, PatternRow returns an empty row.
    EXPECT_TRUE(PatternRow(3, TemplateBuilder(t).Int(2, 0).Int(3, 0)).empty());
}

TEST(PatternFill, ImpossibleRowsFail) {
    const QuestionTemplate base = TemplateBuilder(L"", L"整数").Range(0, 10).Int(2, 1).Int(3, 5).Int(4, 5);
    // Setting slot 4 to 2, or using an all-negative range, makes the generator return no question.
    EXPECT_FALSE(GeneratePatternFill(TemplateBuilder(base).Int(4, 2)));
    EXPECT_FALSE(GeneratePatternFill(TemplateBuilder(base).Range(-30, -20)));
    // Near the 32-bit limit the rows that would overflow (sums of the two before) are drawn again.
    ForSeeds(200, [&](uint32_t seed) {
        std::unique_ptr<Question> q =
            GeneratePatternFill(TemplateBuilder(base).Range(2000000000, 2000000001).Int(4, 40));
        ASSERT_TRUE(q) << seed;
        // Every member stays within int32 even though the range starts at 2000000000 and slot 4 is
        // 40.
        for (long long v : Row(*q)) EXPECT_LE(v, 2147483647LL);
    });
}

// Euclid's algorithm. Gcd(0, x) = x, which lets the folds below start from 0.
long long Gcd(long long a, long long b) {
    while (b != 0) {
        long long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Trial division up to the square root of p.
bool IsPrime(long long p) {
    if (p < 2) return false;
    for (long long d = 2; d * d <= p; ++d)
        if (p % d == 0) return false;
    return true;
}

// Text slot 0 chooses the factors-and-multiples question and slot 28 the kind of question.
QuestionTemplate Kind(const wchar_t* kind) {
    return TemplateBuilder(L"", L"整数").Text(0, L"因数和倍数").Text(28, kind);
}

TEST(FactorsMultiples, AnswersAgreeWithRecomputation) {
    ForSeeds(500, [](uint32_t seed) {
        std::unique_ptr<Question> f = GenerateFactorsMultiples(TemplateBuilder(Kind(L"因数")).Range(1, 100));
        ASSERT_TRUE(f);
        // The answer's numbers are n followed by its factors. These are compared with a
        // brute-force list of every divisor from 1 to n.
        std::vector<long long> factors = Numbers(f->answerSide[0].text);
        const long long n = factors[0];
        std::vector<long long> expected;
        for (long long i = 1; i <= n; ++i)
            if (n % i == 0) expected.push_back(i);
        EXPECT_EQ(std::vector<long long>(factors.begin() + 1, factors.end()), expected) << seed;
        // The question's bracket leaves room for the whole list.
        const auto bracketFor = [](const std::wstring& answer) {
            const size_t open = answer.find(L'(');
            const size_t listed = answer.find(L')') - open - 1;
            // The question's bracket holds max(2 × listed characters, 22) spaces. For 1,2,3,4,6,12
            // that is 12 characters, so 24 spaces; for a lone 1 it is 22.
            return L"(" + std::wstring(std::max<size_t>(2 * listed, 22), L' ') + L")。";
        };
        EXPECT_EQ(f->questionSide[0].text,
                  std::to_wstring(n) + L"的因数有" + bracketFor(f->answerSide[0].text));

        std::unique_ptr<Question> m =
            GenerateFactorsMultiples(TemplateBuilder(Kind(L"倍数")).Range(1, 20).Int(5, 60));
        ASSERT_TRUE(m);
        std::vector<long long> multiples = Numbers(m->answerSide[0].text);
        // The numbers are n, then n·1, n·2 and so on. Since the vector's size counts n itself, the
        // product on the next check is the first multiple left out, and it must exceed the limit
        // in slot 5.
        for (size_t i = 1; i < multiples.size(); ++i)
            EXPECT_EQ(multiples[i], multiples[0] * static_cast<long long>(i));
        EXPECT_GT(multiples[0] * static_cast<long long>(multiples.size()), 60);
        EXPECT_EQ(m->questionSide[0].text,
                  std::to_wstring(multiples[0]) + L"的倍数有" + bracketFor(m->answerSide[0].text));

        for (int32_t count : {2, 3}) {
            for (const wchar_t* kind : {L"最大公约数", L"最小公倍数"}) {
                std::unique_ptr<Question> q = GenerateFactorsMultiples(
                    TemplateBuilder(Kind(kind)).Range(2, 5).Int(4, count).Int(5, 60));
                ASSERT_TRUE(q) << seed;
                std::vector<long long> v = Numbers(q->answerSide[0].text);
                ASSERT_EQ(v.size(), static_cast<size_t>(count) + 1);
                // g starts at 0 and l at 1, so the first fold sets each to v[0]. Dividing before
                // multiplying keeps the lcm's intermediate values small.
                long long g = 0;
                long long l = 1;
                for (int i = 0; i < count; ++i) {
                    g = Gcd(g, v[static_cast<size_t>(i)]);
                    l = l / Gcd(l, v[static_cast<size_t>(i)]) * v[static_cast<size_t>(i)];
                }
                // The second character of the kind tells 最大公约数 (gcd) from 最小公倍数 (lcm).
                EXPECT_EQ(v.back(), kind[1] == L'大' ? g : l) << seed;
                EXPECT_NE(q->questionSide[0].text.find(L"(     )"), std::wstring::npos);
            }
        }

        std::unique_ptr<Question> p =
            GenerateFactorsMultiples(TemplateBuilder(Kind(L"分解质因数")).Range(2, 400));
        ASSERT_TRUE(p);
        std::vector<long long> parts = Numbers(p->answerSide[0].text);
        // At least three numbers means n and at least two prime factors, which must be prime,
        // ascending, and multiply back to n.
        ASSERT_GE(parts.size(), 3u);
        long long product = 1;
        for (size_t i = 1; i < parts.size(); ++i) {
            EXPECT_TRUE(IsPrime(parts[i]));
            if (i > 1) {
                EXPECT_LE(parts[i - 1], parts[i]);
            }
            product *= parts[i];
        }
        EXPECT_EQ(product, parts[0]) << seed;
    });
}

TEST(FactorsMultiples, ExamplesAndFailures) {
    const struct {
        const wchar_t* kind;
        int32_t draw;
        const wchar_t* question;
        const wchar_t* answer;
    } examples[] = {
        {L"因数", 12, L"12的因数有(                        )。", L"12的因数有(1,2,3,4,6,12)。"},
        {L"因数", 1, L"1的因数有(                      )。", L"1的因数有(1)。"},
        {L"倍数", 7, L"7的倍数有(                      )。", L"7的倍数有(7,14,21,28)。"},
        {L"倍数", 40, L"40的倍数有(                      )。", L"40的倍数有()。"},
        {L"分解质因数", 12, L"12=(               )", L"12=(2×2×3)"},
        {L"分解质因数", 64, L"64=(               )", L"64=(2×2×2×2×2×2)"},
    };
    // The scripted draw fixes n. The bracket widths follow the same rule as bracketFor, and 40
    // with a limit of 30 in slot 5 lists no multiples at all.
    for (const auto& e : examples) {
        ScriptedRandom script;
        script.Draw(e.draw);
        std::unique_ptr<Question> q =
            GenerateFactorsMultiples(TemplateBuilder(Kind(e.kind)).Range(1, 100).Int(5, 30));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->questionSide[0].text, e.question);
        EXPECT_EQ(q->answerSide[0].text, e.answer);
        EXPECT_EQ(q->answerSide[0].kind, L"汉字答案");
    }
    const QuestionTemplate impossible[] = {
        TemplateBuilder(Kind(L"分解质因数")).Range(5, 6),
        TemplateBuilder(Kind(L"因数")).Range(0, 1),
        TemplateBuilder(Kind(L"倍数")).Range(-5, 0).Int(5, 30),
        TemplateBuilder(Kind(L"约数")).Range(1, 9),
        TemplateBuilder(Kind(L"最大公约数")).Range(2, 5).Int(4, 4).Int(5, 60),
    };
    // A kind not handled (约数), a count of 4 for the gcd, and each range shown give no question.
    for (const QuestionTemplate& t : impossible) EXPECT_FALSE(GenerateFactorsMultiples(t));
}

}  // namespace
}  // namespace pelgrum

namespace pelgrum {
namespace {

// Text slot 19 holds the order, slot 4 the count of numbers, and the builder's second argument
// lands in text slot 1, which is read back below as the number type.
QuestionTemplate SortTemplate(const wchar_t* type, const wchar_t* order, int32_t low, int32_t high,
                              int32_t count) {
    return testing::TemplateBuilder(L"", type)
        .Text(0, L"数字排序")
        .Text(19, order)
        .Range(low, high)
        .Int(4, count);
}

TEST(NumberSort, AnswersAreTheQuestionNumbersStrictlyOrdered) {
    const QuestionTemplate cases[] = {
        SortTemplate(L"整数", L"从大到小", 1, 1000, 5),
        SortTemplate(L"整数", L"从小到大", 0, 10, 6),
        SortTemplate(L"小数", L"从大到小", 0, 10, 4),
        SortTemplate(L"小数", L"从小到大", 0, 100, 3),
    };
    for (const QuestionTemplate& t : cases) {
        const bool largestFirst = t.text[19] == L"从大到小";
        const bool decimals = t.text[1] == L"小数";
        testing::ForSeeds(500, [&](uint32_t seed) {
            std::unique_ptr<Question> q = GenerateNumberSort(t);
            ASSERT_TRUE(q) << seed;
            // The cards mix both orders: each question says which one it asks for.
            const std::wstring order = largestFirst ? L"从大到小：" : L"从小到大：";
            // Both sides open with the order label. It is erased so that the rest of each side
            // holds only numbers and signs.
            ASSERT_EQ(q->questionSide.front().text, order);
            ASSERT_EQ(q->answerSide.front().text, order);
            q->questionSide.erase(q->questionSide.begin());
            q->answerSide.erase(q->answerSide.begin());
            std::vector<std::wstring> shown;
            // Each decimal is followed by a " " spacer element, so the loop steps by two.
            for (size_t i = 0; i < q->questionSide.size(); i += decimals ? 2 : 1) {
                shown.push_back(q->questionSide[i].text);
                if (decimals) {
                    EXPECT_EQ(q->questionSide[i + 1].text, L" ");
                }
            }
            ASSERT_EQ(shown.size(), static_cast<size_t>(t.integer[4]));
            std::vector<std::wstring> answered;
            std::vector<testing::Exact> values;
            // Answer elements alternate number and sign, so odd positions must all be the one sign
            // that matches the order.
            for (size_t i = 0; i < q->answerSide.size(); ++i) {
                if (i % 2 == 1) {
                    EXPECT_EQ(q->answerSide[i].text, largestFirst ? L"大于号" : L"小于号");
                    continue;
                }
                answered.push_back(q->answerSide[i].text);
                values.push_back(*testing::ParseNumber(q->answerSide[i].text));
            }
            for (size_t i = 1; i < values.size(); ++i) {
                const testing::Exact d = values[i - 1] - values[i];
                // Every neighbouring difference must be strictly signed, so two equal numbers
                // fail.
                EXPECT_TRUE(largestFirst ? d.num > 0 : d.num < 0) << seed;
            }
            std::sort(shown.begin(), shown.end());
            std::sort(answered.begin(), answered.end());
            // Sorting both text lists and comparing them checks that the answer is a rearrangement
            // of exactly the numbers shown.
            EXPECT_EQ(shown, answered) << seed;
        });
    }
}

TEST(NumberSort, RowsThatCannotBeOrderedFail) {
    // A count of 1, the 分数 type and the order text 大小 each yield no question.
    EXPECT_FALSE(GenerateNumberSort(SortTemplate(L"整数", L"从大到小", 1, 100, 1)));
    EXPECT_FALSE(GenerateNumberSort(SortTemplate(L"分数", L"从大到小", 1, 100, 3)));
    EXPECT_FALSE(GenerateNumberSort(SortTemplate(L"整数", L"大小", 1, 100, 3)));
    // Two numbers from {10} cannot differ: "10 > 10" is never printed.
    EXPECT_FALSE(GenerateNumberSort(SortTemplate(L"整数", L"从大到小", 10, 11, 2)));
}

}  // namespace
}  // namespace pelgrum

namespace pelgrum {
namespace {

std::vector<std::wstring> Texts(const ElementList& side) {
    std::vector<std::wstring> texts;
    for (const DisplayElement& e : side) texts.push_back(e.text);
    return texts;
}

TEST(OperationLaw, ExchangedOperandsMakeATrueEquation) {
    const QuestionTemplate cases[] = {
        testing::TemplateBuilder(L"加法运算", L"整数").Text(3, L"普通加法").Range(0, 100).Results(1, 100),
        testing::TemplateBuilder(L"乘法运算", L"整数").Text(6, L"多位数乘法").Digits(2, 1).Results(0, 999),
        testing::TemplateBuilder(L"加法运算", L"分数").Text(14, L"异分母").Range(2, 5).Int(5, 24),
        testing::TemplateBuilder(L"乘法运算", L"小数")
            .Text(24, L"小数乘整数")
            .Range(0, 10)
            .Int(2, 2)
            .Int(3, 10),
    };
    // The template is copied per case so that text slot 0 and text slot 11 can be set to select
    // the commutative law.
    for (QuestionTemplate t : cases) {
        t.text[0] = L"运算定律";
        t.text[11] = L"交换律";
        testing::ForSeeds(300, [&](uint32_t seed) {
            std::unique_ptr<Question> q = GenerateOperationLaw(t);
            ASSERT_TRUE(q) << seed;
            const std::vector<std::wstring> answer = Texts(q->answerSide);
            ASSERT_EQ(answer.size(), 7u);
            EXPECT_EQ(answer[3], L"等号");
            // The answer is laid out as a op b 等号 b op a. Each side is evaluated exactly and
            // compared as text, and question positions 4 and 6 are the blanks.
            const auto left = testing::ExactEvaluator::Evaluate({answer[0], answer[1], answer[2]});
            const auto right = testing::ExactEvaluator::Evaluate({answer[4], answer[5], answer[6]});
            ASSERT_TRUE(left && right);
            EXPECT_EQ(left->Text(), right->Text()) << seed;
            EXPECT_EQ(q->questionSide[4].kind, L"填空");
            EXPECT_EQ(q->questionSide[6].kind, L"填空");
            if (t.text[1] == L"分数") {
                EXPECT_EQ(q->questionSide[0].kind, L"分数");
            }
        });
    }
}

TEST(OperationLaw, ExampleAndOperationsWithoutTheLaw) {
    ArrayList e;
    e.Add(object::FromInt(3));
    e.AddString(L"加号");
    e.Add(object::FromInt(5));
    e.Add(object::FromInt(8));
    // The list's last element, the result 8, does not appear. The question copies a op b and
    // blanks both operands on the right, while the answer swaps them.
    std::unique_ptr<Question> q = CommutativeLawToQuestion(&e);
    ASSERT_TRUE(q);
    EXPECT_EQ(Texts(q->questionSide),
              (std::vector<std::wstring>{L"3", L"加号", L"5", L"等号", L"填空", L"加号", L"填空"}));
    EXPECT_EQ(Texts(q->answerSide),
              (std::vector<std::wstring>{L"3", L"加号", L"5", L"等号", L"5", L"加号", L"3"}));

    QuestionTemplate t =
        testing::TemplateBuilder(L"减法运算", L"整数").Text(5, L"普通减法").Range(0, 100).Results(0, 99);
    t.text[11] = L"交换律";
    // Subtraction, and then division, return no question under 交换律.
    EXPECT_FALSE(GenerateOperationLaw(t));
    t.text[2] = L"除法运算";
    t.text[12] = L"表内除法";
    EXPECT_FALSE(GenerateOperationLaw(t));
    QuestionTemplate three = testing::TemplateBuilder(L"加法运算", L"整数")
                                 .Text(3, L"普通加法")
                                 .Range(0, 30)
                                 .Results(1, 90)
                                 .Int(4, 3);
    three.text[11] = L"交换律";
    // Three operands under 交换律, and two under 结合律, also return no question.
    EXPECT_FALSE(GenerateOperationLaw(three));
    three.integer[4] = 2;
    three.text[11] = L"结合律";
    EXPECT_FALSE(GenerateOperationLaw(three));
}

}  // namespace
}  // namespace pelgrum

namespace pelgrum {
namespace {

// Each side of every "等号" holds the same quantity, counted in the smallest unit of its family.
long long InSmallestUnit(const std::wstring& unit) {
    // Each unit maps to its size in the smallest unit of its family (克, 秒, 毫米). An unknown unit
    // gives -1, which the ASSERT_GT below turns into a failure.
    static const std::map<std::wstring, long long> factors = {
        {L"克", 1},   {L"千克", 1000}, {L"吨", 1000000}, {L"秒", 1},    {L"分", 60},       {L"时", 3600},
        {L"毫米", 1}, {L"厘米", 10},   {L"分米", 100},   {L"米", 1000}, {L"千米", 1000000}};
    auto found = factors.find(unit);
    return found == factors.end() ? -1 : found->second;
}

TEST(UnitConversion, EverySideHoldsTheSameQuantity) {
    for (const wchar_t* family : {L"重量单位", L"时间单位", L"长度单位"}) {
        const QuestionTemplate t = testing::TemplateBuilder(L"", L"").Text(0, L"单位换算").Text(10, family);
        testing::ForSeeds(1000, [&](uint32_t seed) {
            std::unique_ptr<ArrayList> pair = GenerateUnitConversion(t);
            ASSERT_TRUE(pair) << seed;
            std::unique_ptr<Question> q = UnitConversionToQuestion(*pair);
            ASSERT_TRUE(q);
            std::vector<long long> sides(1, 0);
            int blanks = 0;
            // Each 等号 starts a new running total, and each 数字 element is multiplied by the unit
            // after it. For 3 吨 250 千克 等号 3250 千克, both sides come to 3250000. The question side
            // is read at the same index to count its blanks.
            for (size_t i = 0; i < q->answerSide.size(); ++i) {
                const DisplayElement& e = q->answerSide[i];
                if (e.text == L"等号") {
                    sides.push_back(0);
                } else if (e.kind == L"数字") {
                    ASSERT_LT(i + 1, q->answerSide.size());
                    const long long unit = InSmallestUnit(q->answerSide[i + 1].text);
                    ASSERT_GT(unit, 0) << seed;
                    sides.back() += std::stoll(e.text) * unit;
                }
                blanks += q->questionSide[i].kind == L"填空";
            }
            ASSERT_GE(sides.size(), 2u);
            EXPECT_GE(blanks, 1);
            for (long long side : sides) EXPECT_EQ(side, sides[0]) << seed;
        });
    }
    // 面积单位 is not a family this generator handles, so it returns nothing.
    EXPECT_FALSE(GenerateUnitConversion(testing::TemplateBuilder(L"", L"").Text(10, L"面积单位")));
}

TEST(UnitConversion, ScriptedForms) {
    const struct {
        // The family generators take no template: every draw comes from the script. Parts that
        // come to zero are left out, so 1205 毫米 gives 1 米 2 分米 5 毫米 with no 厘米.
        std::unique_ptr<ArrayList> (*generate)();
        std::vector<int32_t> draws;
        std::wstring answer;
    } cases[] = {
        {GenerateWeightConversion, {0, 0, 0}, L"0 千克 等号 0 克 "},
        {GenerateWeightConversion, {1, 3000, 0}, L"3000 千克 等号 3 吨 "},
        {GenerateWeightConversion, {1, 3250, 1}, L"3 吨 250 千克 等号 3250 千克 "},
        {GenerateTimeConversion, {0, 4}, L"4 时 等号 240 分 等号 14400 秒 "},
        {GenerateTimeConversion, {0, 5}, L"5 时 等号 300 分 "},
        {GenerateTimeConversion, {1, 2}, L"7200 秒 等号 120 分 等号 2 时 "},
        {GenerateLengthConversion, {0, 3000, 1}, L"3000 米 等号 3 千米 "},
        {GenerateLengthConversion, {1, 1205}, L"1205 毫米 等号 1 米 2 分米 5 毫米 "},
        {GenerateLengthConversion, {1, 50}, L"50 毫米 等号 5 厘米 "},
    };
    for (const auto& c : cases) {
        testing::ScriptedRandom script;
        for (int32_t d : c.draws) script.Draw(d);
        std::unique_ptr<ArrayList> pair = c.generate();
        std::unique_ptr<Question> q = UnitConversionToQuestion(*pair);
        ASSERT_TRUE(q);
        std::wstring answer;
        for (const DisplayElement& e : q->answerSide) answer += e.text + L" ";
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(script.Exhausted() && script.Errors().empty());
    }
}

}  // namespace
}  // namespace pelgrum

namespace pelgrum {
namespace {

// Reads a Chinese integer reading back to its value (一百零五 -> 105, 十二 -> 12, 一亿零一千).
long long ReadInteger(const std::wstring& reading) {
    // number holds the last digit seen. 十, 百 and 千 fold it into group, with a bare unit counting
    // as 1, so 十二 is 12. 万 closes a group times 10000, and 亿 multiplies everything read so far.
    // For 一亿零一千: 1e8, then 零 sets 0, then 1000, giving 100001000. Any other character returns -1.
    static const std::wstring digits = L"零一二三四五六七八九";
    long long value = 0;
    long long group = 0;
    long long number = 0;
    for (wchar_t c : reading) {
        const size_t d = digits.find(c);
        if (d != std::wstring::npos) {
            number = static_cast<long long>(d);
        } else if (c == L'十' || c == L'百' || c == L'千') {
            const long long unit = c == L'十' ? 10 : (c == L'百' ? 100 : 1000);
            group += (number == 0 ? 1 : number) * unit;
            number = 0;
        } else if (c == L'万') {
            value += (group + number) * 10000;
            group = number = 0;
        } else if (c == L'亿') {
            value = (value + group + number) * 100000000;
            group = number = 0;
        } else {
            return -1;
        }
    }
    return value + group + number;
}

// The number a whole reading names, written as a card writes it: "105", "3.25", "3,5", "-12", "25%".
std::wstring ReadNumber(std::wstring reading) {
    std::wstring sign;
    std::wstring percent;
    // The 负 prefix becomes a minus sign and the 百分之 prefix becomes a trailing %. Each is erased so
    // the rest parses as a plain number.
    if (reading.rfind(L"负", 0) == 0) {
        sign = L"-";
        reading.erase(0, 1);
    }
    if (reading.rfind(L"百分之", 0) == 0) {
        percent = L"%";
        reading.erase(0, 3);
    }
    const size_t over = reading.find(L"分之");
    if (over != std::wstring::npos) {
        // X分之Y names Y over X, so it prints numerator first: 五分之三 becomes 3,5.
        return sign + std::to_wstring(ReadInteger(reading.substr(over + 2))) + L"," +
               std::to_wstring(ReadInteger(reading.substr(0, over)));
    }
    const size_t point = reading.find(L"点");
    // When there is no 点, point is npos and substr takes the whole reading.
    std::wstring number = std::to_wstring(ReadInteger(reading.substr(0, point)));
    if (point != std::wstring::npos) {
        static const std::wstring digits = L"零一二三四五六七八九";
        number += L".";
        // The position of each digit character in digits gives its value 0..9, and adding that to
        // '0' gives the ASCII digit.
        for (wchar_t c : reading.substr(point + 1)) number += static_cast<wchar_t>(L'0' + digits.find(c));
    }
    return sign + number + percent;
}

TEST(NumberReadWrite, ReadingsNameTheirNumbers) {
    const struct {
        const wchar_t* kind;
        const wchar_t* subKind;
        int32_t low, high;
    } kinds[] = {
        {L"整数", L"", 0, 100000},   {L"整数", L"", 100000000, 999999999}, {L"小数", L"", 0, 1000},
        {L"分数", L"", 2, 20},       {L"百分数", L"整数", 1, 100},         {L"百分数", L"小数", 0, 100},
        {L"负数", L"整数", 1, 1000}, {L"负数", L"小数", 0, 100},
    };
    for (const auto& k : kinds) {
        for (const wchar_t* form : {L"读题型", L"写题型"}) {
            const QuestionTemplate t = testing::TemplateBuilder(L"", k.kind)
                                           .Text(0, L"数字读写")
                                           .Text(8, form)
                                           .Text(9, k.subKind)
                                           .Range(k.low, k.high);
            testing::ForSeeds(300, [&](uint32_t seed) {
                std::unique_ptr<ArrayList> list = GenerateNumberReadWrite(t);
                ASSERT_TRUE(list) << seed;
                // A list holds three items: number, label, reading for 读题型, or reading, label,
                // number for 写题型. The reading must read back to the exact printed text.
                ASSERT_EQ(list->Count(), 3);
                const bool read = std::wstring(form) == L"读题型";
                EXPECT_EQ((*list)[1].ToString(), read ? L"读作：" : L"写作：");
                const std::wstring number = (*list)[read ? 0 : 2].ToString();
                const std::wstring reading = (*list)[read ? 2 : 0].ToString();
                EXPECT_EQ(ReadNumber(reading), number) << testing::ListText(*list);
            });
        }
    }
}

TEST(NumberReadWrite, FormsAndFailures) {
    const QuestionTemplate fraction =
        testing::TemplateBuilder(L"", L"分数").Text(0, L"数字读写").Text(8, L"读题型").Range(2, 10);
    {
        testing::ScriptedRandom script;
        // The fraction draws come denominator first, then numerator.
        script.Draws({5, 3});
        std::unique_ptr<ArrayList> list = GenerateNumberReadWrite(fraction);
        ASSERT_TRUE(list);
        EXPECT_EQ(testing::ListText(*list), "3,5 读作： 五分之三");
    }
    QuestionTemplate negative =
        testing::TemplateBuilder(L"", L"负数").Text(8, L"写题型").Text(9, L"整数").Range(1, 100);
    {
        testing::ScriptedRandom script;
        script.Draw(12);
        std::unique_ptr<ArrayList> list = GenerateNumberReadWrite(negative);
        ASSERT_TRUE(list);
        EXPECT_EQ(testing::ListText(*list), "负十二 写作： -12");
    }
    negative.text[9] = L"";
    // Removing the sub-kind from the negative template makes it fail. So do a percent with no
    // sub-kind, a fraction range of 0..2, the reversed range 9..3 and the unknown type 复数.
    EXPECT_FALSE(GenerateNumberReadWrite(negative));
    EXPECT_FALSE(
        GenerateNumberReadWrite(testing::TemplateBuilder(L"", L"百分数").Text(8, L"读题型").Range(1, 100)));
    EXPECT_FALSE(
        GenerateNumberReadWrite(testing::TemplateBuilder(L"", L"分数").Text(8, L"读题型").Range(0, 2)));
    EXPECT_FALSE(
        GenerateNumberReadWrite(testing::TemplateBuilder(L"", L"整数").Text(8, L"读题型").Range(9, 3)));
    EXPECT_FALSE(
        GenerateNumberReadWrite(testing::TemplateBuilder(L"", L"复数").Text(8, L"读题型").Range(1, 9)));
    // A range of 7..7 still draws 7.
    std::unique_ptr<ArrayList> seven =
        GenerateNumberReadWrite(testing::TemplateBuilder(L"", L"整数").Text(8, L"读题型").Range(7, 7));
    ASSERT_TRUE(seven);
    EXPECT_EQ(testing::ListText(*seven), "7 读作： 七");
}

}  // namespace
}  // namespace pelgrum
