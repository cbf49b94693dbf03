/*
 * Builds division questions as expression lists whose last item is the quotient. DrawExactDivision
 * supplies the integer exact divisions. The decimal kinds start from those integers, insert
 * points, and recompute the quotient with Divide, so the answer always comes from the shown
 * operands. The fraction kinds draw a reduced fraction with DrawFraction. When the fraction's
 * numerator has suitable prime factors, they take the integer operand from those factors so the
 * result reduces, and ReducedText renders the quotient. Each kind tries up to kMaxRedrawAttempts
 * draws and returns null when no draw fits.
 */
#include "cardgen/generators/division_generators.h"

#include <numeric>
#include <optional>
#include <vector>

#include "cardgen/generators/generator_lists.h"
#include "cardgen/generators/number_draws.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

constexpr wchar_t kDivide[] = L"除号";

// The three integers of an exact division; quotient is dividend / divisor with no remainder.
struct ExactQuotient {
    int64_t dividend = 0;
    int64_t divisor = 0;
    int64_t quotient = 0;
};

// The numbers of the exact division; drawn again while trailing zeros of the divisor beyond those of
// the dividend would leave a remainder (12 ÷ 30).
std::optional<ExactQuotient> DrawExactDivision(const QuestionTemplate& t) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        // Integers 8 and 9 are digit counts, and integers 11 and 12 the trailing zeros appended
        // after the draw. The divisor draw must not be 0, because of the modulo below.
        int64_t a = RandomDigits(t.integer[8] - t.integer[11]);
        int64_t b = RandomDigits(t.integer[9] - t.integer[12]);
        // Raises a to the next multiple of b; with a 17 and b 5, a becomes 20.
        if (a % b != 0) a += b - a % b;
        a *= PowerOfTen32(t.integer[11]);
        b *= PowerOfTen32(t.integer[12]);
        // With a 12, b 3, integer 11 at 0 and integer 12 at 1, b becomes 30 and 12 % 30 is 12, so
        // the pair is drawn again.
        if (a % b == 0) return ExactQuotient{a, b, a / b};
    }
    return std::nullopt;
}

// A fraction from [integer 0, integer 1) (denominator drawn first), reduced, drawn again while it is
// a whole number.
std::optional<Fraction> DrawFraction(const QuestionTemplate& t) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        // Numerator and denominator come from the same range, so the fraction may be improper. 6/3
        // reduces to 2/1 and is drawn again.
        const int32_t q = CSRandom::Next(t.integer[0], t.integer[1]);
        const int32_t p = CSRandom::Next(t.integer[0], t.integer[1]);
        // A range that reaches zero or below fails at once instead of redrawing.
        if (p < 1 || q < 1) return std::nullopt;
        const Fraction f = ReduceFraction(p, q);
        if (f.denominator != 1) return f;
    }
    return std::nullopt;
}

// A number up to integer 5 made from one of the prime factors of n below integer 5 times 1..3.
std::optional<int32_t> FactorMultiple(const std::vector<int32_t>& factors, const QuestionTemplate& t) {
    int32_t below = 0;
    // Counts factors from the front until one reaches integer 5, and draws the factor from that
    // prefix. A draw outside the list returns nothing.
    while (below < static_cast<int32_t>(factors.size()) && factors[static_cast<size_t>(below)] < t.integer[5])
        ++below;
    const int32_t i = CSRandom::Next(0, below);
    if (i < 0 || i >= static_cast<int32_t>(factors.size())) return std::nullopt;
    const int32_t factor = factors[static_cast<size_t>(i)];
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        // A multiplier of 1 always fits, because the chosen factor lies below integer 5.
        const int32_t value = factor * CSRandom::Next(1, 4);
        if (value <= t.integer[5]) return value;
    }
    return std::nullopt;
}

// Divides by the gcd. 6 over 4 becomes 3 over 2, and a denominator of 1 prints as a whole number.
// mixed picks FractionResultText instead of FractionText.
std::wstring ReducedText(int64_t numerator, int64_t denominator, bool mixed) {
    const int64_t g = std::gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
    if (denominator == 1) return std::to_wstring(numerator);
    if (mixed) return FractionResultText(static_cast<int32_t>(numerator), static_cast<int32_t>(denominator));
    return FractionText(numerator, denominator);
}

