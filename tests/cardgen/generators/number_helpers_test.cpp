/*
 * Tests the pure number helpers against fixed tables: Chinese readings of digit strings up to
 * twelve digits, including how zeros are said across the 万 and 亿 groups, digit-by-digit readings,
 * fraction reduction, mixed numbers and their card text, least common denominators, prime factors
 * with the g_primes table, and digit counts. Each failure message names its input, with wide text
 * narrowed to UTF-8 so gtest can print it.
 */
#include "cardgen/generators/number_helpers.h"

#include <climits>

#include <gtest/gtest.h>

#include "platform/text/text_codec.h"

namespace pelgrum {
namespace {

// Both sides are compared in UTF-8 so that a mismatch prints as readable text rather than as
// wide-character codes.
std::string Narrow(const std::wstring& text) {
    return kvr::WideToUtf8(text);
}

TEST(NumberHelpers, ChineseReadings) {
    const struct {
        const wchar_t* digits;
        const wchar_t* reading;
    } cases[] = {
        {L"0", L"零"},
        {L"000", L"零"},
        {L"7", L"七"},
        {L"10", L"十"},
        {L"12", L"十二"},
        {L"20", L"二十"},
        {L"101", L"一百零一"},
        {L"105", L"一百零五"},
        {L"110", L"一百一十"},
        {L"1000", L"一千"},
        {L"1010", L"一千零一十"},
        {L"1001", L"一千零一"},
        {L"10000", L"一万"},
        {L"10010", L"一万零一十"},
        {L"100010", L"十万零一十"},
        {L"110000", L"十一万"},
        {L"101000", L"十万一千"},
        {L"10001000", L"一千万一千"},
        {L"10000100", L"一千万零一百"},
        {L"100000000", L"一亿"},
        {L"100000001", L"一亿零一"},
        // A whole group of zeros between two groups that are read is said as one 零.
        {L"100001000", L"一亿零一千"},
        {L"100010000", L"一亿零一万"},
        {L"100100000", L"一亿零一十万"},
        {L"120000000", L"一亿二千万"},
        {L"200000001", L"二亿零一"},
        {L"101010101010", L"一千零一十亿一千零一十万一千零一十"},
        {L"999999999999", L"九千九百九十九亿九千九百九十九万九千九百九十九"},
        {L"0012", L"十二"},
    };
    // The table fixes several rules. Leading zeros are dropped (0012 reads 十二, 000 reads 零). A
    // leading 一 before 十 is left out only at the very start, so 10 and 100010 begin with 十 but 110
    // reads 一百一十.
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(ChineseReading(c.digits)), Narrow(c.reading)) << Narrow(c.digits);
    }
    // Empty text, non-digits, a sign, a leading space or more than twelve digits all give an empty
    // reading.
    for (const wchar_t* bad : {L"", L"12a", L"-5", L"1000000000000", L" 1"}) {
        EXPECT_EQ(ChineseReading(bad), L"") << Narrow(bad);
    }
    // DigitByDigitReading keeps leading zeros but refuses a point.
    EXPECT_EQ(Narrow(DigitByDigitReading(L"05")), Narrow(L"零五"));
    EXPECT_EQ(DigitByDigitReading(L"0.5"), L"");
}

