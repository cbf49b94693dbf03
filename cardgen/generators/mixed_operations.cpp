/*
 * Extends a base expression, an ArrayList whose last item is its result, by one more operation, or
 * wraps it in a division, and builds fraction-by-fraction division chains. The base result is read
 * in one of three ways: as a plain integer, as an exact Decimal recomputed from the operands, or
 * as fraction text. Each step maker draws an operand from the template ranges, retrying at most
 * kMaxRedrawAttempts times. It returns a four-item step that AppendOperation splices into the
 * base. The division framers instead copy the base items, minus its result, into a new list around
 * a division sign.
 */
#include "cardgen/generators/mixed_operations.h"

#include <limits>
#include <numeric>
#include <optional>
#include <string>

#include "cardgen/generators/exact_decimal.h"
#include "cardgen/generators/generator_lists.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

// A base result exists only as the last item of a non-null, non-empty list; every reader below
// checks this first.
bool HasResult(const ArrayList* base) {
    return base && base->Count() > 0;
}

const object& ResultOf(const ArrayList& base) {
    return base[base.Count() - 1];
}

// The integer result of a base, or nothing when the base result is not a plain integer (a
// remainder answer such as "4......3" cannot be computed on).
std::optional<int64_t> IntegerResult(const ArrayList* base) {
    // Any non-integer result yields nothing, and the integer step makers then return null rather
    // than compute on it.
    if (!HasResult(base) || ResultOf(*base).Type() != object::kInt) return std::nullopt;
    return ResultOf(*base).ToInt();
}

// Builds [where, x, y, result]. With after set it holds sign then operand, so the operand follows
// the base ("base + v"); otherwise operand then sign, so it precedes it ("v − base").
std::unique_ptr<ArrayList> Step(bool after, const object& operand, const wchar_t* sign,
                                const object& result) {
    auto step = std::make_unique<ArrayList>();
    step->Add(object::FromInt(after ? 1 : 0));
    if (after) {
        step->AddString(sign);
        step->Add(operand);
    } else {
        step->Add(operand);
        step->AddString(sign);
    }
    step->Add(result);
    return step;
}

// The third operand of the integer steps: by digit count (with trailing zeros) or from
// [integer 2, integer 3).
int64_t DrawStepOperand(const QuestionTemplate& t) {
    // A nonzero integer 10 switches to the digit-count draw, with integer 13 passed along;
    // otherwise the value is uniform in the half-open range.
    if (t.integer[10] != 0) return DigitsWithZeros(t.integer[10], t.integer[13]);
    return CSRandom::Next(t.integer[2], t.integer[3]);
}

// The exact value of a base expression of one operation, computed from its operands, so a rounded
// (approximate) base result does not carry its rounding into the next step.
std::optional<Decimal> ExactDecimalValue(const ArrayList& base) {
    // Operands sit at even indices and signs at odd ones, and the loop stops before the last item,
    // the stored result. Evaluation is strictly left to right with no precedence, so [2, 加号, 3,
    // 乘号, 4, r] gives 20. Any other sign, such as a bracket, or an unreadable operand gives
    // nothing.
    std::optional<Decimal> value = ReadDecimal(base[0]);
    for (int32_t i = 1; value && i + 1 < base.Count(); i += 2) {
        const std::wstring sign = base[i].ToString();
        const std::optional<Decimal> operand = ReadDecimal(base[i + 1]);
        if (!operand) return std::nullopt;
        if (sign == L"加号") {
            value = Add(*value, *operand);
        } else if (sign == L"减号") {
            value = Subtract(*value, *operand);
        } else if (sign == L"乘号") {
            value = Multiply(*value, *operand);
        } else if (sign == L"除号") {
            value = Divide(*value, *operand);
        } else {
            return std::nullopt;
        }
    }
    return value;
}

// Exact recomputation is tried first; when it fails, the stored result is parsed instead, rounding
// included.
std::optional<Decimal> DecimalPrev(const ArrayList* base) {
    if (!HasResult(base)) return std::nullopt;
    if (base->Count() >= 3) {
        if (std::optional<Decimal> exact = ExactDecimalValue(*base)) return exact;
    }
    return ReadDecimal(ResultOf(*base));
}

// Integer 14 places when the answer is marked approximate ("≈"); an exact answer is never rounded
// behind an equals sign.
Decimal StepResult(Decimal r, const QuestionTemplate& t) {
    // Integer 14 of 0 means no rounding at all. Example with integer 14 = 0: r = 2.5 rounds to 3,
    // which differs, so 2.5 is kept unless the answer is approximate. With integer 14 = 1, 2.50
    // rounds to 2.5, which compares equal, so the rounded form is kept either way.
    if (t.integer[14] == 0) return r;
    const Decimal rounded = RoundHalfUp(r, t.integer[14]);
    if (t.text[13] == L"近似值" || Compare(rounded, r) == 0) return rounded;
    return r;
}

