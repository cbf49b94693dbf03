// Every arithmetic kind, generated with many seeds and checked by the independent exact evaluator.
#include <gtest/gtest.h>

#include "cardgen/generators/expression_selection.h"
#include "tests/cardgen/generators/arithmetic_test_kit.h"
#include "tests/cardgen/generators/generator_test_support.h"

namespace pelgrum {
namespace {

using testing::Exact;
using testing::ExactEvaluator;
using testing::ForSeeds;
using testing::ListText;
using testing::ParseNumber;
using testing::RoundedHalfUp;
using testing::TemplateBuilder;

// Each case below is generated this many times, once per seed from ForSeeds, so rare branches of a
// generator get many chances to be reached and checked.
constexpr int kSeeds = 400;

// Chooses how CheckExpression compares the printed result with the exact value of the items before
// it. For every kind, those items must still evaluate.
enum class Answer {
    kExact,       // the result equals the expression
    kRounded,     // rounded half up to integer 14 places (shown after "≈")
    kRemainder,   // "q......r" with 1 <= r < divisor
    kImproperOk,  // exact; an improper fraction may stay "n,d"
};

// One checked case. The name goes into SCOPED_TRACE. The TemplateBuilders below convert to t
// implicitly. The answer field picks the check.
struct Case {
    const char* name;
    QuestionTemplate t;
    Answer answer = Answer::kExact;
};

// The printed form of a fraction answer: lowest terms, a whole number as digits, an improper
// fraction as a mixed number whose part is proper.
void ExpectCanonicalFraction(const std::wstring& text, bool improperOk, const std::string& where) {
    // Splits at commas with std::stoll into whole number, numerator and denominator. The last two
    // parts are always the fraction, so "3,4" gives 3 and 4, and "2,1,3" gives 1 and 3.
    std::vector<long long> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(L',', start);
        parts.push_back(std::stoll(text.substr(start, comma == std::wstring::npos ? comma : comma - start)));
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    // A whole number such as "4" has no fraction to check.
    if (parts.size() == 1) return;
    const long long n = parts[parts.size() - 2];
    const long long d = parts.back();
    // "4,6" fails the gcd check and "3,1" fails the denominator check.
    EXPECT_EQ(std::gcd(n, d), 1) << where;
    EXPECT_GT(d, 1) << where;
    // The fraction in a mixed number must be proper, and so must a lone fraction unless the case
    // allows improper ones. For example, "7,3" passes only with improperOk, while "2,1,3" always
    // passes.
    if (parts.size() == 3 || !improperOk) {
        EXPECT_LT(n, d) << where;
    }
}

// Items 0 to last-1 form the expression and item last is the printed result. The exact value of
// the expression is compared with that result in the way c.answer chooses.
void CheckExpression(const Case& c, const ArrayList& list, const std::string& where) {
    // Two operands, an operator and the result are the fewest items a list can hold.
    ASSERT_GE(list.Count(), 4) << where;
    const int32_t last = list.Count() - 1;
    // Operands are never negative on a child's sheet.
    for (int32_t i = 0; i <= last; ++i) {
        // Operators are word tokens such as 减号, so a '-' in any item, the result included, can
        // only come from a negative number.
        const std::wstring text = list[i].ToString();
        EXPECT_EQ(text.find(L'-'), std::wstring::npos) << where;
        EXPECT_EQ(text.find(L"nan"), std::wstring::npos) << where;
    }
    // The result item is left out. An empty optional means the items are not an expression or
    // divide by zero.
    const std::optional<Exact> value = ExactEvaluator::EvaluateList(list, last);
    ASSERT_TRUE(value) << "not an expression: " << where;
    const std::wstring result = list[last].ToString();
    // Checked with the division identity on items 0 and 2, so the list must be dividend, operator,
    // divisor, result. For example, 17 ÷ 5 printed as "3......2" passes, since 5 × 3 + 2 = 17 and
    // 1 ≤ 2 < 5. A zero remainder fails.
    if (c.answer == Answer::kRemainder) {
        const size_t dots = result.find(L"......");
        ASSERT_NE(dots, std::wstring::npos) << where;
        const long long q = std::stoll(result.substr(0, dots));
        const long long r = std::stoll(result.substr(dots + 6));
        const long long a = list[0].ToInt();
        const long long b = list[2].ToInt();
        EXPECT_EQ(a, b * q + r) << where;
        EXPECT_GE(r, 1) << where;
        EXPECT_LT(r, b) << where;
        return;
    }
    // ParseNumber reads "2.35", "3,4" or "1,1,2" into one exact rational, so decimal and fraction
    // answers are compared alike.
    const std::optional<Exact> printed = ParseNumber(result);
    ASSERT_TRUE(printed) << "unreadable result: " << where;
    // Both sides are reduced rationals, so equal Text means equal values. In a rounded case, an
    // exact 2.345 at integer[14] = 2 places becomes 235/100, shown as "47/20", which is what a
    // printed "2.35" parses to.
    const Exact expected = c.answer == Answer::kRounded ? RoundedHalfUp(*value, c.t.integer[14]) : *value;
    EXPECT_EQ(printed->Text(), expected.Text()) << where;
    // Only templates whose number type in text[1] is fractions get the canonical-form check.
    // kImproperOk relaxes it for a two-part answer.
    if (c.t.text[1] == L"分数") ExpectCanonicalFraction(result, c.answer == Answer::kImproperOk, where);
}

// The seed appears here only in the failure text. That text also carries the whole list through
// ListText, so a failing draw can be read back.
void RunCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForSeeds(kSeeds, [&](uint32_t seed) {
            std::unique_ptr<ArrayList> list = GenerateExpression(c.t);
            // An ASSERT returns only from this lambda, so CheckExpression is skipped when no list
            // comes back.
            ASSERT_TRUE(list) << "seed " << seed;
            CheckExpression(c, *list, "seed " + std::to_string(seed) + ": " + ListText(*list));
        });
    }
}