// "1234" with a point before the first digit (a draw of 0 from [0, 4)) or after it.
Decimal WithPointInserted(int64_t value) {
    const int32_t digits = DigitCount(value);
    // With 1234, places 4 gives 0.1234 and places 3 gives 1.234.
    const int32_t places = CSRandom::Next(0, 4) == 0 ? digits : digits - 1;
    return Trimmed({value, places});
}

}  // namespace

std::unique_ptr<ArrayList> GenerateDivisionWithRemainder(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        int64_t a = RandomDigits(t.integer[8]);
        const int64_t b = RandomDigits(t.integer[9]);
        // Nothing divided by 1 leaves a remainder.
        if (b < 2) continue;
        const int64_t q = a / b;
        int64_t r = a % b;
        // An exact draw gets a remainder r in [1, b) added to a. q stays a / b because r < b: 20 ÷
        // 5 becomes 23 ÷ 5 with "4......3".
        if (r == 0) {
            r = CSRandom::Next(1, static_cast<int32_t>(b));
            a += r;
        }
        auto list = IntegerExpression({a, b}, kDivide, 0);
        // Drops the placeholder result 0 so that the answer below replaces it.
        list->RemoveAt(list->Count() - 1);
        if (t.text[13] == L"近似值") {
            // Rounded half up: 23 ÷ 5 ≈ 5.
            list->Add(object::FromInt(static_cast<int32_t>((2 * a + b) / (2 * b))));
        } else {
            list->AddString(std::to_wstring(q) + L"......" + std::to_wstring(r));
        }
        return list;
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateExactDivision(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    const std::optional<ExactQuotient> e = DrawExactDivision(t);
    if (!e) return nullptr;
    return IntegerExpression({e->dividend, e->divisor}, kDivide, e->quotient);
}

std::unique_ptr<ArrayList> GenerateThreeNumberExactDivision(const QuestionTemplate& t) {
    // Needs exactly three numbers: dividend, a and b.
    if (t.integer[4] != 3) return nullptr;
    const int64_t a = RandomDigits(t.integer[9]);
    const int64_t b = RandomDigits(t.integer[10]);
    const int64_t p = a * b;
    const int64_t top = PowerOfTen32(t.integer[8]);
    // x is drawn so that the dividend p·x lies above top / 10 and at most top. With integer 8 at
    // 3, a 4 and b 5, p is 20 and x comes from [6, 51), so the dividend ranges from 120 to 1000.
    // The quotient is x because p·x ÷ a ÷ b = x.
    const int64_t x =
        CSRandom::Next(static_cast<int32_t>((top / 10) / p + 1), static_cast<int32_t>(top / p + 1));
    return IntegerExpression({p * x, a, b}, kDivide, x);
}

std::unique_ptr<ArrayList> GenerateDecimalDividedByInteger(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2) return nullptr;
    // At "初级" a decimal is divided by 10, 100 or 1000 once per further operand, and each step's
    // quotient comes from Divide.
    if (t.text[26] == L"初级") {
        const Decimal d = DrawDecimalOperand(t.integer[0], t.integer[1]);
        std::vector<object> operands = {DecimalObject(d)};
        Decimal v = d;
        for (int32_t k = 1; k < n; ++k) {
            static const int32_t kPowers[3] = {10, 100, 1000};
            const int32_t m = kPowers[CSRandom::Next(0, 3)];
            operands.push_back(object::FromInt(m));
            const std::optional<Decimal> q = Divide(v, DecimalFromInt(m));
            if (!q) return nullptr;
            v = *q;
        }
        return ExpressionList(operands, kDivide, DecimalObject(v));
    }
    QuestionTemplate own = t;
    // Half the time the dividend is forced to three digits.
    if (CSRandom::Next(0, 2) == 0) own.integer[8] = 3;
    const std::optional<ExactQuotient> e = DrawExactDivision(own);
    if (!e) return nullptr;
    Decimal v = WithPointInserted(e->dividend);
    if (v.places == 0) {
        // A whole number gets a decimal part made of the divisor's digits (1.t or 1.(2t)).
        const int64_t tail = e->divisor * CSRandom::Next(1, 3);
        v = Trimmed({v.scaled * PowerOfTen32(DigitCount(tail)) + tail, DigitCount(tail)});
    }
    const std::optional<Decimal> quotient = Divide(v, DecimalFromInt(e->divisor));
    if (!quotient) return nullptr;
    return ExpressionList({DecimalObject(v), object::FromInt(static_cast<int32_t>(e->divisor))}, kDivide,
                          DecimalObject(*quotient));
}

