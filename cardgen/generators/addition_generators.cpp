#include "cardgen/generators/addition_generators.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "cardgen/generators/exact_decimal.h"
#include "cardgen/generators/generator_lists.h"
#include "cardgen/generators/number_draws.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

constexpr int32_t kMaxOnesDigits = 9;

// [a, "加号", b, ..., sum] of integer operands.
std::unique_ptr<ArrayList> IntegerSum(const std::vector<int32_t>& operands, int64_t sum) {
    auto list = std::make_unique<ArrayList>();
    for (size_t i = 0; i < operands.size(); ++i) {
        if (i > 0) list->AddString(L"加号");
        list->Add(object::FromInt(operands[i]));
    }
    list->Add(object::FromInt(static_cast<int32_t>(sum)));
    return list;
}

int64_t Sum(const std::vector<int32_t>& operands) {
    int64_t sum = 0;
    for (int32_t v : operands) sum += v;
    return sum;
}

// The smallest number of d digits whose digits are all at least 1: 1, 11, 111, ...; 0 for d <= 0.
int64_t OnesFloor(int32_t d) {
    int64_t floor = 0;
    for (int32_t i = 0; i < std::min(d, kMaxOnesDigits); ++i) floor = floor * 10 + 1;
    return floor;
}

int32_t PowerOfTen(int32_t z) {
    int32_t p = 1;
    for (int32_t i = 0; i < std::min(z, kMaxOnesDigits); ++i) p *= 10;
    return p;
}

struct DigitOperand {
    int32_t digits = 0;
    int32_t zeros = 0;
};

// The multi-digit kinds: operands by digit count (and trailing zeros), the sum within
// [integer 6, integer 5]; when even the smallest operands reach integer 5 exactly, they are the question.
std::unique_ptr<ArrayList> DigitCountAddition(const QuestionTemplate& t,
                                              const std::vector<DigitOperand>& spec, const int (*swaps)[2]) {
    int64_t floorSum = 0;
    for (const DigitOperand& o : spec) floorSum += OnesFloor(o.digits - o.zeros) * PowerOfTen(o.zeros);
    if (floorSum > t.integer[5]) return nullptr;

    std::vector<int32_t> operands(spec.size());
    bool found = false;
    if (floorSum == t.integer[5]) {
        for (size_t k = 0; k < spec.size(); ++k) {
            operands[k] =
                static_cast<int32_t>(OnesFloor(spec[k].digits - spec[k].zeros) * PowerOfTen(spec[k].zeros));
        }
        found = floorSum >= t.integer[6];
    } else {
        for (int32_t attempt = 0; attempt < kMaxRedrawAttempts && !found; ++attempt) {
            for (size_t k = 0; k < spec.size(); ++k) {
                operands[k] = RandomDigits(spec[k].digits - spec[k].zeros) * PowerOfTen(spec[k].zeros);
            }
            int64_t sum = Sum(operands);
            found = sum >= t.integer[6] && sum <= t.integer[5];
        }
    }
    if (!found) return nullptr;
    if (operands.size() == 3) {
        const int* swap = swaps[CSRandom::Next(0, 4)];
        if (swap[0] >= 0) std::swap(operands[swap[0]], operands[swap[1]]);
    }
    return IntegerSum(operands, Sum(operands));
}

std::unique_ptr<ArrayList> DecimalOrFractionSum(std::vector<object> operands, object sum) {
    auto list = std::make_unique<ArrayList>();
    for (size_t i = 0; i < operands.size(); ++i) {
        if (i > 0) list->AddString(L"加号");
        list->Add(operands[i]);
    }
    list->Add(sum);
    return list;
}

std::wstring FractionText(int32_t numerator, int32_t denominator) {
    return std::to_wstring(numerator) + L"," + std::to_wstring(denominator);
}

}  // namespace

bool AdditionCarries(const std::vector<int64_t>& operands) {
    std::vector<int64_t> rest = operands;
    for (bool more = true; more;) {
        more = false;
        int64_t column = 0;
        for (int64_t& v : rest) {
            column += v % 10;
            v /= 10;
            if (v != 0) more = true;
        }
        if (column >= 10) return true;
    }
    return false;
}

std::unique_ptr<ArrayList> GeneratePlainAddition(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2 || t.integer[0] >= t.integer[1]) return nullptr;
    std::vector<int32_t> operands(static_cast<size_t>(n));
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        for (int32_t& v : operands) v = CSRandom::Next(t.integer[0], t.integer[5] + 1);
        int64_t sum = Sum(operands);
        if (sum <= t.integer[5] && sum != 0 && sum >= t.integer[6]) return IntegerSum(operands, sum);
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateMultiDigitAddition(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    std::vector<DigitOperand> spec = {{t.integer[8], 0}, {t.integer[9], 0}};
    if (t.integer[4] == 3) spec.push_back({t.integer[10], 0});
    // Draw 0 exchanges the first and third operand, 2 the second and third.
    static const int kSwaps[4][2] = {{0, 2}, {-1, -1}, {1, 2}, {-1, -1}};
    return DigitCountAddition(t, spec, kSwaps);
}