std::optional<ExactFraction> FractionOf(const object& item) {
    return ReadFractionText(item.ToString());
}

// Reduces by the gcd, so 6 and 8 give 3/4. A gcd of 0 occurs only when both values are 0, and a
// reduced part above int32 also returns empty; callers treat empty text as failure.
std::wstring FractionResult(int64_t numerator, int64_t denominator) {
    const int64_t g = std::gcd(numerator, denominator);
    if (g == 0) return {};
    numerator /= g;
    denominator /= g;
    if (numerator > std::numeric_limits<int32_t>::max() || denominator > std::numeric_limits<int32_t>::max())
        return {};
    if (numerator == 0) return L"0";
    return FractionResultText(static_cast<int32_t>(numerator), static_cast<int32_t>(denominator));
}

// The base items but its result: operands as integers, signs and brackets as texts.
void CopyIntegerItems(const ArrayList& base, ArrayList& out) {
    // Stops one item short so the old result is not copied. Every non-string item is re-added
    // through ToInt.
    for (int32_t i = 0; i + 1 < base.Count(); ++i) {
        const object& item = base[i];
        if (item.Type() == object::kString) {
            out.AddString(item.ToString());
        } else {
            out.Add(object::FromInt(item.ToInt()));
        }
    }
}

}  // namespace

std::unique_ptr<ArrayList> MakeAdditionStep(const ArrayList* base, const QuestionTemplate& t) {
    if (!HasResult(base)) return nullptr;
    // The side is drawn once, before the redraw loop, so every attempt keeps it.
    const bool after = CSRandom::Next(0, 2) == 1;
    const std::optional<int64_t> prev = IntegerResult(base);
    if (!prev) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int64_t v = DrawStepOperand(t);
        // The sum must lie within [integer 6, integer 5]. With prev 40 and integer 5 = 60, v = 25
        // gives 65 and is drawn again.
        const int64_t r = *prev + v;
        // A negative operand would not be an addition a child reads.
        if (v < 0 || r > t.integer[5] || r < t.integer[6]) continue;
        return Step(after, object::FromInt(static_cast<int32_t>(v)), L"加号",
                    object::FromInt(static_cast<int32_t>(r)));
    }
    return nullptr;
}

std::unique_ptr<ArrayList> MakeSubtractionStep(const ArrayList* base, const QuestionTemplate& t) {
    const std::optional<int64_t> prev = IntegerResult(base);
    // An empty operand range returns null before any draw. There is no redraw loop here: a single
    // draw always yields a step.
    if (!prev || t.integer[2] > t.integer[3]) return nullptr;
    const int64_t c = CSRandom::Next(t.integer[2], t.integer[3]);
    // The operand goes after the base only when it is not larger, so the stored result is never
    // negative. Example: prev 7, c 10 puts 10 in front with result 3.
    const bool after = c <= *prev;
    const int64_t r = after ? *prev - c : c - *prev;
    return Step(after, object::FromInt(static_cast<int32_t>(c)), L"减号",
                object::FromInt(static_cast<int32_t>(r)));
}

std::unique_ptr<ArrayList> MakeMultiplicationStep(const ArrayList* base, const QuestionTemplate& t) {
    const std::optional<int64_t> prev = IntegerResult(base);
    if (!prev) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int64_t v = DrawStepOperand(t);
        const int64_t r = *prev * v;
        if (v < 0 || r > t.integer[5] || r < t.integer[6]) continue;
        // For "表内除法" the operand always follows the base; otherwise the side is a coin flip made
        // only after a product fits.
        const bool after = t.text[12] == L"表内除法" || CSRandom::Next(0, 2) == 1;
        return Step(after, object::FromInt(static_cast<int32_t>(v)), L"乘号",
                    object::FromInt(static_cast<int32_t>(r)));
    }
    return nullptr;
}

std::unique_ptr<ArrayList> MakeDecimalAdditionStep(const ArrayList* base, const QuestionTemplate& t) {
    if (!HasResult(base)) return nullptr;
    const bool after = CSRandom::Next(0, 2) == 1;
    const std::optional<Decimal> prev = DecimalPrev(base);
    if (!prev) return nullptr;
    // When prev plus the lowest operand bound already reaches integer 5, no draw is attempted.
    // Example: prev 9.5, integer 2 = 1, integer 5 = 10 compares 10 with 10.5 and returns null.
    if (Compare(DecimalFromInt(t.integer[5]), Add(*prev, DecimalFromInt(t.integer[2]))) <= 0) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        // The operand is shown exactly as drawn; only the result passes through StepResult.
        const Decimal operand = DrawDecimalOperand(t.integer[2], t.integer[3]);
        const Decimal r = Add(*prev, operand);
        if (Compare(r, DecimalFromInt(t.integer[5])) > 0 || Compare(r, DecimalFromInt(t.integer[6])) < 0)
            continue;
        return Step(after, DecimalObject(operand), L"加号", DecimalObject(StepResult(r, t)));
    }
    return nullptr;
}

