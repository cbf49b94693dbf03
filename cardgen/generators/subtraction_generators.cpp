#include "cardgen/generators/subtraction_generators.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cardgen/generators/generator_lists.h"
#include "cardgen/generators/number_draws.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

constexpr wchar_t kMinus[] = L"减号";

// A child's subtraction never goes below zero, whatever a template's smallest result says.
int64_t SmallestResult(const QuestionTemplate& t) {
    return std::max<int64_t>(t.integer[6], 0);
}

bool InResultRange(int64_t d, const QuestionTemplate& t) {
    return d >= SmallestResult(t) && d <= t.integer[5];
}

// Narrow result range: the result r is drawn first, then the operands around it.
std::unique_ptr<ArrayList> NarrowPlainSubtraction(const QuestionTemplate& t, int32_t n) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int64_t r = CSRandom::Next(t.integer[6] + 1, t.integer[5]);
        const int64_t a = CSRandom::Next(static_cast<int32_t>(r), t.integer[1]);
        std::vector<int64_t> operands = {a};
        if (n == 2) {
            operands.push_back(a - r);
        } else if (n == 3) {
            const int64_t b = CSRandom::Next(static_cast<int32_t>(a), static_cast<int32_t>(r));
            operands.push_back(b);
            operands.push_back(a - b - r);
        } else {
            // More operands: split what a must lose into parts, the last taking the rest.
            int64_t rest = a - r;
            for (int32_t k = 1; k < n - 1; ++k) {
                const int64_t part = rest > 0 ? CSRandom::Next(0, static_cast<int32_t>(rest) + 1) : 0;
                operands.push_back(part);
                rest -= part;
            }
            operands.push_back(rest);
        }
        // Low bounds can let an operand or the result fall below zero; such a draw is not shown.
        if (!InResultRange(r, t) ||
            std::any_of(operands.begin(), operands.end(), [](int64_t v) { return v < 0; }))
            continue;
        return IntegerExpression(operands, kMinus, r);
    }
    return nullptr;
}

std::unique_ptr<ArrayList> WidePlainSubtraction(const QuestionTemplate& t, int32_t n) {
    std::vector<int64_t> operands;
    int32_t draws = 0;
    while (draws < kMaxRedrawAttempts) {
        operands.clear();
        int64_t d = 0;
        bool accepted = true;
        for (int32_t k = 0; k < n && accepted; ++k) {
            int64_t v = k == 0 ? CSRandom::Next(t.integer[6], t.integer[1])
                               : CSRandom::Next(t.integer[0], t.integer[1] - t.integer[6]);
            ++draws;
            while (v == 0 && draws < kMaxRedrawAttempts) {
                v = CSRandom::Next(t.integer[0], t.integer[1] - t.integer[6]);
                ++draws;
            }
            if (v == 0) return nullptr;
            operands.push_back(v);
            if (k == 0) {
                d = v;
                accepted = d >= 0;
            } else {
                d -= v;
                accepted = v > 0 && InResultRange(d, t);
            }
        }
        if (accepted) return IntegerExpression(operands, kMinus, d);
    }
    return nullptr;
}

struct DigitOperand {
    int32_t digits = 0;
    int32_t zeros = 0;
};

// The multi-digit kinds: the first operand is the larger; the difference within the result range.
std::unique_ptr<ArrayList> DigitCountSubtraction(const QuestionTemplate& t, const DigitOperand spec[3]) {
    if (t.integer[4] < 2 || t.integer[8] < t.integer[9]) return nullptr;
    const bool three = t.integer[4] == 3;
    if (three && t.integer[10] > t.integer[8]) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        int64_t a = DigitsWithZeros(spec[0].digits, spec[0].zeros);
        int64_t b = DigitsWithZeros(spec[1].digits, spec[1].zeros);
        if (a < b) std::swap(a, b);
        int64_t c = three ? DigitsWithZeros(spec[2].digits, spec[2].zeros) : 0;
        const int64_t d = a - c - b;
        if (!InResultRange(d, t)) continue;
        if (!three) return IntegerExpression({a, b}, kMinus, d);
        if (CSRandom::Next(0, 2) == 0) std::swap(b, c);
        return IntegerExpression({a, b, c}, kMinus, d);
    }
    return nullptr;
}

std::unique_ptr<ArrayList> FractionList(const std::vector<std::wstring>& operands,
                                        const std::wstring& result) {
    std::vector<object> items;
    for (const std::wstring& text : operands) items.push_back(object::FromString(text));
    return ExpressionList(items, kMinus, object::FromString(result));
}

}  // namespace

std::unique_ptr<ArrayList> GeneratePlainSubtraction(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2 || t.integer[0] >= t.integer[1]) return nullptr;
    if (static_cast<int64_t>(t.integer[5]) - t.integer[6] < 10) return NarrowPlainSubtraction(t, n);
    return WidePlainSubtraction(t, n);
}

std::unique_ptr<ArrayList> GenerateMultiDigitSubtraction(const QuestionTemplate& t) {
    const DigitOperand spec[3] = {{t.integer[8], 0}, {t.integer[9], 0}, {t.integer[10], 0}};
    return DigitCountSubtraction(t, spec);
}

std::unique_ptr<ArrayList> GenerateTrailingZeroSubtraction(const QuestionTemplate& t) {
    const DigitOperand spec[3] = {
        {t.integer[8], t.integer[11]}, {t.integer[9], t.integer[12]}, {t.integer[10], t.integer[13]}};
    return DigitCountSubtraction(t, spec);
}