// Range sets integers 0 and 1, Results sets integers 6 (smallest) and 5 (largest), and Digits sets
// integers 8 to 10. Cases named "three" raise integer 4 from the builder's 2 to 3.
TEST(ArithmeticGenerators, AdditionAnswersAreExact) {
    RunCases({
        {"decimal", TemplateBuilder(L"加法运算", L"小数").Range(0, 10).Results(1, 20)},
        {"decimal, three", TemplateBuilder(L"加法运算", L"小数").Range(0, 10).Results(0, 30).Int(4, 3)},
        {"same denominator",
         TemplateBuilder(L"加法运算", L"分数").Text(14, L"同分母").Range(3, 20).Int(4, 3)},
        {"unlike denominators",
         TemplateBuilder(L"加法运算", L"分数").Text(14, L"异分母").Range(2, 5).Int(5, 24)},
        {"carry", TemplateBuilder(L"加法运算", L"整数").Text(3, L"进位加法").Results(11, 18)},
    });
}

// The integer kind goes in text 5 and the fraction kind in text 14. Since no item may hold a '-',
// every case here also checks that no printed number is negative.
TEST(ArithmeticGenerators, SubtractionAnswersAreExact) {
    auto integer = [](const wchar_t* kind) { return TemplateBuilder(L"减法运算", L"整数").Text(5, kind); };
    auto fraction = [](const wchar_t* kind) { return TemplateBuilder(L"减法运算", L"分数").Text(14, kind); };
    RunCases({
        {"plain, narrow", integer(L"普通减法").Range(0, 20).Results(0, 5)},
        {"plain, narrow, three", integer(L"普通减法").Range(0, 20).Results(0, 5).Int(4, 3)},
        {"plain, narrow, four", integer(L"普通减法").Range(0, 30).Results(0, 8).Int(4, 4)},
        {"plain, wide", integer(L"普通减法").Range(1, 100).Results(0, 99)},
        {"plain, wide, three", integer(L"普通减法").Range(1, 100).Results(0, 99).Int(4, 3)},
        {"multi-digit", integer(L"普通多位数减法").Digits(3, 2).Results(0, 999)},
        {"multi-digit, three", integer(L"普通多位数减法").Digits(3, 2, 2).Results(0, 999).Int(4, 3)},
        {"trailing zeros", integer(L"带0多位数减法").Digits(3, 2).Int(11, 1).Int(12, 1).Results(0, 999)},
        {"trailing zeros, three",
         integer(L"带0多位数减法").Digits(4, 3, 2).Int(11, 2).Int(13, 1).Int(4, 3).Results(0, 9999)},
        {"no borrow", integer(L"无借位减法").Results(0, 19)},
        {"borrow", integer(L"借位减法").Results(1, 9)},
        {"decimal", TemplateBuilder(L"减法运算", L"小数").Range(0, 10).Results(0, 20)},
        {"decimal, three", TemplateBuilder(L"减法运算", L"小数").Range(0, 10).Results(0, 20).Int(4, 3)},
        {"same denominator", fraction(L"同分母").Range(3, 12)},
        {"same denominator, three", fraction(L"同分母").Range(5, 12).Int(4, 3)},
        {"unlike denominators", fraction(L"异分母").Range(2, 5).Int(5, 24)},
        {"unlike denominators, three", fraction(L"异分母").Range(2, 4).Int(5, 30).Int(4, 3)},
    });
}