std::unique_ptr<ArrayList> MakeDecimalSubtractionStep(const ArrayList* base, const QuestionTemplate& t) {
    const std::optional<Decimal> prev = DecimalPrev(base);
    if (!prev || t.integer[2] > t.integer[3]) return nullptr;
    const Decimal operand = DrawDecimalOperand(t.integer[2], t.integer[3]);
    // This is the same side rule as the integer subtraction, applied to exact decimals.
    const bool after = Compare(operand, *prev) <= 0;
    const Decimal r = after ? Subtract(*prev, operand) : Subtract(operand, *prev);
    return Step(after, DecimalObject(operand), L"减号", DecimalObject(StepResult(r, t)));
}

std::unique_ptr<ArrayList> MakeDecimalMultiplicationStep(const ArrayList* base, const QuestionTemplate& t) {
    const std::optional<Decimal> prev = DecimalPrev(base);
    if (!prev) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        // The whole part comes from [integer 2, integer 3) and one decimal place from a raw draw.
        // Unlike the other decimal steps, the product is not range-checked.
        const int32_t whole = CSRandom::Next(t.integer[2], t.integer[3]);
        const Decimal operand = DrawnDecimal(whole, CSRandom::NextRaw(), 1);
        // An operand that rounds to 0 is drawn again.
        if (Compare(operand, {5, 1}) < 0 && Compare(operand, {-5, 1}) > 0) continue;
        const Decimal r = Multiply(*prev, operand);
        // The side is drawn only after an operand is accepted, so rejected operands never consume
        // a coin flip.
        const bool after = CSRandom::Next(0, 2) == 1;
        return Step(after, DecimalObject(operand), L"乘号", DecimalObject(StepResult(r, t)));
    }
    return nullptr;
}

std::unique_ptr<ArrayList> MakeFractionAdditionStep(const ArrayList* base, const QuestionTemplate& t) {
    if (!HasResult(base)) return nullptr;
    const bool after = CSRandom::Next(0, 2) == 1;
    // The previous value is parsed from the result text, not recomputed from the operands.
    const std::optional<ExactFraction> prev = FractionOf(ResultOf(*base));
    if (!prev) return nullptr;
    int64_t n = 0;
    int64_t m = 0;
    // In same-denominator mode the denominator is the text after the comma in the first or third
    // base item. An item in result position is skipped. If no denominator of at least 2 is found,
    // the step returns null.
    if (t.text[14] == L"同分母") {
        // The denominator the base's fractions share: its first operand's, or the second's when the
        // first is a whole one.
        for (int32_t i : {0, 2}) {
            // Here n stays in [1, m) and is not reduced, so the added fraction keeps the shared
            // denominator.
            if (i + 1 >= base->Count()) break;
            const std::wstring text = (*base)[i].ToString();
            const std::optional<ExactFraction> f = ReadFractionText(text);
            if (f && text.find(L',') != std::wstring::npos) {
                m = std::stoll(text.substr(text.find(L',') + 1));
                break;
            }
        }
        if (m < 2) return nullptr;
        n = CSRandom::Next(1, static_cast<int32_t>(m));
    } else {
        // Otherwise m comes from the template and n/m is reduced, so m = 6, n = 4 becomes 2/3.
        m = CSRandom::Next(t.integer[2], t.integer[3]);
        if (m < 2) return nullptr;
        n = CSRandom::Next(1, static_cast<int32_t>(m));
        const int64_t g = std::gcd(n, m);
        n /= g;
        m /= g;
    }
    // Cross-multiplies a/b + n/m into (a·m + n·b)/(b·m) before reducing: 1/4 + 2/3 gives (3 +
    // 8)/12 = 11/12.
    const std::wstring result =
        FractionResult(prev->numerator * m + n * prev->denominator, prev->denominator * m);
    if (result.empty()) return nullptr;
    return Step(after, object::FromString(FractionText(n, m)), L"加号", object::FromString(result));
}