// ReduceFraction moves a negative sign to the numerator (12/-18 becomes -2/3), turns zero into
// 0/1, and leaves a zero denominator untouched. INT_MIN/2 reduces to INT_MIN/2 over 1.
TEST(NumberHelpers, FractionArithmetic) {
    const struct {
        int32_t n, d;
        Fraction reduced;
    } reductions[] = {
        {6, 8, {3, 4}},
        {5, 5, {1, 1}},
        {7, 3, {7, 3}},
        {0, 5, {0, 1}},
        {12, -18, {-2, 3}},
        {3, 0, {3, 0}},
        {INT_MIN, 2, {INT_MIN / 2, 1}},
    };
    for (const auto& c : reductions) {
        EXPECT_EQ(ReduceFraction(c.n, c.d), c.reduced) << c.n << "/" << c.d;
    }

    // ToMixedNumber keeps the unreduced remainder, while FractionResultText reduces it. So 22/8 is
    // {2, 6, 8} but prints 2,3,4. A whole number prints alone, a proper fraction omits the 0 whole
    // part, and zero prints 0.
    const struct {
        int32_t n, d;
        MixedNumber mixed;
        const wchar_t* text;
    } mixed[] = {
        {7, 3, {2, 1, 3}, L"2,1,3"},  {6, 3, {2, 0, 0}, L"2"},   {2, 3, {0, 2, 3}, L"2,3"},
        {12, 7, {1, 5, 7}, L"1,5,7"}, {4, 8, {0, 4, 8}, L"1,2"}, {8, 4, {2, 0, 0}, L"2"},
        {22, 8, {2, 6, 8}, L"2,3,4"}, {0, 4, {0, 0, 0}, L"0"},   {-3, 4, {0, -3, 4}, L"-3,4"},
    };
    for (const auto& c : mixed) {
        EXPECT_EQ(ToMixedNumber(c.n, c.d), c.mixed) << c.n << "/" << c.d;
        EXPECT_EQ(FractionResultText(c.n, c.d), c.text) << c.n << "/" << c.d;
    }
    // A zero denominator gives a default MixedNumber and empty text.
    EXPECT_EQ(ToMixedNumber(3, 0), MixedNumber{});
    EXPECT_EQ(FractionResultText(3, 0), L"");
}

// Both vectors are rewritten in place to the least common denominator, with each numerator scaled
// by common/d. For {6, 10, 15} that is 30, so 1, 3, 2 become 5, 9, 4.
TEST(NumberHelpers, CommonDenominatorIsTheLeast) {
    const struct {
        std::vector<int32_t> denominators, numerators;
        std::vector<int32_t> newNumerators;
        int32_t common;
    } cases[] = {
        {{3, 4}, {1, 1}, {4, 3}, 12},         {{4, 6}, {1, 1}, {3, 2}, 12},
        {{2, 4, 8}, {1, 1, 1}, {4, 2, 1}, 8}, {{6, 10, 15}, {1, 3, 2}, {5, 9, 4}, 30},
        {{5, 5}, {2, 3}, {2, 3}, 5},          {{7, 1}, {3, 2}, {3, 14}, 7},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> d = c.denominators;
        std::vector<int32_t> n = c.numerators;
        ASSERT_TRUE(ToCommonDenominator(d, n));
        EXPECT_EQ(n, c.newNumerators);
        EXPECT_EQ(d, std::vector<int32_t>(c.denominators.size(), c.common));
    }

    // Refused inputs are fewer than two fractions, mismatched sizes, denominators of zero or
    // below, and a product of three large primes that overflows int32.
    const struct {
        std::vector<int32_t> denominators, numerators;
    } refused[] = {
        {{4}, {1}},        {{}, {}},
        {{3, 4}, {1}},     {{3, 0}, {1, 1}},
        {{3, -4}, {1, 1}}, {{65521, 65519, 65497}, {1, 1, 1}},  // common denominator beyond the int32 range
    };
    for (const auto& c : refused) {
        std::vector<int32_t> d = c.denominators;
        std::vector<int32_t> n = c.numerators;
        EXPECT_FALSE(ToCommonDenominator(d, n));
        // On refusal both vectors are left exactly as they were passed in.
        EXPECT_EQ(d, c.denominators);
        EXPECT_EQ(n, c.numerators);
    }
}

// PrimeFactors returns ascending primes and an empty list for n below 2. The cases include primes
// past g_primes[30] = 127 and INT32_MAX, which is prime.
TEST(NumberHelpers, PrimeFactorsAndDigitCounts) {
    const struct {
        int32_t n;
        std::vector<int32_t> factors;
    } cases[] = {
        {360, {2, 2, 2, 3, 3, 5}},
        {97, {97}},
        {1, {}},
        {0, {}},
        {-12, {}},
        {2, {2}},
        {131 * 137, {131, 137}},
        {127 * 2, {2, 127}},
        {2147483647, {2147483647}},
        {1024, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrimeFactors(c.n), c.factors) << c.n;
    }
    EXPECT_EQ(g_primes[0], 2);
    EXPECT_EQ(g_primes[30], 127);

    const struct {
        int64_t n;
        int32_t digits;
    } counts[] = {{0, 1}, {9, 1}, {10, 2}, {-999, 3}, {1000000000, 10}, {INT64_MIN, 19}};
    for (const auto& c : counts) {
        EXPECT_EQ(DigitCount(c.n), c.digits) << c.n;
    }
}

}  // namespace
}  // namespace pelgrum