// Kinds sit in text 6, 24 and 15. The rounded cases set text 13 and put the places, 1 or 2, in
// integer 14, which CheckExpression hands to RoundedHalfUp.
TEST(ArithmeticGenerators, MultiplicationAnswersAreExact) {
    auto decimal = [](const wchar_t* kind) { return TemplateBuilder(L"乘法运算", L"小数").Text(24, kind); };
    auto fraction = [](const wchar_t* kind) { return TemplateBuilder(L"乘法运算", L"分数").Text(15, kind); };
    RunCases({
        {"by digit counts",
         TemplateBuilder(L"乘法运算", L"整数").Text(6, L"多位数乘法").Digits(2, 1).Results(0, 999)},
        {"trailing zeros", TemplateBuilder(L"乘法运算", L"整数")
                               .Text(6, L"带0多位数乘法")
                               .Digits(3, 1)
                               .Int(11, 2)
                               .Results(0, 9000)},
        {"decimal times integer", decimal(L"小数乘整数").Range(0, 10).Int(2, 2).Int(3, 10)},
        {"decimal times powers of ten", decimal(L"小数乘整数").Range(0, 10).Int(4, 3).Text(26, L"初级")},
        {"decimal times decimal", decimal(L"小数乘小数").Range(0, 100)},
        {"decimal times decimal, three", decimal(L"小数乘小数").Range(1, 10).Int(4, 3)},
        {"decimal times decimal, rounded", decimal(L"小数乘小数").Range(0, 20).Text(13, L"近似值").Int(14, 1),
         Answer::kRounded},
        {"decimal times decimal, rounded to two",
         decimal(L"小数乘小数").Range(0, 20).Text(13, L"近似值").Int(14, 2), Answer::kRounded},
        {"fraction times integer", fraction(L"分数乘以整数").Range(1, 10)},
        {"fraction times fraction", fraction(L"分数乘以分数").Range(1, 10)},
        {"fraction times fraction, three", fraction(L"分数乘以分数").Range(2, 12).Int(4, 3)},
    });
}

