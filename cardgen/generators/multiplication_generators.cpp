/*
 * Draws operands for the multiplication kinds from the template ranges and computes each product
 * exactly: as an int64, as a Decimal, or as a reduced numerator and denominator. It then hands
 * operands, sign and product to IntegerExpression or ExpressionList. Redraw loops are bounded by
 * kMaxRedrawAttempts. Null comes back when the template fails a precondition, a product text does
 * not fit, or no draw lands in range.
 */
#include "cardgen/generators/multiplication_generators.h"

#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "cardgen/generators/generator_lists.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

constexpr wchar_t kTimes[] = L"乘号";

// A fraction drawn from [integer 0, integer 1) for numerator and denominator (denominator first),
// reduced, and drawn again while it reduces to a whole number. Nothing when the draw never gives a
// proper denominator or reaches a value below 1.
std::optional<Fraction> DrawNonWholeFraction(const QuestionTemplate& t) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t q = CSRandom::Next(t.integer[0], t.integer[1]);
        const int32_t p = CSRandom::Next(t.integer[0], t.integer[1]);
        // A draw below 1 ends the search immediately rather than redrawing, because the range
        // itself allows such values.
        if (p < 1 || q < 1) return std::nullopt;
        const Fraction f = ReduceFraction(p, q);
        if (f.denominator != 1) return f;
    }
    return std::nullopt;
}

// Reduces by the gcd and formats the result. A reduced part above int32 gives empty text, which
// callers treat as failure.
std::wstring ProductText(int64_t numerator, int64_t denominator) {
    const int64_t g = std::gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
    if (numerator > std::numeric_limits<int32_t>::max() || denominator > std::numeric_limits<int32_t>::max())
        return {};
    return FractionResultText(static_cast<int32_t>(numerator), static_cast<int32_t>(denominator));
}

}  // namespace

std::unique_ptr<ArrayList> GenerateTrailingZeroMultiplication(const QuestionTemplate& t) {
    // Integer 4 of 3 adds a third factor; any other count of at least 2 uses two.
    if (t.integer[4] < 2) return nullptr;
    const bool three = t.integer[4] == 3;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        std::vector<int64_t> operands = {DigitsWithZeros(t.integer[8], t.integer[11]),
                                         DigitsWithZeros(t.integer[9], t.integer[12])};
        if (three) operands.push_back(DigitsWithZeros(t.integer[10], t.integer[13]));
        int64_t product = 1;
        for (int64_t v : operands) product *= v;
        // The whole product must lie within [integer 6, integer 5]; otherwise all operands are
        // drawn again.
        if (product < t.integer[6] || product > t.integer[5]) continue;
        return IntegerExpression(operands, kTimes, product);
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateDecimalTimesInteger(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2 || t.integer[0] >= t.integer[1]) return nullptr;
    const Decimal d = DrawDecimalOperand(t.integer[0], t.integer[1]);
    std::vector<object> operands = {DecimalObject(d)};
    Decimal product = d;
    for (int32_t k = 1; k < n; ++k) {
        static const int32_t kPowers[3] = {10, 100, 1000};
        // For "初级" each further factor is 10, 100 or 1000; otherwise it comes from [integer 2,
        // integer 3).
        const int32_t m = t.text[26] == L"初级" ? kPowers[CSRandom::Next(0, 3)]
                                                : CSRandom::Next(t.integer[2], t.integer[3]);
        operands.push_back(object::FromInt(m));
        product = Multiply(product, DecimalFromInt(m));
    }
    return ExpressionList(operands, kTimes, DecimalObject(product));
}