std::unique_ptr<ArrayList> GenerateNoBorrowSubtraction(const QuestionTemplate& t) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t x = CSRandom::Next(0, 10);
        const int32_t y = CSRandom::Next(0, 10);
        const int32_t coin = CSRandom::Next(0, 2);
        const int32_t hi = std::max(x, y);
        const int32_t lo = std::min(x, y);
        const int32_t minuend = 10 + hi;
        const int32_t subtrahend = (t.integer[6] <= 9 && coin != 0) ? 10 + lo : lo;
        const int32_t difference = minuend - subtrahend;
        if (!InResultRange(difference, t)) continue;
        return IntegerExpression({minuend, subtrahend}, kMinus, difference);
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateBorrowSubtraction(const QuestionTemplate& t) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t x = CSRandom::Next(0, 10);
        const int32_t y = CSRandom::Next(0, 10);
        const int32_t minuendDigit = x == y ? x : std::min(x, y);
        const int32_t subtrahend = x == y ? y + 1 : std::max(x, y);
        // 19 - 10 does not borrow: only a one-digit subtrahend above the minuend's ones does.
        if (subtrahend > 9) continue;
        const int32_t minuend = 10 + minuendDigit;
        const int32_t difference = minuend - subtrahend;
        if (!InResultRange(difference, t)) continue;
        return IntegerExpression({minuend, subtrahend}, kMinus, difference);
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateDecimalSubtraction(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2 || t.integer[0] >= t.integer[1]) return nullptr;
    const Decimal low = DecimalFromInt(SmallestResult(t));
    const Decimal high = DecimalFromInt(t.integer[5]);
    const Decimal half = {5, 1};
    std::vector<object> operands;
    Decimal d;
    int32_t draws = 0;
    while (static_cast<int32_t>(operands.size()) < n) {
        Decimal v;
        do {
            if (++draws > kMaxRedrawAttempts) return nullptr;
            v = DrawDecimalOperand(t.integer[0], t.integer[1]);
            // An operand that rounds to 0 is drawn again.
        } while (Compare(v, half) < 0 && Compare(v, {-5, 1}) > 0);
        d = operands.empty() ? v : Subtract(d, v);
        operands.push_back(DecimalObject(v));
        if (Compare(d, low) < 0 || Compare(d, high) > 0) {
            operands.clear();
            d = {};
        }
    }
    return ExpressionList(operands, kMinus, DecimalObject(d));
}

std::unique_ptr<ArrayList> GenerateSameDenominatorSubtraction(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2) return nullptr;
    const int32_t m = CSRandom::Next(t.integer[0], t.integer[1]);
    if (m < 1) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        std::vector<std::wstring> operands;
        int32_t bound = m + 1;
        int64_t d = 0;
        bool accepted = true;
        for (int32_t k = 0; k < n && accepted; ++k) {
            const int32_t numerator = CSRandom::Next(1, bound);
            bound = numerator;
            operands.push_back(numerator == m ? L"1" : FractionText(numerator, m));
            d = k == 0 ? numerator : d - numerator;
            accepted = k == 0 || d >= SmallestResult(t);
        }
        if (!accepted) continue;
        return FractionList(operands, d == 0 ? L"0" : FractionResultText(static_cast<int32_t>(d), m));
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateUnlikeDenominatorSubtraction(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const std::vector<int32_t> drawn = NumbersWithCommonDivisor(t);
        if (drawn.size() < static_cast<size_t>(n)) return nullptr;
        std::vector<int32_t> numerators;
        std::vector<int32_t> denominators;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t denominator = drawn[static_cast<size_t>(i)];
            if (denominator < 2) return nullptr;
            const Fraction f = ReduceFraction(CSRandom::Next(1, denominator), denominator);
            numerators.push_back(f.numerator);
            denominators.push_back(f.denominator);
        }
        // The largest fraction goes first (the first of equal ones).
        size_t largest = 0;
        for (size_t i = 1; i < numerators.size(); ++i) {
            if (static_cast<int64_t>(numerators[i]) * denominators[largest] >
                static_cast<int64_t>(numerators[largest]) * denominators[i])
                largest = i;
        }
        if (largest != 0) {
            std::rotate(numerators.begin(), numerators.begin() + static_cast<ptrdiff_t>(largest),
                        numerators.begin() + static_cast<ptrdiff_t>(largest) + 1);
            std::rotate(denominators.begin(), denominators.begin() + static_cast<ptrdiff_t>(largest),
                        denominators.begin() + static_cast<ptrdiff_t>(largest) + 1);
        }
        std::vector<std::wstring> operands;
        for (size_t i = 0; i < numerators.size(); ++i)
            operands.push_back(FractionText(numerators[i], denominators[i]));
        std::vector<int32_t> common = denominators;
        std::vector<int32_t> rewritten = numerators;
        if (!ToCommonDenominator(common, rewritten)) return nullptr;
        int64_t difference = rewritten[0];
        for (size_t i = 1; i < rewritten.size(); ++i) difference -= rewritten[i];
        if (difference < 0) continue;
        return FractionList(operands, difference == 0
                                          ? L"0"
                                          : FractionResultText(static_cast<int32_t>(difference), common[0]));
    }
    return nullptr;
}

}  // namespace pelgrum