// Kinds sit in text 12, 25 and 16. A fraction divided by an integer may print an improper "n,d",
// so that case alone uses kImproperOk.
TEST(ArithmeticGenerators, DivisionAnswersAreExact) {
    auto integer = [](const wchar_t* kind) { return TemplateBuilder(L"除法运算", L"整数").Text(12, kind); };
    auto decimal = [](const wchar_t* kind) { return TemplateBuilder(L"除法运算", L"小数").Text(25, kind); };
    auto fraction = [](const wchar_t* kind) { return TemplateBuilder(L"除法运算", L"分数").Text(16, kind); };
    RunCases({
        {"table", integer(L"表内除法").Digits(1, 1).Results(1, 81)},
        {"remainder", integer(L"有余数的除法").Digits(2, 1), Answer::kRemainder},
        {"remainder, one-digit divisor by zero digits", integer(L"有余数的除法").Digits(2, 0),
         Answer::kRemainder},
        {"remainder, rounded", integer(L"有余数的除法").Digits(2, 1).Text(13, L"近似值"), Answer::kRounded},
        {"exact", integer(L"无余数的除法").Digits(3, 1)},
        {"exact, zeros on the dividend", integer(L"无余数的除法").Digits(3, 1).Int(11, 1)},
        {"exact, zeros on the divisor", integer(L"无余数的除法").Digits(3, 2).Int(12, 1)},
        {"three numbers", integer(L"三个数的无余数除法").Int(4, 3).Digits(3, 1, 1)},
        {"decimal by powers of ten", decimal(L"小数除整数").Range(0, 100).Text(26, L"初级")},
        {"decimal by powers of ten, three", decimal(L"小数除整数").Range(0, 100).Text(26, L"初级").Int(4, 3)},
        {"decimal by integer", decimal(L"小数除整数").Digits(4, 1)},
        {"decimal by two-digit integer", decimal(L"小数除整数").Digits(4, 2)},
        {"decimal by decimal", decimal(L"小数除小数").Digits(3, 1)},
        {"decimal by decimal, three", decimal(L"小数除小数").Int(4, 3).Digits(3, 1, 1)},
        {"fraction by integer", fraction(L"分数除以整数").Range(1, 12).Int(5, 10), Answer::kImproperOk},
        {"integer by fraction", fraction(L"整数除以分数").Range(1, 12).Int(5, 10)},
        {"integer by fraction, small limit", fraction(L"整数除以分数").Range(1, 60).Int(5, 3)},
        {"fraction by fraction", fraction(L"分数除以分数").Range(1, 10)},
        {"fraction by fraction, three", fraction(L"分数除以分数").Range(1, 10).Int(4, 3)},
    });
}

