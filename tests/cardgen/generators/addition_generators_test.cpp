/*
 * Checks the addition generators by their properties rather than fixed outputs, drawing each
 * template over kSeeds seeds through ForSeeds. A generated list alternates operand and sign and
 * ends with the result, which Operands splits apart. Integer, decimal and fraction cases check
 * operand counts and ranges, that the last item equals the sum of the operands, sum bounds and
 * carrying, each measured against the template's cells. Templates that can give no question must
 * make the generator return null, and GenerateExpression must pick the generator that matches the
 * template's text cells or return null when none fits.
 */
#include "cardgen/generators/addition_generators.h"

#include <gtest/gtest.h>

#include <set>

#include "cardgen/generators/expression_selection.h"
#include "cardgen/generators/number_helpers.h"
#include "tests/cardgen/generators/generator_test_support.h"

namespace pelgrum {
namespace {

using testing::ForSeeds;
using testing::MakeTemplate;
using testing::ParseFractionText;
using testing::Rational;

// Enough seeds that rarely drawn branches of a generator get reached; the pair test below needs
// all 36 carrying pairs to appear.
constexpr int kSeeds = 2000;

// The operands of an expression list [a, "加号", b, ..., sum], checking the signs between them.
std::vector<object> Operands(const ArrayList& list) {
    // Even indices hold operands and odd indices hold signs; the last item, the result, is left
    // out.
    std::vector<object> operands;
    // The bound i + 1 < Count stops before the result: for [3, 加号, 4, 7] it keeps 3 and 4, checks
    // the sign at index 1, and never reaches 7.
    for (int32_t i = 0; i + 1 < list.Count(); ++i) {
        if (i % 2 == 1) {
            EXPECT_EQ(list[i].ToString(), L"加号");
        } else {
            operands.push_back(list[i]);
        }
    }
    return operands;
}

// One template and the inclusive bounds that every question drawn from it must meet; operandCount
// matches the template's cell 4 in every case.
struct IntegerCase {
    const char* name;
    std::unique_ptr<ArrayList> (*generate)(const QuestionTemplate&);
    QuestionTemplate t;
    size_t operandCount;
    int32_t operandMin, operandMax;
    int32_t sumMin, sumMax;
    int carry;  // 1 every question carries, 0 none does, -1 either
};

TEST(AdditionGenerators, IntegerKindsByProperty) {
    // Some bounds are forced by the template: "multi-digit at the floors" leaves only 11 + 11 =
    // 22, and "carry from eleven" leaves operands from 2 to 9, since the smallest carrying sum of
    // 11 needs at least 2 + 9.
    const IntegerCase cases[] = {
        {"plain", GeneratePlainAddition, MakeTemplate({{0, 0}, {1, 1}, {4, 2}, {5, 10}, {6, 0}}), 2, 0, 10, 1,
         10, -1},
        {"plain three", GeneratePlainAddition, MakeTemplate({{0, 3}, {1, 20}, {4, 3}, {5, 40}, {6, 20}}), 3,
         3, 40, 20, 40, -1},
        {"multi-digit", GenerateMultiDigitAddition, MakeTemplate({{4, 2}, {5, 100}, {6, 50}, {8, 2}, {9, 2}}),
         2, 10, 99, 50, 100, -1},
        {"multi-digit three", GenerateMultiDigitAddition,
         MakeTemplate({{4, 3}, {5, 999}, {6, 300}, {8, 3}, {9, 2}, {10, 1}}), 3, 2, 999, 300, 999, -1},
        {"multi-digit at the floors", GenerateMultiDigitAddition,
         MakeTemplate({{4, 2}, {5, 22}, {6, 0}, {8, 2}, {9, 2}}), 2, 11, 11, 22, 22, -1},
        {"trailing zeros", GenerateTrailingZeroAddition,
         MakeTemplate({{4, 2}, {5, 2000}, {6, 0}, {8, 3}, {9, 2}, {11, 1}}), 2, 10, 990, 0, 2000, -1},
        {"no carry", GenerateNoCarryAddition, MakeTemplate({{5, 10}, {6, 5}}), 2, 0, 18, 15, 19, 0},
        // Ones sums up to 12 are allowed by the bounds; the ones that would carry are never printed.
        {"no carry, wide bounds", GenerateNoCarryAddition, MakeTemplate({{5, 13}, {6, 0}}), 2, 0, 18, 10, 19,
         0},
        {"carry", GenerateCarryAddition, MakeTemplate({{5, 18}, {6, 10}}), 2, 1, 9, 10, 18, 1},
        {"carry from eleven", GenerateCarryAddition, MakeTemplate({{5, 18}, {6, 11}}), 2, 2, 9, 11, 18, 1},
        // A low smallest sum lets sums below ten and negative operands through the draw; neither is printed.
        {"carry, low bounds", GenerateCarryAddition, MakeTemplate({{5, 18}, {6, 5}}), 2, 0, 9, 10, 18, 1},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForSeeds(kSeeds, [&](uint32_t seed) {
            std::unique_ptr<ArrayList> list = c.generate(c.t);
            // An ASSERT inside the lambda returns only from the lambda, so the failing seed is
            // reported and the remaining seeds still run.
            ASSERT_TRUE(list) << "seed " << seed;
            std::vector<object> operands = Operands(*list);
            ASSERT_EQ(operands.size(), c.operandCount);
            // The sum is rebuilt in int64 from the operands and must equal the printed result as
            // well as fall within the sum bounds.
            int64_t sum = 0;
            std::vector<int64_t> values;
            for (const object& o : operands) {
                ASSERT_EQ(o.Type(), object::kInt);
                EXPECT_GE(o.ToInt(), c.operandMin) << "seed " << seed;
                EXPECT_LE(o.ToInt(), c.operandMax) << "seed " << seed;
                sum += o.ToInt();
                values.push_back(o.ToInt());
            }
            const object& result = (*list)[list->Count() - 1];
            ASSERT_EQ(result.Type(), object::kInt);
            EXPECT_EQ(result.ToInt(), sum);
            EXPECT_GE(sum, c.sumMin);
            EXPECT_LE(sum, c.sumMax);
            // A carry of -1 skips this check; otherwise, for example, 4 + 7 must count as carrying
            // and 3 + 15 must not.
            if (c.carry >= 0) {
                EXPECT_EQ(AdditionCarries(values), c.carry == 1) << "seed " << seed;
            }
        });
    }
}

// The card of carrying additions up to twenty offers every pair of one-digit numbers that carries
// past ten, 8 + 9 and 9 + 9 included.
TEST(AdditionGenerators, CarryDrawsEveryCarryingPair) {
    // Sums run from 11 to 18, so every drawn pair must carry past ten.
    const QuestionTemplate t = MakeTemplate({{5, 18}, {6, 11}});
    std::set<std::pair<int64_t, int64_t>> pairs;
    ForSeeds(kSeeds, [&](uint32_t) {
        std::unique_ptr<ArrayList> list = GenerateCarryAddition(t);
        ASSERT_TRUE(list);
        // Items 0 and 2 are the two operands in printed order, so 8 + 9 and 9 + 8 count as
        // separate pairs.
        pairs.insert({(*list)[0].ToInt(), (*list)[2].ToInt()});
    });
    std::set<std::pair<int64_t, int64_t>> expected;
    // Sums 11 to 18 give 8 + 7 + ... + 1 = 36 ordered pairs. Set equality also fails if any other
    // pair appears, such as 10 + 1.
    for (int64_t a = 1; a <= 9; ++a)
        for (int64_t b = 1; b <= 9; ++b)
            if (a + b > 10) expected.insert({a, b});
    EXPECT_EQ(pairs, expected);
}

TEST(AdditionGenerators, TrailingZerosAndOperandOrder) {
    const QuestionTemplate t = MakeTemplate({{4, 3}, {5, 9999}, {6, 0}, {8, 3}, {9, 2}, {10, 1}, {11, 1}});
    // Set once any seed prints a first operand below 100, which shows the operand that is a
    // multiple of ten is not always placed first.
    bool firstMoved = false;
    ForSeeds(kSeeds, [&](uint32_t) {
        std::unique_ptr<ArrayList> list = GenerateTrailingZeroAddition(t);
        ASSERT_TRUE(list);
        int multiplesOfTen = 0;
        for (const object& o : Operands(*list)) {
            // Counts the operands that are multiples of ten between 100 and 990; every question
            // needs at least one of them.
            if (o.ToInt() >= 100 && o.ToInt() <= 990 && o.ToInt() % 10 == 0) ++multiplesOfTen;
        }
        EXPECT_GE(multiplesOfTen, 1);
        if ((*list)[0].ToInt() < 100) firstMoved = true;
    });
    EXPECT_TRUE(firstMoved);
}

TEST(AdditionGenerators, ImpossibleTemplatesFailInsteadOfLooping) {
    const struct {
        const char* name;
        std::unique_ptr<ArrayList> (*generate)(const QuestionTemplate&);
        QuestionTemplate t;
    } cases[] = {
        {"plain, one operand", GeneratePlainAddition, MakeTemplate({{1, 5}, {4, 1}, {5, 10}})},
        {"plain, empty range", GeneratePlainAddition, MakeTemplate({{0, 5}, {1, 5}, {4, 2}, {5, 10}})},
        {"plain, no sum fits", GeneratePlainAddition,
         MakeTemplate({{0, 0}, {1, 5}, {4, 2}, {5, 10}, {6, 30}})},
        {"multi-digit, floors too big", GenerateMultiDigitAddition,
         MakeTemplate({{4, 2}, {5, 21}, {8, 2}, {9, 2}})},
        {"multi-digit, one operand", GenerateMultiDigitAddition,
         MakeTemplate({{4, 1}, {5, 99}, {8, 1}, {9, 1}})},
        {"no carry, no ones sum fits", GenerateNoCarryAddition, MakeTemplate({{5, 5}, {6, 0}})},
        {"carry, no sum fits", GenerateCarryAddition, MakeTemplate({{5, 9}, {6, 0}})},
        {"decimal, empty range", GenerateDecimalAddition, MakeTemplate({{0, 3}, {1, 3}, {4, 2}, {5, 10}})},
        {"decimal, sum bound below the operands", GenerateDecimalAddition,
         MakeTemplate({{0, 0}, {1, 10}, {4, 2}, {5, 5}})},
        {"same denominator, one operand", GenerateSameDenominatorAddition,
         MakeTemplate({{0, 2}, {1, 9}, {4, 1}})},
        {"same denominator below 2", GenerateSameDenominatorAddition, MakeTemplate({{0, 0}, {1, 2}, {4, 2}})},
        {"unlike, four operands", GenerateUnlikeDenominatorAddition,
         MakeTemplate({{0, 2}, {1, 4}, {4, 4}, {5, 60}})},
        {"unlike, no prime below the bound", GenerateUnlikeDenominatorAddition,
         MakeTemplate({{0, 5}, {1, 6}, {4, 2}, {5, 10}})},
    };
    for (const auto& c : cases) {
        // Reseeding before each case gives it the same draws whatever the order of the cases, so a
        // null result can be reproduced.
        CSRandom::Seed(42);
        // A generator that kept redrawing on these templates would hang here instead of returning
        // null.
        EXPECT_EQ(c.generate(c.t), nullptr) << c.name;
    }
}

TEST(AdditionGenerators, DecimalsByProperty) {
    const QuestionTemplate t = MakeTemplate({{0, 0}, {1, 10}, {4, 3}, {5, 20}, {6, 5}});
    ForSeeds(kSeeds, [&](uint32_t seed) {
        std::unique_ptr<ArrayList> list = GenerateDecimalAddition(t);
        ASSERT_TRUE(list);
        std::vector<object> operands = Operands(*list);
        ASSERT_EQ(operands.size(), 3u);
        double sum = 0;
        for (const object& o : operands) {
            ASSERT_EQ(o.Type(), object::kDouble);
            std::wstring text = o.ToString();
            size_t point = text.find(L'.');
            if (point != std::wstring::npos) {
                // Counts the digits after the point: "1.125" has size 5 with the point at 1, which
                // gives 3 places.
                EXPECT_LE(text.size() - point - 1, 3u) << "seed " << seed;
            }
            sum += o.ToDouble();
        }
        const object& result = (*list)[list->Count() - 1];
        EXPECT_EQ(result.Type(), object::kDouble);
        EXPECT_NEAR(result.ToDouble(), sum, 1e-9);
        // The template's cells 6 and 5 set these bounds of 5 and 20.
        EXPECT_GE(result.ToDouble(), 5.0);
        EXPECT_LE(result.ToDouble(), 20.0);
        // What the card prints adds up: the printed sum is the exact sum of the printed operands.
        double printed = 0;
        // Parsing the printed text, not the stored doubles, checks what a reader would add up;
        // formatting through FromDouble makes both sides print the same way.
        for (const object& o : operands) printed += std::stod(o.ToString());
        EXPECT_EQ(object::FromDouble(printed).ToString(), result.ToString());
    });
}

TEST(AdditionGenerators, FractionsByProperty) {
    const struct {
        const char* name;
        std::unique_ptr<ArrayList> (*generate)(const QuestionTemplate&);
        QuestionTemplate t;
        size_t operandCount;
        bool atMostOneWhole;
        bool reducedOperands;
    } cases[] = {
        {"same denominator, small", GenerateSameDenominatorAddition, MakeTemplate({{0, 2}, {1, 10}, {4, 2}}),
         2, true, false},
        {"same denominator, three", GenerateSameDenominatorAddition, MakeTemplate({{0, 2}, {1, 20}, {4, 3}}),
         3, false, false},
        {"unlike denominators", GenerateUnlikeDenominatorAddition,
         MakeTemplate({{0, 2}, {1, 5}, {4, 2}, {5, 40}}), 2, false, true},
        {"unlike denominators, three", GenerateUnlikeDenominatorAddition,
         MakeTemplate({{0, 2}, {1, 4}, {4, 3}, {5, 60}}), 3, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForSeeds(kSeeds, [&](uint32_t seed) {
            std::unique_ptr<ArrayList> list = c.generate(c.t);
            ASSERT_TRUE(list) << "seed " << seed;
            std::vector<object> operands = Operands(*list);
            ASSERT_EQ(operands.size(), c.operandCount);
            Rational sum;
            for (const object& o : operands) {
                // Each operand must be a proper fraction, with 0 < numerator < denominator and a
                // denominator above 1.
                Rational f = ParseFractionText(o.ToString());
                ASSERT_GT(f.denominator, 1) << "seed " << seed;
                ASSERT_GT(f.numerator, 0);
                ASSERT_LT(f.numerator, f.denominator);
                if (c.reducedOperands) {
                    // Only the unlike-denominator cases require reduced operands; same-denominator
                    // operands such as 2/4 may be left unreduced.
                    EXPECT_EQ(std::gcd(f.numerator, f.denominator), 1);
                }
                sum = sum + f;
            }
            const std::wstring resultText = (*list)[list->Count() - 1].ToString();
            Rational result = ParseFractionText(resultText);
            EXPECT_EQ(result, sum) << "seed " << seed;
            // The result must also print exactly as FractionResultText prints the exact sum, not
            // just carry an equal value.
            EXPECT_EQ(resultText, FractionResultText(static_cast<int32_t>(sum.numerator),
                                                     static_cast<int32_t>(sum.denominator)));
            if (c.atMostOneWhole) {
                // With two same-denominator operands below 10 the sum may not exceed one whole.
                EXPECT_LE(sum.numerator, sum.denominator);
            }
        });
    }
}

TEST(AdditionGenerators, CarryDetection) {
    // Carrying is judged column by column over all operands together: 15 + 5 carries because the
    // ones make 10, 90 + 10 carries in the tens, 85 + 10 does not, and 1 + 2 + 7 carries because
    // its ones sum to 10.
    const struct {
        std::vector<int64_t> operands;
        bool carries;
    } cases[] = {
        {{3, 15}, false}, {{4, 7}, true},    {{123, 456}, false}, {{15, 5}, true},
        {{90, 10}, true}, {{85, 10}, false}, {{0, 0}, false},     {{1, 2, 7}, true},
    };
    for (const auto& c : cases) {
        // The message shows only the first two operands, even for the three-operand case.
        EXPECT_EQ(AdditionCarries(c.operands), c.carries) << c.operands[0] << "+" << c.operands[1];
    }
}

TEST(ExpressionSelection, ChoosesByOperationNumberTypeAndKind) {
    const struct {
        const char* name;
        QuestionTemplate t;
        // Among the expected nulls are an exact text mismatch, "进位加法 " with a trailing blank, as
        // well as a single operand and an unknown operation text.
        const wchar_t* sign;  // null when the selection yields nothing
    } cases[] = {
        {"carry addition",
         MakeTemplate({{4, 2}, {5, 18}, {6, 10}}, {{1, L"整数"}, {2, L"加法运算"}, {3, L"进位加法"}}),
         L"加号"},
        {"decimal addition",
         MakeTemplate({{0, 0}, {1, 10}, {4, 2}, {5, 20}}, {{1, L"小数"}, {2, L"加法运算"}}), L"加号"},
        {"fraction addition",
         MakeTemplate({{0, 2}, {1, 10}, {4, 2}}, {{1, L"分数"}, {2, L"加法运算"}, {14, L"同分母"}}), L"加号"},
        {"multiplication by digit counts",
         MakeTemplate({{4, 2}, {5, 20}, {6, 10}, {8, 1}, {9, 1}},
                      {{1, L"整数"}, {2, L"乘法运算"}, {6, L"多位数乘法"}}),
         L"乘号"},
        {"table division",
         MakeTemplate({{4, 2}, {5, 81}, {6, 1}, {8, 1}, {9, 1}},
                      {{1, L"整数"}, {2, L"除法运算"}, {12, L"表内除法"}}),
         L"除号"},
        {"one operand",
         MakeTemplate({{4, 1}, {5, 18}, {6, 10}}, {{1, L"整数"}, {2, L"加法运算"}, {3, L"进位加法"}}),
         nullptr},
        {"percentages", MakeTemplate({{4, 2}, {5, 18}}, {{1, L"百分数"}, {2, L"加法运算"}, {3, L"进位加法"}}),
         nullptr},
        {"no kind", MakeTemplate({{4, 2}, {5, 18}}, {{1, L"整数"}, {2, L"加法运算"}}), nullptr},
        {"kind with a blank",
         MakeTemplate({{4, 2}, {5, 18}, {6, 10}}, {{1, L"整数"}, {2, L"加法运算"}, {3, L"进位加法 "}}),
         nullptr},
        {"unknown operation", MakeTemplate({{4, 2}}, {{1, L"整数"}, {2, L"加法"}, {3, L"进位加法"}}),
         nullptr},
        {"decimal multiplication without a range",
         MakeTemplate({{0, 5}, {1, 5}, {4, 2}}, {{1, L"小数"}, {2, L"乘法运算"}, {24, L"小数乘整数"}}),
         nullptr},
        {"fraction mixed operation", MakeTemplate({{4, 2}}, {{1, L"分数"}, {2, L"加乘混合运算"}}), nullptr},
    };
    for (const auto& c : cases) {
        // A fixed seed makes each selection repeat the same draws.
        CSRandom::Seed(9);
        std::unique_ptr<ArrayList> list = GenerateExpression(c.t);
        if (!c.sign) {
            EXPECT_EQ(list, nullptr) << c.name;
            continue;
        }
        ASSERT_TRUE(list) << c.name;
        // Item 1 is the first sign, so it shows which operation the selected generator produced.
        EXPECT_EQ((*list)[1].ToString(), c.sign) << c.name;
    }
}

}  // namespace
}  // namespace pelgrum
