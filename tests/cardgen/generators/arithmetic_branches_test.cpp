// Chosen branches of the arithmetic generators reached with scripted draws, the borrow and carry
// shapes, and templates that can never give a question.
#include <gtest/gtest.h>

#include "cardgen/generators/division_generators.h"
#include "cardgen/generators/exact_decimal.h"
#include "cardgen/generators/expression_selection.h"
#include "cardgen/generators/mixed_operations.h"
#include "cardgen/generators/multiplication_table.h"
#include "cardgen/generators/subtraction_generators.h"
#include "tests/cardgen/generators/arithmetic_test_kit.h"
#include "tests/cardgen/generators/generator_test_support.h"

namespace pelgrum {
namespace {

using testing::ForSeeds;
using testing::ListText;
using testing::ScriptedRandom;
using testing::TemplateBuilder;

// Builds a base list for the step makers; callers convert the returned unique_ptr into a
// shared_ptr so that several cases can share one list.
std::unique_ptr<ArrayList> Items(std::initializer_list<object> items) {
    auto list = std::make_unique<ArrayList>();
    for (const object& o : items) list->Add(o);
    return list;
}
object I(int32_t v) {
    return object::FromInt(v);
}
object S(const wchar_t* text) {
    return object::FromString(text);
}

// One scripted value: a Next result, or a NextRaw value when made with Raw().
struct Scripted {
    // Left implicit so that plain numbers in a draws list become Next results without a wrapper.
    Scripted(int32_t v) : value(v) {}  // NOLINT: a plain number is a Next result
    int32_t value;
    bool raw = false;
};
// Marks a value to be fed to NextRaw rather than Next, as in the decimal subtraction step.
Scripted Raw(int32_t v) {
    Scripted s(v);
    s.raw = true;
    return s;
}

// One scripted run: the draws are queued in order, generate makes the question, and the list's
// text is compared with expected.
struct ScriptedCase {
    const char* name;
    std::vector<Scripted> draws;
    std::function<std::unique_ptr<ArrayList>()> generate;
    const char* expected;  // the list's items joined by spaces; "" for null
};

TEST(ArithmeticBranches, ScriptedDrawsReachEachBranch) {
    // Each template below is built to reach one branch; the cases that follow add the scripted
    // draws which steer into it.
    const QuestionTemplate borrow = TemplateBuilder(L"减法运算", L"整数").Text(5, L"借位减法").Results(1, 9);
    const QuestionTemplate noBorrow =
        TemplateBuilder(L"减法运算", L"整数").Text(5, L"无借位减法").Results(10, 19);
    const QuestionTemplate remainder =
        TemplateBuilder(L"除法运算", L"整数").Text(12, L"有余数的除法").Digits(2, 1);
    const QuestionTemplate rounded = TemplateBuilder(remainder).Text(13, L"近似值");
    const QuestionTemplate plainThree =
        TemplateBuilder(L"减法运算", L"整数").Text(5, L"普通减法").Range(0, 20).Results(0, 5).Int(4, 3);
    const QuestionTemplate chain =
        TemplateBuilder(L"除法运算", L"分数").Text(16, L"分数除以分数").Range(1, 10);
    const QuestionTemplate stepRange =
        TemplateBuilder(L"加减混合运算", L"整数").Int(2, 1).Int(3, 20).Int(10, 2);
    const QuestionTemplate shortDivisor = TemplateBuilder(L"乘除混合运算", L"整数").Int(10, 1);
    // Returns a closure that holds its own copy of the template, so the case owns everything it
    // needs when it runs later.
    auto expression = [](const QuestionTemplate& t) { return [t] { return GenerateExpression(t); }; };
    // Captures the maker, the shared base list and the template by value; the maker receives a raw
    // pointer to the base, which the shared_ptr keeps alive.
    auto step = [](auto maker, std::shared_ptr<ArrayList> base, QuestionTemplate t) {
        return [=] { return maker(base.get(), t); };
    };
    const std::shared_ptr<ArrayList> sum7 = Items({I(3), S(L"加号"), I(4), I(7)});
    const std::shared_ptr<ArrayList> sum11 = Items({I(5), S(L"加号"), I(6), I(11)});
    const std::shared_ptr<ArrayList> product12 = Items({I(3), S(L"乘号"), I(4), I(12)});
    const std::shared_ptr<ArrayList> decimalProduct =
        Items({object::FromDouble(1.5), S(L"乘号"), object::FromDouble(2.5), object::FromDouble(3.75)});

    // In the expected texts a fraction prints as numerator,denominator and a mixed number as
    // whole,numerator,denominator, so 3/4 ÷ 1/2 = 3/2 shows as 1,1,2; a remainder follows six
    // dots, as in 23 ÷ 5 = 4......3; an approximate quotient rounds 4.6 to 5 and 4.4 to 4.
    const ScriptedCase cases[] = {
        {"borrow with equal digits", {4, 4}, expression(borrow), "14 减号 5 9"},
        {"19 - 10 does not borrow and is drawn again", {9, 9, 3, 7}, expression(borrow), "13 减号 7 6"},
        {"no borrow from ten on ignores the coin", {3, 8, 1}, expression(noBorrow), "18 减号 3 15"},
        {"a remainder of 0 is drawn", {2, 0, 5, 3}, expression(remainder), "23 除号 5 4......3"},
        {"an approximate quotient rounds half up", {2, 3, 5}, expression(rounded), "23 除号 5 5"},
        {"an approximate quotient rounds down below a half", {2, 2, 5}, expression(rounded), "22 除号 5 4"},
        {"nothing divided by 1 leaves a remainder",
         {2, 3, 1, 2, 3, 5},
         expression(TemplateBuilder(remainder).Digits(2, 0)),
         "23 除号 5 4......3"},
        {"zeros on the divisor that leave a remainder are drawn again",
         {1, 2, 3, 6, 0, 3},
         expression(TemplateBuilder(L"除法运算", L"整数").Text(12, L"无余数的除法").Digits(2, 2).Int(12, 1)),
         "60 除号 30 2"},
        {"three numbers",
         {4, 5, 10},
         expression(
             TemplateBuilder(L"除法运算", L"整数").Text(12, L"三个数的无余数除法").Int(4, 3).Digits(3, 1, 1)),
         "200 除号 4 除号 5 10"},
        {"a negative third operand is drawn again",
         {2, 10, 9, 2, 10, 5},
         expression(plainThree),
         "10 减号 5 减号 3 2"},
        {"three quarters by one half", {4, 3, 2, 1}, expression(chain), "3,4 除号 1,2 1,1,2"},
        {"two thirds by one third", {3, 2, 3, 1}, expression(chain), "2,3 除号 1,3 2"},
        {"a whole number restarts the chain",
         {4, 3, 3, 6, 2, 1, 3, 1},
         expression(chain),
         "1,2 除号 1,3 1,1,2"},
        {"fraction by an integer from a prime factor",
         {5, 4, 0, 3, 2},
         expression(TemplateBuilder(L"除法运算", L"分数").Text(16, L"分数除以整数").Range(1, 10).Int(5, 5)),
         "4,5 除号 4 1,5"},
        {"append a divisor: 12 takes 2 or 3",
         {1},
         step(AppendDivision, product12, shortDivisor),
         "3 乘号 4 除号 3 4"},
        {"append a divisor: 7 by two digits falls back to 7",
         {0},
         step(AppendDivision, sum7, TemplateBuilder(L"加除混合运算", L"整数").Int(10, 2)),
         "( 3 加号 4 ) 除号 7 1"},
        {"append a divisor: 11 by one digit divides by 1",
         {},
         step(AppendDivision, sum11, TemplateBuilder(L"加除混合运算", L"整数").Int(10, 1)),
         "( 5 加号 6 ) 除号 1 11"},
        {"prepend a dividend", {3}, step(PrependDivision, sum7, stepRange), "21 除号 ( 3 加号 4 ) 3"},
        {"a dividend of 1 does not divide by 7",
         {},
         step(PrependDivision, sum7, TemplateBuilder(L"加除混合运算", L"整数")),
         ""},
        {"subtraction step: c = prev goes after",
         {12},
         step(MakeSubtractionStep, product12, stepRange),
         "1 减号 12 0"},
        {"subtraction step: c > prev goes in front",
         {15},
         step(MakeSubtractionStep, product12, stepRange),
         "0 15 减号 3"},
        {"multiplication step after a table division always follows",
         {3},
         step(MakeMultiplicationStep, product12,
              TemplateBuilder(stepRange).Int(10, 0).Text(12, L"表内除法").Results(0, 100)),
         "1 乘号 3 36"},
        {"decimal subtraction step",
         {1, Raw(8192), 2},
         step(MakeDecimalSubtractionStep, decimalProduct, TemplateBuilder(stepRange).Int(2, 1).Int(3, 3)),
         "1 减号 1.25 2.5"},
        {"the 1-in-5 product without a dividend in front is drawn again",
         {4, 4, 0, 2, 3, 2},
         expression(TemplateBuilder(L"乘除混合运算", L"整数")
                        .Text(21, L"有括号")
                        .Text(22, L"后追加")
                        .Text(12, L"表内除法")
                        .Text(6, L"多位数乘法")
                        .Digits(1, 1, 1)
                        .Results(1, 81)),
         "6 除号 2 乘号 2 6"},
    };
    for (const ScriptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reseeding first makes each case independent of the cases run before it.
        CSRandom::Seed(12345);
        ScriptedRandom script;
        // Queues each value for the draw kind it was marked with.
        for (const Scripted& d : c.draws) d.raw ? script.Raw(d.value) : script.Draw(d.value);
        std::unique_ptr<ArrayList> list = c.generate();
        // Every scripted value must be consumed, so a branch that draws fewer or more values than
        // expected fails here even when the text matches.
        EXPECT_TRUE(script.Exhausted());
        EXPECT_EQ(script.Errors(), std::vector<std::string>{});
        // A null list compares as "", which is what the cases expecting no question give.
        EXPECT_EQ(list ? ListText(*list) : "", c.expected);
    }
}

TEST(ArithmeticBranches, BorrowKindsBorrowAndNoBorrowKindsDoNot) {
    const QuestionTemplate borrow = TemplateBuilder(L"减法运算", L"整数").Text(5, L"借位减法").Results(0, 19);
    const QuestionTemplate noBorrow =
        TemplateBuilder(L"减法运算", L"整数").Text(5, L"无借位减法").Results(0, 19);
    ForSeeds(2000, [&](uint32_t seed) {
        std::unique_ptr<ArrayList> b = GenerateExpression(borrow);
        std::unique_ptr<ArrayList> n = GenerateExpression(noBorrow);
        ASSERT_TRUE(b && n) << seed;
        // A borrowing question needs ones of the minuend below the subtrahend, which is a single
        // digit, as in 14 - 5: 4 < 5.
        EXPECT_LT((*b)[0].ToInt() % 10, (*b)[2].ToInt() % 10) << ListText(*b);
        EXPECT_LT((*b)[2].ToInt(), 10) << ListText(*b);
        // A non-borrowing question keeps the minuend's ones at least those of the subtrahend, as
        // in 18 - 3: 8 >= 3.
        EXPECT_GE((*n)[0].ToInt() % 10, (*n)[2].ToInt() % 10) << ListText(*n);
    });
}

TEST(ArithmeticBranches, MultiplicationTableAndMeaning) {
    const struct {
        std::vector<int32_t> draws;
        std::wstring answer;
    } rhymes[] = {{{1, 1}, L"\" 得一 \""},
                  {{7, 3}, L" \"二十一 \""},
                  {{8, 5}, L" \"四十 \""},
                  {{9, 9}, L" \"八十一 \""}};
    for (const auto& r : rhymes) {
        ScriptedRandom script;
        for (int32_t d : r.draws) script.Draw(d);
        std::unique_ptr<Question> q = GenerateMultiplicationTable();
        ASSERT_TRUE(q);
        ASSERT_EQ(q->answerSide.size(), 3u);
        EXPECT_EQ(q->answerSide[2].text, r.answer);
        // On the question side the third element is a blank to fill in, while the first element
        // reads the same on both sides.
        EXPECT_EQ(q->questionSide[2].kind, L"填空");
        EXPECT_EQ(q->questionSide[0].text, q->answerSide[0].text);
        EXPECT_TRUE(script.Errors().empty());
    }
    const QuestionTemplate t = TemplateBuilder(L"", L"整数").Text(0, L"乘法的意义");
    auto texts = [](const ElementList& side) {
        std::wstring s;
        for (const DisplayElement& e : side) s += e.text + L" ";
        return s;
    };
    {
        ScriptedRandom script;
        // Draws 3 and 3 give three 3s added up; the question side hides both factors as blanks.
        script.Draws({3, 3});
        std::unique_ptr<Question> q = GenerateMultiplicationMeaning(t);
        ASSERT_TRUE(q);
        EXPECT_EQ(texts(q->answerSide), L"3 加号 3 加号 3 等号 3 乘号 3 ");
        EXPECT_EQ(texts(q->questionSide), L"3 加号 3 加号 3 等号 填空 乘号 填空 ");
    }
    {
        ScriptedRandom script;
        script.Draws({2, 5});
        std::unique_ptr<Question> q = GenerateMultiplicationMeaning(t);
        ASSERT_TRUE(q);
        // With unequal draws 2 and 5 the answer lists both orders of the product, 5 × 2 and 2 × 5.
        EXPECT_EQ(texts(q->answerSide), L"5 加号 5 等号 5 乘号 2 或 2 乘号 5 ");
    }
}

TEST(ArithmeticBranches, FactorsInRangeDivideOutListedFactors) {
    // 12 gives 2 and 3 but not 4 or 6, 0 gives every candidate from 2 up to but not including 5,
    // and a start of 10 above 7 gives nothing.
    EXPECT_EQ(FactorsInRange(2, 12, 10), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(FactorsInRange(10, 7, 100), std::vector<int32_t>{});
    EXPECT_EQ(FactorsInRange(2, 0, 5), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(FactorsInRange(2, 7, 10), std::vector<int32_t>{7});
}

TEST(ArithmeticBranches, ExactDecimalsRoundHalfUpAndPrintEveryPlace) {
    // Each decimal is an integer and a count of places: {246, 2} is 2.46, and 2.45 rounds half up
    // to 2.5.
    EXPECT_EQ(DecimalText(RoundHalfUp({246, 2}, 1)), L"2.5");
    EXPECT_EQ(DecimalText(RoundHalfUp({245, 2}, 1)), L"2.5");
    EXPECT_EQ(DecimalText(RoundHalfUp({244, 2}, 1)), L"2.4");
    // DecimalText drops trailing zeros, so 9.996 at two places prints as 10.
    EXPECT_EQ(DecimalText(RoundHalfUp({9996, 3}, 2)), L"10");
    // A rounded answer keeps the places it was asked for.
    EXPECT_EQ(PlacesText(RoundHalfUp({9903, 2}, 1)), L"99.0");
    EXPECT_EQ(PlacesText(RoundHalfUp({9996, 3}, 2)), L"10.00");
    EXPECT_EQ(PlacesText(RoundHalfUp({2, 0}, 2)), L"2.00");
    // 0.3 × 0.0000007 = 21 with 8 places, printed with every leading zero.
    EXPECT_EQ(DecimalText(Multiply({3, 1}, {7, 7})), L"0.00000021");
    // Seven places come back as a string object, while 1.23 prints unchanged.
    EXPECT_EQ(DecimalObject({1234567, 7}).Type(), object::kString);
    EXPECT_EQ(DecimalObject({123, 2}).ToString(), L"1.23");
    // 1 / 3 has no finite decimal and fails, while 1 / 8 ends as 0.125.
    EXPECT_FALSE(Divide({1, 0}, {3, 0}));
    EXPECT_EQ(DecimalText(*Divide({1, 0}, {8, 0})), L"0.125");
    // The draw 16384 / 32768 is one half exactly: rounded to no places it goes up.
    EXPECT_EQ(DecimalText(DrawnDecimal(2, 16384, 0)), L"3");
    // 32767 / 32768 is about 0.99997, which rounds at three places to 1.000 and prints as 1.
    EXPECT_EQ(DecimalText(DrawnDecimal(0, 32767, 3)), L"1");
}

// Each template here admits no question, so the generator must give up and return null.
TEST(ArithmeticBranches, ImpossibleTemplatesFailWithinTheBound) {
    auto sub = [](const wchar_t* kind) { return TemplateBuilder(L"减法运算", L"整数").Text(5, kind); };
    const struct {
        const char* name;
        QuestionTemplate t;
    } cases[] = {
        {"one operand", TemplateBuilder(L"减法运算", L"整数").Text(5, L"普通减法").Range(0, 9).Int(4, 1)},
        {"unknown kind", TemplateBuilder(L"减法运算", L"整数").Text(5, L"减法")},
        {"no fraction cell", TemplateBuilder(L"加乘混合运算", L"分数")},
        {"plain, no difference fits", sub(L"普通减法").Range(0, 10).Results(30, 60)},
        {"plain, narrow, below zero", sub(L"普通减法").Range(0, 10).Results(-9, -3)},
        {"multi-digit, second longer", sub(L"普通多位数减法").Digits(1, 2).Results(0, 99)},
        {"multi-digit, no difference fits", sub(L"普通多位数减法").Digits(2, 2).Results(100, 200)},
        {"no borrow, negative bound", sub(L"无借位减法").Results(0, -1)},
        {"borrow, nothing reaches ten", sub(L"借位减法").Results(10, 19)},
        {"decimal, out of reach", TemplateBuilder(L"减法运算", L"小数").Range(0, 10).Results(50, 60)},
        {"same denominator, out of reach",
         TemplateBuilder(L"减法运算", L"分数").Text(14, L"同分母").Range(3, 9).Results(20, 30)},
        {"trailing-zero product out of reach", TemplateBuilder(L"乘法运算", L"整数")
                                                   .Text(6, L"带0多位数乘法")
                                                   .Digits(2, 1)
                                                   .Int(11, 1)
                                                   .Results(5000, 9000)},
        {"every fraction whole", TemplateBuilder(L"乘法运算", L"分数").Text(15, L"分数乘以分数").Range(1, 2)},
        {"fraction chain of wholes",
         TemplateBuilder(L"除法运算", L"分数").Text(16, L"分数除以分数").Range(1, 2)},
        {"division by zero", TemplateBuilder(L"除法运算", L"分数").Text(16, L"分数除以整数").Range(0, 1)},
        {"zeros on the divisor never divide",
         TemplateBuilder(L"除法运算", L"整数").Text(12, L"无余数的除法").Digits(1, 1).Int(12, 1)},
        {"addition step out of reach",
         TemplateBuilder(L"加减混合运算", L"整数").Text(5, L"借位减法").Results(0, 20).Int(2, 30).Int(3, 40)},
        {"multiplication step out of reach", TemplateBuilder(L"乘除混合运算", L"整数")
                                                 .Text(12, L"表内除法")
                                                 .Digits(1, 1)
                                                 .Results(1, 81)
                                                 .Int(2, 82)
                                                 .Int(3, 90)},
        {"dividend 1 in front of a sum", TemplateBuilder(L"加除混合运算", L"整数")
                                             .Text(21, L"有括号")
                                             .Text(22, L"前追加")
                                             .Text(3, L"普通加法")
                                             .Range(0, 9)
                                             .Results(2, 9)},
        {"a step on a remainder", TemplateBuilder(L"加除混合运算", L"整数")
                                      .Text(12, L"有余数的除法")
                                      .Digits(2, 1)
                                      .Int(2, 1)
                                      .Int(3, 9)
                                      .Results(0, 200)},
        {"decimal addition step beyond the largest result",
         TemplateBuilder(L"加减混合运算", L"小数").Range(0, 10).Results(0, 10).Int(2, 20).Int(3, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three seeds show that the null is not one unlucky draw.
        ForSeeds(3, [&](uint32_t) { EXPECT_FALSE(GenerateExpression(c.t)); });
    }
}

}  // namespace
}  // namespace pelgrum