std::unique_ptr<ArrayList> GenerateTrailingZeroAddition(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    std::vector<DigitOperand> spec = {{t.integer[8], t.integer[11]}, {t.integer[9], t.integer[12]}};
    if (t.integer[4] == 3) spec.push_back({t.integer[10], t.integer[13]});
    static const int kSwaps[4][2] = {{0, 2}, {1, 2}, {0, 1}, {-1, -1}};
    return DigitCountAddition(t, spec, kSwaps);
}

std::unique_ptr<ArrayList> GenerateNoCarryAddition(const QuestionTemplate& t) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        int32_t p = CSRandom::Next(0, 5);
        int32_t q = CSRandom::Next(5, 9);
        int32_t s = p + q;
        // Ones that reach ten would carry: such a question is not of this kind.
        if (s >= t.integer[5] || s < t.integer[6] || s >= 10) continue;
        if (CSRandom::Next(0, 2) == 0) {
            p += 10;
        } else {
            q += 10;
        }
        return IntegerSum({p, q}, s + 10);
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateCarryAddition(const QuestionTemplate& t) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        // Every pair of one-digit numbers is drawn; the bounds and the carry pick the pairs.
        const int32_t p = CSRandom::Next(1, 10);
        const int32_t q = CSRandom::Next(1, 10);
        const int32_t s = p + q;
        if (s < t.integer[6] || s > t.integer[5] || !AdditionCarries({p, q})) continue;
        return IntegerSum({p, q}, s);
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateDecimalAddition(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2 || t.integer[0] >= t.integer[1] || t.integer[5] < t.integer[1] - 2) return nullptr;
    std::vector<object> operands(static_cast<size_t>(n));
    const Decimal low = DecimalFromInt(t.integer[6]);
    const Decimal high = DecimalFromInt(t.integer[5]);
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        // The sum is kept exact, so the printed answer never shows a binary rounding.
        Decimal sum;
        for (object& operand : operands) {
            const Decimal value = DrawDecimalOperand(t.integer[0], t.integer[1]);
            operand = DecimalObject(value);
            sum = Add(sum, value);
        }
        if (Compare(sum, low) >= 0 && Compare(sum, high) <= 0)
            return DecimalOrFractionSum(operands, DecimalObject(sum));
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateSameDenominatorAddition(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2) return nullptr;
    const int32_t d = CSRandom::Next(t.integer[0], t.integer[1]);
    if (d < 2) return nullptr;
    std::vector<int32_t> numerators;
    if (t.integer[1] > 10) {
        for (int32_t i = 0; i < n; ++i) numerators.push_back(CSRandom::Next(1, d));
    } else {
        // Small denominators: two fractions whose sum stays within one whole.
        int32_t a = CSRandom::Next(1, d);
        numerators = {a, CSRandom::Next(1, d - a)};
    }
    std::vector<object> operands;
    int64_t sum = 0;
    for (int32_t numerator : numerators) {
        operands.push_back(object::FromString(FractionText(numerator, d)));
        sum += numerator;
    }
    return DecimalOrFractionSum(operands,
                                object::FromString(FractionResultText(static_cast<int32_t>(sum), d)));
}

std::unique_ptr<ArrayList> GenerateUnlikeDenominatorAddition(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2) return nullptr;
    std::vector<int32_t> drawn = NumbersWithCommonDivisor(t);
    if (drawn.size() != static_cast<size_t>(n) + 1) return nullptr;
    std::vector<int32_t> numerators;
    std::vector<int32_t> denominators;
    std::vector<object> operands;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t d = drawn[static_cast<size_t>(i)];
        if (d < 2) return nullptr;
        Fraction f = ReduceFraction(CSRandom::Next(1, d), d);
        numerators.push_back(f.numerator);
        denominators.push_back(f.denominator);
        operands.push_back(object::FromString(FractionText(f.numerator, f.denominator)));
    }
    if (!ToCommonDenominator(denominators, numerators)) return nullptr;
    int64_t sum = 0;
    for (int32_t numerator : numerators) sum += numerator;
    if (sum > std::numeric_limits<int32_t>::max()) return nullptr;
    return DecimalOrFractionSum(
        operands, object::FromString(FractionResultText(static_cast<int32_t>(sum), denominators[0])));
}

}  // namespace pelgrum
