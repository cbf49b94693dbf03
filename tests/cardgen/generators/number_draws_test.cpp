/*
 * Tests the number-drawing helpers: bounded draws by digit count, spoken readings of drawn
 * integers, decimals and percentages, products and quotients fitted to digit counts and a result
 * range, coprime and common-divisor sets, prime factor lists, and splicing one operation step into
 * an expression list. Most checks run inside ForSeeds, so a bound broken by any one of the seeds
 * fails the test. Results come back as ArrayList objects read by position, and a failed draw shows
 * up as nullptr or an empty vector.
 */
#include "cardgen/generators/number_draws.h"

#include <numeric>

#include <gtest/gtest.h>

#include "cardgen/generators/number_helpers.h"
#include "cardgen/runtime/runtime_error.h"
#include "tests/cardgen/generators/generator_test_support.h"

namespace pelgrum {
namespace {

using testing::ForSeeds;
using testing::MakeTemplate;

// Each ForSeeds loop below runs 1000 times, with seeds 1, 7920, 15839 and so on.
constexpr int kSeeds = 1000;

// Only the bounds are checked: no value drawn for n may leave [min, max]. The cases show that n of
// 0 or below still yields one digit, n = 1 yields 2..9, and n = 12 is held to nine digits.
TEST(NumberDraws, DigitCounts) {
    const struct {
        int32_t n, min, max;
    } cases[] = {{1, 2, 9},
                 {0, 1, 9},
                 {-3, 1, 9},
                 {2, 10, 99},
                 {3, 100, 999},
                 {9, 100000000, 999999999},
                 {12, 100000000, 999999999}};
    for (const auto& c : cases) {
        // Starting at the opposite extremes lets the first draw replace both, so only the smallest
        // and largest values over all seeds are compared.
        int32_t seenMin = INT32_MAX, seenMax = INT32_MIN;
        ForSeeds(kSeeds, [&](uint32_t) {
            int32_t v = RandomDigits(c.n);
            seenMin = std::min(seenMin, v);
            seenMax = std::max(seenMax, v);
        });
        // Streaming c.n into the message names the failing row of the table.
        EXPECT_GE(seenMin, c.min) << c.n;
        EXPECT_LE(seenMax, c.max) << c.n;
    }
}

// Integer slots 0 and 1 of the template hold the two bounds of the draw, 0..100000 for small and
// 100000000..1000000000 for large.
TEST(NumberDraws, ReadingsMatchTheirNumbers) {
    const QuestionTemplate small = MakeTemplate({{0, 0}, {1, 100000}});
    const QuestionTemplate large = MakeTemplate({{0, 100000000}, {1, 1000000000}});
    ForSeeds(kSeeds, [&](uint32_t seed) {
        std::unique_ptr<ArrayList> integer = RandomIntegerReading(small);
        ASSERT_TRUE(integer);
        // Element 0 is the number and element 1 its reading, so the reading must equal
        // ChineseReading of the printed digits.
        EXPECT_EQ((*integer)[1].ToString(), ChineseReading((*integer)[0].ToString()));

        std::unique_ptr<ArrayList> big = RandomIntegerReading(large);
        ASSERT_TRUE(big);
        std::wstring digits = (*big)[0].ToString();
        // The large draw is checked as text: 10 to 12 digits ending in 0, which still fits within
        // ChineseReading's twelve-digit limit.
        EXPECT_GE(digits.size(), 10u);
        EXPECT_LE(digits.size(), 12u);
        EXPECT_EQ(digits.back(), L'0');
        EXPECT_EQ((*big)[1].ToString(), ChineseReading(digits));

        std::unique_ptr<ArrayList> decimal = RandomDecimalReading(small);
        ASSERT_TRUE(decimal);
        // The decimal must be a double whose text has a point and at most four fraction digits.
        // Its reading is the integer part read normally, then 点, then each fraction digit read on
        // its own.
        ASSERT_EQ((*decimal)[0].Type(), object::kDouble);
        std::wstring text = (*decimal)[0].ToString();
        size_t point = text.find(L'.');
        ASSERT_NE(point, std::wstring::npos) << "seed " << seed;
        EXPECT_LE(text.size() - point - 1, 4u);
        EXPECT_EQ((*decimal)[1].ToString(), ChineseReading(text.substr(0, point)) + L"点" +
                                                DigitByDigitReading(text.substr(point + 1)));
    });
    // A range of -5..-1 gives RandomIntegerReading nothing to read, so it returns nullptr.
    EXPECT_EQ(RandomIntegerReading(MakeTemplate({{0, -5}, {1, -1}})), nullptr);
}

// Text slot 9 picks the percent form. Seeding once makes the three calls share one reproducible
// stream.
TEST(NumberDraws, Percentages) {
    CSRandom::Seed(3);
    std::unique_ptr<ArrayList> whole = RandomPercentReading(MakeTemplate({{0, 1}, {1, 100}}, {{9, L"整数"}}));
    ASSERT_TRUE(whole);
    std::wstring text = (*whole)[0].ToString();
    ASSERT_EQ(text.back(), L'%');
    // The trailing % is cut off before reading, because the reading carries it as the 百分之 prefix.
    EXPECT_EQ((*whole)[1].ToString(), L"百分之" + ChineseReading(text.substr(0, text.size() - 1)));

    std::unique_ptr<ArrayList> decimal =
        RandomPercentReading(MakeTemplate({{0, 1}, {1, 100}}, {{9, L"小数"}}));
    ASSERT_TRUE(decimal);
    EXPECT_NE((*decimal)[0].ToString().find(L'.'), std::wstring::npos);
    // rfind(prefix, 0) == 0 is the usual test for "starts with".
    EXPECT_EQ((*decimal)[1].ToString().rfind(L"百分之", 0), 0u);

    // An unknown form still returns a list, with empty number text and a bare 百分之 reading, not
    // nullptr.
    std::unique_ptr<ArrayList> other = RandomPercentReading(MakeTemplate({{0, 1}, {1, 100}}, {{9, L"分数"}}));
    ASSERT_TRUE(other);
    EXPECT_EQ((*other)[0].ToString(), L"");
    EXPECT_EQ((*other)[1].ToString(), L"百分之");
}

// Slot 4 holds the operand count, slots 5 and 6 the result's upper and lower bounds, and slots 8
// to 10 each operand's digit count. So two asks for one-digit times one-digit with a product in
// 10..20.
TEST(NumberDraws, ProductsAndQuotientsByDigitCounts) {
    const QuestionTemplate two = MakeTemplate({{4, 2}, {5, 20}, {6, 10}, {8, 1}, {9, 1}});
    const QuestionTemplate three = MakeTemplate({{4, 3}, {5, 500}, {6, 100}, {8, 1}, {9, 2}, {10, 1}});
    ForSeeds(kSeeds, [&](uint32_t) {
        std::unique_ptr<ArrayList> p = ProductByDigitCounts(two);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->Count(), 4);
        EXPECT_EQ((*p)[1].ToString(), L"乘号");
        // The product list is laid out as a, 乘号, b, product.
        int32_t a = (*p)[0].ToInt(), b = (*p)[2].ToInt(), product = (*p)[3].ToInt();
        EXPECT_GE(a, 2);
        EXPECT_LE(a, 9);
        EXPECT_GE(b, 2);
        EXPECT_LE(b, 9);
        EXPECT_EQ(a * b, product);
        EXPECT_GE(product, 10);
        EXPECT_LE(product, 20);

        std::unique_ptr<ArrayList> q = QuotientByDigitCounts(three);
        ASSERT_TRUE(q);
        ASSERT_EQ(q->Count(), 6);
        EXPECT_EQ((*q)[1].ToString(), L"除号");
        EXPECT_EQ((*q)[3].ToString(), L"除号");
        // Integer division runs left to right. The check on the next line rules out a dropped
        // remainder, for example 120 / 4 / 5 = 6 with 120 % 20 == 0.
        EXPECT_EQ((*q)[0].ToInt() / (*q)[2].ToInt() / (*q)[4].ToInt(), (*q)[5].ToInt());
        EXPECT_EQ((*q)[0].ToInt() % ((*q)[2].ToInt() * (*q)[4].ToInt()), 0);
    });
    // A template with an operand count of 1 is refused by both generators.
    EXPECT_EQ(ProductByDigitCounts(MakeTemplate({{4, 1}, {5, 20}, {6, 10}})), nullptr);
    EXPECT_EQ(QuotientByDigitCounts(MakeTemplate({{4, 1}, {5, 20}, {6, 10}})), nullptr);
    // No product of two one-digit numbers lies in 82..100: the draw gives up.
    EXPECT_EQ(ProductByDigitCounts(MakeTemplate({{4, 2}, {5, 100}, {6, 82}, {8, 1}, {9, 1}})), nullptr);
}

// CoprimeNumbers(count, bound) returns count numbers whose overall gcd is 1. In a pair, the first
// is a prime below the bound: with bound 3 that can only be 2.
TEST(NumberDraws, CoprimeSetsAndCommonDivisors) {
    ForSeeds(kSeeds, [&](uint32_t seed) {
        std::vector<int32_t> two = CoprimeNumbers(2, 10);
        ASSERT_EQ(two.size(), 2u);
        EXPECT_TRUE(two[0] == 2 || two[0] == 3 || two[0] == 5 || two[0] == 7);
        EXPECT_EQ(std::gcd(two[0], two[1]), 1);

        std::vector<int32_t> three = CoprimeNumbers(3, 50);
        ASSERT_EQ(three.size(), 3u) << "seed " << seed;
        EXPECT_EQ(std::gcd(std::gcd(three[0], three[1]), three[2]), 1) << "seed " << seed;

        std::vector<int32_t> tiny = CoprimeNumbers(2, 3);
        ASSERT_EQ(tiny.size(), 2u);
        EXPECT_EQ(tiny[0], 2);

        std::vector<int32_t> shared =
            NumbersWithCommonDivisor(MakeTemplate({{0, 2}, {1, 6}, {4, 3}, {5, 90}}));
        ASSERT_EQ(shared.size(), 4u) << "seed " << seed;
        EXPECT_EQ(std::gcd(std::gcd(shared[0], shared[1]), shared[2]), shared[3]);
    });
    // A count of 1, or a bound of 1 or 2, gives an empty vector rather than a short one.
    for (auto [count, bound] : {std::pair{1, 50}, {2, 1}, {2, 2}}) {
        EXPECT_TRUE(CoprimeNumbers(count, bound).empty()) << count << " " << bound;
    }
    // Lowering slots 0 and 1 to 0 and 1, with slot 4 at 2, yields an empty vector.
    EXPECT_TRUE(NumbersWithCommonDivisor(MakeTemplate({{0, 0}, {1, 1}, {4, 2}, {5, 90}})).empty());
}

TEST(NumberDraws, PrimeFactorListAndAppendedOperations) {
    ArrayList factors;
    // PrimeFactorize appends int objects in ascending order: 360 = 2·2·2·3·3·5 gives 6 entries,
    // the last one 5.
    PrimeFactorize(360, factors);
    ASSERT_EQ(factors.Count(), 6);
    EXPECT_EQ(factors[5].ToInt(), 5);
    EXPECT_EQ(factors[0].Type(), object::kInt);

    ArrayList expression;
    // The 0 in this loop stands for the operator text, so the expression reads 3 加号 4 with result
    // 7 as its last element.
    for (int v : {3, 0, 4, 7}) {
        if (v == 0) {
            expression.AddString(L"加号");
        } else {
            expression.Add(object::FromInt(v));
        }
    }
    // A step is laid out as position, left item, right item, new result. Position 1 appends the
    // two items after the old operands and position 0 puts them before.
    auto step = [](int where, object x, object y, int result) {
        ArrayList s;
        s.Add(object::FromInt(where));
        s.Add(x);
        s.Add(y);
        s.Add(object::FromInt(result));
        return s;
    };
    auto texts = [](const ArrayList& list) {
        std::wstring joined;
        for (int32_t i = 0; i < list.Count(); ++i) joined += list[i].ToString() + L" ";
        return joined;
    };
    ArrayList after = step(1, object::FromString(L"乘号"), object::FromInt(2), 11);
    // The old result 7 is dropped, 乘号 2 is appended after the operands, and the new result 11 ends
    // the list.
    EXPECT_EQ(texts(*AppendOperation(&expression, &after)), L"3 加号 4 乘号 2 11 ");
    ArrayList before = step(0, object::FromInt(12), object::FromString(L"减号"), 5);
    // The expected text has no 乘号 2, which shows the previous call returned a new list and left
    // expression as it was.
    EXPECT_EQ(texts(*AppendOperation(&expression, &before)), L"12 减号 3 加号 4 5 ");

    ArrayList empty;
    // An empty or null expression yields nullptr, while a step shorter than four items throws
    // RuntimeError.
    EXPECT_EQ(AppendOperation(&empty, &after), nullptr);
    EXPECT_EQ(AppendOperation(nullptr, &after), nullptr);
    ArrayList shortStep;
    shortStep.Add(object::FromInt(1));
    EXPECT_THROW(AppendOperation(&expression, &shortStep), RuntimeError);
}

}  // namespace
}  // namespace pelgrum