// The exact evaluator applies brackets and does × and ÷ before + and -. Cases that set text 21 or
// text 22 are therefore held to the value as written, not to left-to-right order.
TEST(ArithmeticGenerators, MixedOperationAnswersAreExact) {
    // The number type defaults to integers, and decimal or fraction cases pass it explicitly.
    auto mixed = [](const wchar_t* operation, const wchar_t* type = L"整数") {
        return TemplateBuilder(operation, type);
    };
    RunCases({
        {"add after subtract",
         mixed(L"加减混合运算").Text(5, L"普通减法").Range(1, 100).Results(0, 100).Int(2, 1).Int(3, 50)},
        {"add after borrow", mixed(L"加减混合运算").Text(5, L"借位减法").Results(1, 20).Int(2, 1).Int(3, 10)},
        {"decimal add after subtract",
         mixed(L"加减混合运算", L"小数").Range(0, 10).Results(0, 30).Int(2, 0).Int(3, 10)},
        {"fraction add after subtract, same denominator",
         mixed(L"加减混合运算", L"分数").Text(14, L"同分母").Range(3, 12)},
        {"fraction add after subtract, unlike denominators",
         mixed(L"加减混合运算", L"分数").Text(14, L"异分母").Range(2, 5).Int(5, 24).Int(2, 2).Int(3, 9)},
        {"times a bracketed sum", mixed(L"加乘混合运算")
                                      .Text(21, L"有括号")
                                      .Text(3, L"普通加法")
                                      .Range(0, 20)
                                      .Results(1, 20)
                                      .Int(10, 1)},
        {"add after a product",
         mixed(L"加乘混合运算").Text(6, L"多位数乘法").Digits(1, 1).Results(0, 200).Int(2, 1).Int(3, 100)},
        {"decimal add after a product", mixed(L"加乘混合运算", L"小数")
                                            .Text(24, L"小数乘整数")
                                            .Range(0, 10)
                                            .Int(2, 1)
                                            .Int(3, 10)
                                            .Results(0, 200)},
        {"add after a quotient",
         mixed(L"加除混合运算").Text(12, L"表内除法").Digits(1, 1).Results(1, 81).Int(2, 1).Int(3, 50)},
        {"divide before a sum", mixed(L"加除混合运算")
                                    .Text(21, L"有括号")
                                    .Text(22, L"前追加")
                                    .Text(3, L"普通加法")
                                    .Range(0, 50)
                                    .Results(1, 50)
                                    .Int(10, 2)},
        {"divide a sum", mixed(L"加除混合运算")
                             .Text(21, L"有括号")
                             .Text(22, L"后追加")
                             .Text(3, L"普通加法")
                             .Range(0, 50)
                             .Results(1, 50)
                             .Int(10, 1)},
        {"divide a sum by two digits", mixed(L"加除混合运算")
                                           .Text(21, L"有括号")
                                           .Text(3, L"普通加法")
                                           .Range(0, 200)
                                           .Results(1, 200)
                                           .Int(10, 2)},
        {"times a bracketed difference", mixed(L"减乘混合运算")
                                             .Text(21, L"有括号")
                                             .Text(5, L"普通减法")
                                             .Range(1, 20)
                                             .Results(1, 20)
                                             .Int(10, 1)},
        {"subtract from a product",
         mixed(L"减乘混合运算").Text(6, L"多位数乘法").Digits(1, 1).Results(0, 81).Int(2, 1).Int(3, 100)},
        {"decimal subtract from a product",
         mixed(L"减乘混合运算", L"小数").Text(24, L"小数乘小数").Range(0, 10).Int(2, 0).Int(3, 10)},
        {"decimal subtract from a rounded product",
         mixed(L"减乘混合运算", L"小数")
             .Text(24, L"小数乘小数")
             .Range(0, 10)
             .Int(2, 0)
             .Int(3, 10)
             .Text(13, L"近似值")
             .Int(14, 1),
         Answer::kRounded},
        {"subtract from a quotient",
         mixed(L"减除混合运算").Text(12, L"无余数的除法").Digits(2, 1).Int(2, 1).Int(3, 30)},
        {"divide before a difference", mixed(L"减除混合运算")
                                           .Text(21, L"有括号")
                                           .Text(22, L"前追加")
                                           .Text(5, L"普通减法")
                                           .Range(1, 60)
                                           .Results(1, 50)
                                           .Int(10, 2)},
        {"divide a difference", mixed(L"减除混合运算")
                                    .Text(21, L"有括号")
                                    .Text(5, L"普通多位数减法")
                                    .Digits(2, 2)
                                    .Results(0, 99)
                                    .Int(10, 1)},
        {"divide a product", mixed(L"乘除混合运算")
                                 .Text(22, L"后追加")
                                 .Text(6, L"多位数乘法")
                                 .Digits(2, 1)
                                 .Results(0, 999)
                                 .Int(10, 1)},
        {"multiply a quotient",
         mixed(L"乘除混合运算").Text(12, L"表内除法").Digits(1, 1).Results(1, 81).Int(2, 2).Int(3, 10)},
        {"multiply a quotient by digit counts", mixed(L"乘除混合运算")
                                                    .Text(21, L"有括号")
                                                    .Text(22, L"前追加")
                                                    .Text(12, L"无余数的除法")
                                                    .Text(6, L"多位数乘法")
                                                    .Digits(2, 1, 1)
                                                    .Results(1, 99)
                                                    .Int(10, 2)},
        {"multiply a quotient, no framing", mixed(L"乘除混合运算")
                                                .Text(21, L"有括号")
                                                .Text(22, L"后追加")
                                                .Text(12, L"无余数的除法")
                                                .Text(6, L"多位数乘法")
                                                .Digits(2, 1, 1)
                                                .Results(1, 99)},
        {"decimal multiply a quotient", mixed(L"乘除混合运算", L"小数")
                                            .Text(25, L"小数除整数")
                                            .Text(26, L"初级")
                                            .Range(0, 100)
                                            .Int(2, 1)
                                            .Int(3, 10)},
        {"decimal multiply a decimal quotient",
         mixed(L"乘除混合运算", L"小数").Text(25, L"小数除小数").Digits(3, 1).Int(2, 0).Int(3, 10)},
    });
}

}  // namespace
}  // namespace pelgrum