// Requires a positive integer result. With integer 10 = 2, the dividend is prev times k, with k
// from [prev/10 + 1, 100/prev + 1). For prev 7, k comes from [1, 15); k = 5 gives 35 ÷ (base) with
// quotient 5. Otherwise n stays 1 and passes only when prev is 1.
std::unique_ptr<ArrayList> PrependDivision(const ArrayList* base, const QuestionTemplate& t) {
    const std::optional<int64_t> prev = IntegerResult(base);
    if (!prev || *prev <= 0) return nullptr;
    int64_t n = 1;
    if (t.integer[10] == 2)
        n = *prev *
            CSRandom::Next(static_cast<int32_t>(*prev / 10 + 1), static_cast<int32_t>(100 / *prev + 1));
    // Only a dividend the bracket divides gives a whole quotient (1 ÷ (3 + 4) does not).
    if (n % *prev != 0 || n > std::numeric_limits<int32_t>::max()) return nullptr;
    // Layout: [n, 除号, "(", base items without result, ")", quotient].
    auto list = std::make_unique<ArrayList>();
    list->Add(object::FromInt(static_cast<int32_t>(n)));
    list->AddString(L"除号");
    list->AddString(L"(");
    CopyIntegerItems(*base, *list);
    list->AddString(L")");
    list->Add(object::FromInt(static_cast<int32_t>(n / *prev)));
    return list;
}

std::unique_ptr<ArrayList> AppendDivision(const ArrayList* base, const QuestionTemplate& t) {
    const std::optional<int64_t> e = IntegerResult(base);
    if (!e) return nullptr;
    // Brackets are left out only for "乘除混合运算"; every other kind wraps the base.
    const bool brackets = t.text[2] != L"乘除混合运算";
    auto list = std::make_unique<ArrayList>();
    if (brackets) list->AddString(L"(");
    CopyIntegerItems(*base, *list);
    if (brackets) list->AddString(L")");
    list->AddString(L"除号");
    std::vector<int32_t> divisors;
    // Integer 10 = 1 draws from factors 2..9. Integer 10 = 2 draws from 10..99 and falls back to
    // 2..9 when there are none. Any other value leaves the list empty, so d is 1. For e = 36 and
    // range 2..9, the list is [2, 3, 6].
    if (t.integer[10] == 1) {
        divisors = FactorsInRange(2, static_cast<int32_t>(*e), 10);
    } else if (t.integer[10] == 2) {
        divisors = FactorsInRange(10, static_cast<int32_t>(*e), 100);
        if (divisors.empty()) divisors = FactorsInRange(2, static_cast<int32_t>(*e), 10);
    }
    int32_t d = 1;
    if (!divisors.empty())
        d = divisors[static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(divisors.size())))];
    list->Add(object::FromInt(d));
    // The quotient is exact, because every listed factor divides e.
    list->Add(object::FromInt(static_cast<int32_t>(*e / d)));
    return list;
}

// Each listed k divides the shrinking remainder of b and so divides the original b. A k of 0 is
// skipped to avoid a modulo by zero.
std::vector<int32_t> FactorsInRange(int32_t a, int32_t b, int32_t limit) {
    std::vector<int32_t> factors;
    for (int32_t k = a; k < limit; ++k) {
        if (k != 0 && b % k == 0) {
            factors.push_back(k);
            b /= k;
        }
    }
    return factors;
}

// Integer 4 sets the chain length; fewer than 2 gives null. A numerator or denominator below 1
// abandons the chain at once, without a redraw.
std::unique_ptr<ArrayList> GenerateFractionByFractionDivision(const QuestionTemplate& t) {
    const int32_t count = t.integer[4];
    if (count < 2) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        auto list = std::make_unique<ArrayList>();
        int64_t p = 1;
        int64_t q = 1;
        bool whole = false;
        // The running quotient p/q takes the first fraction as is and inverts each later one. So
        // 3/4 ÷ 2/5 gives p = 3·5 and q = 4·2, that is 15/8. Reducing after each fraction keeps p
        // and q small.
        for (int32_t i = 0; i < count && !whole; ++i) {
            const int32_t denominator = CSRandom::Next(t.integer[0], t.integer[1]);
            const int32_t numerator = CSRandom::Next(t.integer[0], t.integer[1]);
            if (numerator < 1 || denominator < 1) return nullptr;
            const Fraction f = ReduceFraction(numerator, denominator);
            // A whole number in the chain starts it again.
            whole = f.denominator == 1;
            if (whole) break;
            if (i > 0) list->AddString(L"除号");
            list->AddString(FractionText(f.numerator, f.denominator));
            p *= i == 0 ? f.numerator : f.denominator;
            q *= i == 0 ? f.denominator : f.numerator;
            const int64_t g = std::gcd(p, q);
            p /= g;
            q /= g;
        }
        // A whole fraction abandons this attempt's list and redraws the chain from its first
        // fraction.
        if (whole) continue;
        const std::wstring result = FractionResult(p, q);
        if (result.empty()) return nullptr;
        list->AddString(result);
        return list;
    }
    return nullptr;
}

}  // namespace pelgrum