std::unique_ptr<ArrayList> GenerateDecimalDividedByDecimal(const QuestionTemplate& t) {
    std::unique_ptr<ArrayList> base;
    // Only two or three operands are supported; any other count leaves base null.
    if (t.integer[4] == 2) base = GenerateExactDivision(t);
    if (t.integer[4] == 3) base = GenerateThreeNumberExactDivision(t);
    if (!base) return nullptr;
    std::vector<object> operands;
    Decimal quotient;
    // Visits the operands at even indices and stops before the integer result, which is discarded
    // and recomputed from the decimal operands. A one-digit operand becomes tenths: 7 gives 0.7.
    for (int32_t i = 0; i + 1 < base->Count(); i += 2) {
        CSRandom::Next(1, 3);
        const int64_t e = (*base)[i].ToInt();
        const Decimal v = DigitCount(e) == 1 ? Decimal{e, 1} : WithPointInserted(e);
        if (i == 0) {
            quotient = v;
        } else {
            const std::optional<Decimal> q = Divide(quotient, v);
            if (!q) return nullptr;
            quotient = *q;
        }
        operands.push_back(DecimalObject(v));
    }
    return ExpressionList(operands, kDivide, DecimalObject(quotient));
}

std::unique_ptr<ArrayList> GenerateFractionDividedByInteger(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    const std::optional<Fraction> f = DrawFraction(t);
    if (!f) return nullptr;
    // 6/7 has factors 2 and 3, so the divisor can be 2, giving 6/14, which reduces to 3/7.
    const std::vector<int32_t> factors = PrimeFactors(f->numerator);
    std::optional<int32_t> divisor;
    if (factors.size() >= 2 && f->numerator <= t.integer[5]) {
        divisor = FactorMultiple(factors, t);
    } else {
        divisor = CSRandom::Next(t.integer[0], t.integer[1]);
    }
    // Nothing is divided by zero.
    if (!divisor || *divisor < 1) return nullptr;
    return ExpressionList({object::FromString(FractionText(f->numerator, f->denominator)),
                           object::FromString(std::to_wstring(*divisor))},
                          kDivide,
                          object::FromString(ReducedText(
                              f->numerator, static_cast<int64_t>(f->denominator) * *divisor, false)));
}

std::unique_ptr<ArrayList> GenerateIntegerDividedByFraction(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    const std::optional<Fraction> f = DrawFraction(t);
    if (!f) return nullptr;
    const std::vector<int32_t> factors = PrimeFactors(f->numerator);
    std::optional<int32_t> dividend;
    // When even the smallest factor exceeds integer 5 no multiple fits: the plain draw instead.
    if (factors.empty() || (factors.size() == 1 && f->numerator > t.integer[5]) ||
        factors[0] > t.integer[5]) {
        dividend = CSRandom::Next(t.integer[0], t.integer[1]);
    } else {
        dividend = FactorMultiple(factors, t);
    }
    if (!dividend || *dividend < 1) return nullptr;
    return ExpressionList({object::FromString(std::to_wstring(*dividend)),
                           object::FromString(FractionText(f->numerator, f->denominator))},
                          kDivide,
                          object::FromString(ReducedText(static_cast<int64_t>(*dividend) * f->denominator,
                                                         f->numerator, true)));
}

}  // namespace pelgrum