std::unique_ptr<ArrayList> GenerateDecimalTimesDecimal(const QuestionTemplate& t) {
    if (t.integer[4] < 2 || t.integer[0] >= t.integer[1]) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        // The second factor first: the digits it brings decide how many places the first may have.
        const int32_t coin = CSRandom::Next(0, 2);
        // Coin 0 gives a pure decimal with 1 or 2 places; coin 1 gives a whole part 1..9 with one
        // place. A zero draw is replaced by a fixed value.
        const int32_t w = coin == 0 ? 0 : CSRandom::Next(1, 10);
        const int32_t g = coin == 0 ? CSRandom::Next(1, 3) : 1;
        Decimal y = DrawnDecimal(w, CSRandom::NextRaw(), g);
        if (y.scaled == 0) y = {1, 1};
        const int32_t significant = DigitCount(Trimmed(y).scaled);

        const int32_t a = CSRandom::Next(t.integer[0], t.integer[1]);
        // One significant digit in the second factor allows x up to 3 places. Otherwise the limit
        // is 3 minus the digit count of a, so a = 7 draws places from [1, 2), that is 1.
        const int32_t c = significant == 1 ? 4 : 3 - static_cast<int32_t>(std::to_wstring(a).size());
        const int32_t raw = CSRandom::NextRaw();
        const int32_t places = CSRandom::Next(1, c);
        const Decimal x = DrawnDecimal(a, raw, places);

        std::vector<object> operands = {DecimalObject(x), DecimalObject(y)};
        Decimal product = Multiply(x, y);
        if (t.integer[4] == 3) {
            // A product whose text exceeds three characters gets a third factor with whole part 0;
            // shorter products get whole part 1..9, always with one place.
            const int32_t w3 = DecimalText(product).size() > 3 ? 0 : CSRandom::Next(1, 10);
            const int32_t raw3 = CSRandom::NextRaw();
            const int32_t places3 = CSRandom::Next(1, 2);
            Decimal z = DrawnDecimal(w3, raw3, places3);
            if (z.scaled == 0) z = {2, 2};
            operands.push_back(DecimalObject(z));
            product = Multiply(z, product);
        }
        std::wstring result = DecimalText(product);
        // An approximate answer is rounded half up and keeps every place asked for (47.0); a product
        // the rounding leaves as it is stays exact, and its blank then shows "=".
        if (t.text[13] == L"近似值") {
            // Integer 14 sets the number of places.
            const Decimal rounded = RoundHalfUp(product, t.integer[14]);
            // "0.349 × 0.1 ≈ 0.0" keeps nothing of the product.
            if (rounded.scaled == 0) continue;
            if (Compare(rounded, product) != 0) result = PlacesText(rounded);
        }
        return ExpressionList(operands, kTimes, object::FromString(result));
    }
    return nullptr;
}

std::unique_ptr<ArrayList> GenerateFractionTimesInteger(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    const std::optional<Fraction> f = DrawNonWholeFraction(t);
    if (!f) return nullptr;
    const int32_t factor = CSRandom::Next(t.integer[0], t.integer[1]);
    // The product is factor × numerator over the denominator, widened to int64 before multiplying.
    const std::wstring result = ProductText(static_cast<int64_t>(factor) * f->numerator, f->denominator);
    if (factor < 1 || result.empty()) return nullptr;
    return ExpressionList({object::FromString(FractionText(f->numerator, f->denominator)),
                           object::FromString(std::to_wstring(factor))},
                          kTimes, object::FromString(result));
}

std::unique_ptr<ArrayList> GenerateFractionTimesFraction(const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2) return nullptr;
    std::vector<object> operands;
    int64_t p = 1;
    int64_t q = 1;
    for (int32_t k = 0; k < n; ++k) {
        // A fraction that reduces to a whole number starts the chain again inside the draw.
        const std::optional<Fraction> f = DrawNonWholeFraction(t);
        if (!f) return nullptr;
        operands.push_back(object::FromString(FractionText(f->numerator, f->denominator)));
        // Numerator and denominator accumulate and are reduced after each factor, keeping them
        // within int64 for short chains.
        p *= f->numerator;
        q *= f->denominator;
        const int64_t g = std::gcd(p, q);
        p /= g;
        q /= g;
    }
    const std::wstring result = ProductText(p, q);
    if (result.empty()) return nullptr;
    return ExpressionList(operands, kTimes, object::FromString(result));
}

}  // namespace pelgrum
