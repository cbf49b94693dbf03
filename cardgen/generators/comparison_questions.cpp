/*
 * Builds comparison cards for two integers, two decimals, two proper fractions, an expression
 * against a number, or two expressions. Every path returns a blank pair: the question list holds
 * "填空" between the left and right items, and the answer list holds the relation symbol in that
 * place. Order decides the relation on exact values. Integers are compared directly, fractions by
 * 64-bit cross-multiplication, and decimals by CompareDecimalTexts on the texts shown. Expression
 * lists come from GenerateExpression, and their last item is the result. NarrowSecondResultRange
 * must run on a copy of the second template before the second expression is generated.
 */
#include "cardgen/generators/comparison_questions.h"

#include <algorithm>

#include "cardgen/generators/expression_selection.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

// The blank placeholder and the operation name that NarrowSecondResultRange matches against text 2
// of both templates.
const wchar_t kBlank[] = L"填空";
const wchar_t kMultiplication[] = L"乘法运算";

// Every comparison path ends here, so every card has the shape [question items, answer items].
std::unique_ptr<ArrayList> BlankPair(const ArrayList& question, const ArrayList& answer) {
    auto pair = std::make_unique<ArrayList>();
    pair->Add(object::FromList(question));
    pair->Add(object::FromList(answer));
    return pair;
}

// [left, blank or symbol, right] on each side.
std::unique_ptr<ArrayList> Relation(const object& left, const object& right, int order) {
    ArrayList question;
    ArrayList answer;
    question.Add(left);
    answer.Add(left);
    question.AddString(kBlank);
    answer.AddString(RelationSymbol(order));
    question.Add(right);
    answer.Add(right);
    return BlankPair(question, answer);
}

// Uses only operator<, so the same -1/0/1 ordering serves ints, int64 products, size_t lengths and
// wstring digit texts.
template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Draws from [min, max) until `accept` holds; false when the bound runs out.
template <typename Accept>
bool DrawUntil(int32_t min, int32_t max, int32_t& value, Accept accept) {
    // On failure, value keeps the last rejected draw, so callers must return at once instead of
    // using it.
    for (int32_t attempts = 0; attempts < kMaxRedrawAttempts; ++attempts) {
        value = CSRandom::Next(min, max);
        if (accept(value)) return true;
    }
    return false;
}

// Fractions travel as "numerator,denominator" text; three quarters is "3,4".
std::wstring FractionText(int32_t numerator, int32_t denominator) {
    return std::to_wstring(numerator) + L"," + std::to_wstring(denominator);
}

// For positive denominators, n1/d1 < n2/d2 exactly when n1·d2 < n2·d1. For 1/3 against 2/5 that is
// 5 against 6, giving -1. Widening to int64 keeps the products from overflowing.
int CompareFractions(int32_t n1, int32_t d1, int32_t n2, int32_t d2) {
    return Order(static_cast<int64_t>(n1) * d2, static_cast<int64_t>(n2) * d1);
}

std::unique_ptr<ArrayList> FractionPair(int32_t n1, int32_t d1, int32_t n2, int32_t d2) {
    return Relation(object::FromString(FractionText(n1, d1)), object::FromString(FractionText(n2, d2)),
                    CompareFractions(n1, d1, n2, d2));
}

std::unique_ptr<ArrayList> TwoIntegers(const QuestionTemplate& t) {
    if (t.integer[0] > t.integer[1]) return nullptr;
    // Both integers are drawn independently, so they can be equal and the answer is then "等号".
    const int32_t a = CSRandom::Next(t.integer[0], t.integer[1]);
    const int32_t b = CSRandom::Next(t.integer[0], t.integer[1]);
    return Relation(object::FromInt(a), object::FromInt(b), Order(a, b));
}

std::unique_ptr<ArrayList> TwoDecimals(const QuestionTemplate& t) {
    if (t.integer[0] > t.integer[1]) return nullptr;
    const int16_t whole = static_cast<int16_t>(CSRandom::Next(t.integer[0], t.integer[1]));
    const std::wstring wholeText = object::FromInt(whole).ToString();
    double fraction = 0.0;
    std::wstring fractionText;
    // A fraction that rounds to a whole number prints without a point ("0") and is shorter than
    // three characters, so it is drawn again. Otherwise the text starts with two characters such
    // as "0.", which substr(2) drops below.
    for (int32_t attempts = 0; fractionText.size() < 3; ++attempts) {
        if (attempts >= kMaxRedrawAttempts) return nullptr;
        const int32_t r = CSRandom::NextRaw();
        const int32_t places = CSRandom::Next(1, 4);
        // Rounded to 1, 2 or 3 places, because Next(1, 4) excludes 4.
        fraction = CSMath::Round(r / 32768.0, places);
        fractionText = object::FromDouble(fraction).ToString();
    }
    const object first = object::FromDouble(whole + fraction);
    const std::wstring second = MakeNearDecimalText(wholeText, fractionText.substr(2), whole + fraction);
    if (second.empty()) return nullptr;
    // Decided on the texts the child reads, so 0.1 + 0.2 against 0.3 is equal.
    return Relation(first, object::FromString(second), CompareDecimalTexts(first.ToString(), second));
}

// Denominators of a shown fraction are at least 2: a zero denominator would print a fraction that
// does not exist, and 1 a whole number.
bool ProperDenominator(int32_t d) {
    return d >= 2;
}

std::unique_ptr<ArrayList> TwoFractions(const QuestionTemplate& t) {
    if (t.integer[0] > t.integer[1]) return nullptr;
    const int32_t lo = t.integer[0];
    const int32_t hi = t.integer[1];
    // At "初级" the two fractions share either their numerator or their denominator, each with half
    // chance. Other levels draw two reduced fractions.
    if (t.text[26] == L"初级") {
        if (CSRandom::Next(0, 2) == 0) {
            // A numerator that leaves no second denominator above it is drawn again with its
            // denominator, instead of failing the card.
            for (int32_t attempts = 0; attempts < kMaxRedrawAttempts; ++attempts) {
                int32_t d1 = 0, d2 = 0;
                if (!DrawUntil(lo, hi, d1, ProperDenominator)) return nullptr;
                const int32_t n = CSRandom::Next(lo, d1);
                // first is the smallest usable second denominator: above n and at least 2. The
                // range [first, hi) must hold a value other than d1. That takes 2 values when d1
                // lies in it and 1 otherwise. With hi 5, d1 4 and n 3, first is 4, so only 4
                // remains and the draw repeats.
                const int32_t first = std::max(n + 1, 2);
                if (hi - first < (d1 >= first && d1 < hi ? 2 : 1)) continue;
                if (!DrawUntil(n + 1, hi, d2, [d1](int32_t d) { return d != d1 && ProperDenominator(d); }))
                    return nullptr;
                // Both fractions share numerator n, and n < d1 < hi.
                return FractionPair(n, d1, n, d2);
            }
            return nullptr;
        }
        // A denominator with fewer than two numerators from the lower bound is drawn again.
        int32_t d = 0, a = 0, b = 0;
        // The lower bound 3 with v - lo >= 2 leaves room in [lo, d) for two different numerators.
        // With lo 1, d must be at least 3.
        if (!DrawUntil(3, hi, d, [lo](int32_t v) { return v - lo >= 2; })) return nullptr;
        a = CSRandom::Next(lo, d);
        // Distinct numerators over one denominator, so this branch never produces "等号".
        if (!DrawUntil(lo, d, b, [a](int32_t v) { return v != a; })) return nullptr;
        return FractionPair(a, d, b, d);
    }
    int32_t d1 = 0, d2 = 0;
    if (!DrawUntil(lo, hi, d1, ProperDenominator)) return nullptr;
    // The numerator is drawn from [1, d1), so the fraction is proper before reduction; 4/6 becomes
    // 2/3. The second denominator is then kept apart from the reduced denominator, not from d1.
    const Fraction first = ReduceFraction(CSRandom::Next(1, d1), d1);
    if (!DrawUntil(lo, hi, d2,
                   [&first](int32_t d) { return d != first.denominator && ProperDenominator(d); }))
        return nullptr;
    const Fraction second = ReduceFraction(CSRandom::Next(1, d2), d2);
    return FractionPair(first.numerator, first.denominator, second.numerator, second.denominator);
}

// The items of an expression without its result (the last item).
ArrayList WithoutResult(const ArrayList& expression) {
    // Requires a non-empty list; the callers check Count() before calling.
    ArrayList items = expression;
    items.RemoveAt(items.Count() - 1);
    return items;
}

void Append(ArrayList& to, const ArrayList& items) {
    for (int32_t i = 0; i < items.Count(); ++i) to.Add(items[i]);
}

}  // namespace

// Splits each text at its point, strips leading zeros from the whole part and trailing zeros from
// the fraction part, then compares. Whole parts compare first by length, then digit by digit.
// Fraction parts then compare as strings. "03.20" against "3.2" gives 0, and "12" against "9.99"
// gives 1 by length.
int CompareDecimalTexts(const std::wstring& a, const std::wstring& b) {
    auto split = [](const std::wstring& text, std::wstring& whole, std::wstring& fraction) {
        const size_t point = text.find(L'.');
        whole = text.substr(0, point);
        fraction = point == std::wstring::npos ? std::wstring() : text.substr(point + 1);
        // With an all-zero whole part, find_first_not_of gives npos and min clamps it, so "0" and
        // "000" both become empty and compare equal.
        whole.erase(0, std::min(whole.find_first_not_of(L'0'), whole.size()));
        // With an all-zero or empty fraction, npos + 1 wraps to 0 and the whole fraction is
        // erased.
        fraction.erase(fraction.find_last_not_of(L'0') + 1);
    };
    std::wstring wa, fa, wb, fb;
    split(a, wa, fa);
    split(b, wb, fb);
    if (wa.size() != wb.size()) return Order(wa.size(), wb.size());
    if (wa != wb) return Order(wa, wb);
    return Order(fa, fb);  // trailing zeros gone, so the digit strings order as the fractions do
}

std::wstring RelationSymbol(int order) {
    return order < 0 ? L"小于号" : (order > 0 ? L"大于号" : L"等号");
}

// Reverses from the last digit until it meets a zero digit, then returns the part not yet
// reversed. 123 gives 321, 1203 gives 120, and n <= 0 gives 0.
int32_t ReverseDigits(int32_t n) {
    int32_t reversed = 0;
    int32_t rest = n;
    while (rest > 0) {
        const int32_t digit = rest % 10;
        if (digit == 0) return rest;  // the part not yet reversed
        reversed = reversed * 10 + digit;
        rest /= 10;
    }
    return reversed;
}

// Makes a decimal text close to value. Case 0 raises the whole part by one. Case 1 raises the
// fraction digits read as a number. Case 2 puts a zero inside the fraction digits, never after
// them, because Next excludes size and a trailing zero would keep the value. Case 3 swaps the two
// parts. Case 4 swaps two non-point characters twice. The default case moves the point one step.
// The result can still equal value; the caller compares afterwards, so the answer stays right.
std::wstring MakeNearDecimalText(const std::wstring& integerText, const std::wstring& fractionText,
                                 double value) {
    std::wstring s = object::FromDouble(value).ToString();
    const size_t point = s.find(L'.');
    const int32_t whole = ParseLeadingInt(integerText);
    switch (CSRandom::Next(0, 6)) {
        case 0:
            s = std::to_wstring(whole + 1) + L"." + fractionText;
            break;
        case 1:
            s = integerText + L"." + std::to_wstring(ParseLeadingInt(fractionText) + 1);
            break;
        case 2: {
            std::wstring digits = fractionText;
            digits.insert(static_cast<size_t>(CSRandom::Next(0, static_cast<int32_t>(digits.size()))), 1,
                          L'0');
            s = integerText + L"." + digits;
            break;
        }
        case 3:
            s = fractionText + L"." + integerText;
            break;
        case 4:
            for (int swap = 0; swap < 2; ++swap) {
                int32_t i = 0, j = 0;
                // point was found in the unchanged value text, which case 4 still works on.
                // Without a point, every index is accepted.
                auto notPoint = [point](int32_t p) { return static_cast<size_t>(p) != point; };
                const int32_t length = static_cast<int32_t>(s.size());
                if (!DrawUntil(0, length, i, notPoint) || !DrawUntil(0, length, j, notPoint)) return {};
                std::swap(s[static_cast<size_t>(i)], s[static_cast<size_t>(j)]);
            }
            break;
        default:
            if (point != std::wstring::npos) {
                const bool left = CSRandom::Next(0, 2) == 0;
                // Moving the point left turns "3.25" into ".325", which the tidy below makes
                // "0.325"; moving it right gives "32.5".
                if (left && point > 0) std::swap(s[point], s[point - 1]);
                if (!left && point + 1 < s.size()) std::swap(s[point], s[point + 1]);
            }
            break;
    }
    // Every tidy that applies: a swap can leave both a point at the end and zeros in front ("02.").
    if (!s.empty() && s.front() == L'.') s.insert(s.begin(), L'0');
    if (!s.empty() && s.back() == L'.') s += L'0';
    size_t zeros = 0;
    while (zeros + 1 < s.size() && s[zeros] == L'0' && IsDigit(s[zeros + 1])) ++zeros;
    // Leading zeros go only while a digit follows them, so "0.5" keeps its zero and "02.0" becomes
    // "2.0".
    s.erase(0, zeros);
    return s;
}

std::unique_ptr<ArrayList> CompareExpressions(const ArrayList* left, const ArrayList* right) {
    if (!left || !right || left->Count() == 0 || right->Count() == 0) return nullptr;
    // Results are read with ToInt, so the relation is decided on integer results.
    const int32_t l = (*left)[left->Count() - 1].ToInt();
    const int32_t r = (*right)[right->Count() - 1].ToInt();
    ArrayList question = WithoutResult(*left);
    ArrayList answer = question;
    question.AddString(kBlank);
    answer.AddString(RelationSymbol(Order(l, r)));
    Append(question, WithoutResult(*right));
    Append(answer, WithoutResult(*right));
    return BlankPair(question, answer);
}

std::unique_ptr<ArrayList> CompareExpressionWithNumber(const ArrayList* expression,
                                                       const QuestionTemplate& t) {
    if (t.integer[4] < 2 || t.integer[0] > t.integer[1] || !expression || expression->Count() == 0)
        return nullptr;
    const int32_t d = (*expression)[expression->Count() - 1].ToInt();
    // The number is kept within integer 7 of the result d, clipped to [0, integer 1].
    const int32_t lo = std::max(d - t.integer[7], 0);
    const int32_t hi = std::min(d + t.integer[7], t.integer[1]);
    // When Next(0, 3) returns 1 and the range reaches past 20, the number is instead d with its
    // digits reversed (see ReverseDigits), which can land far from d.
    int32_t b = CSRandom::Next(0, 3) == 1 && t.integer[1] > 20 ? ReverseDigits(d) : CSRandom::Next(lo, hi);
    b = std::min(b, t.integer[1] - 1);
    const bool numberFirst = CSRandom::Next(0, 2) == 0;
    const ArrayList items = WithoutResult(*expression);
    ArrayList question, answer;
    const object number = object::FromInt(b);
    // The ordering follows reading order, so when the number comes first it is Order(b, d), not
    // Order(d, b).
    const int order = numberFirst ? Order(b, d) : Order(d, b);
    if (numberFirst) {
        question.Add(number);
        answer.Add(number);
    } else {
        Append(question, items);
        Append(answer, items);
    }
    question.AddString(kBlank);
    answer.AddString(RelationSymbol(order));
    if (numberFirst) {
        Append(question, items);
        Append(answer, items);
    } else {
        question.Add(number);
        answer.Add(number);
    }
    return BlankPair(question, answer);
}

void NarrowSecondResultRange(const ArrayList* first, const QuestionTemplate& firstTemplate,
                             QuestionTemplate& secondTemplate) {
    // Pulls the second template's result range [integer 6, integer 5] to within integer 7 of the
    // first result. It is skipped when both templates are multiplication. With v 50, c 10 and
    // range [0, 100], the new range is [40, 60].
    if (!first || first->Count() == 0 || secondTemplate.integer[4] < 2) return;
    if (firstTemplate.text[2] == kMultiplication && secondTemplate.text[2] == kMultiplication) return;
    const int32_t v = (*first)[first->Count() - 1].ToInt();
    const int32_t c = secondTemplate.integer[7];
    int32_t& largest = secondTemplate.integer[5];
    int32_t& smallest = secondTemplate.integer[6];
    smallest = std::max(v - c, smallest);
    largest = std::min(v + c, largest);
    // The clipping can cross the bounds, for example when v - c is above the old largest. The swap
    // keeps largest >= smallest, and the decrement keeps them from being equal.
    if (largest < smallest) std::swap(largest, smallest);
    if (largest == smallest) --smallest;
}

std::unique_ptr<ArrayList> GenerateComparison(const QuestionTemplate& t, const QuestionTemplate& second) {
    // Text 7 selects the comparison kind and text 1 the number type.
    const std::wstring& kind = t.text[7];
    const std::wstring& numberType = t.text[1];
    if (kind == L"两个数比较大小") {
        if (numberType == L"整数") return TwoIntegers(t);
        if (numberType == L"小数") return TwoDecimals(t);
        if (numberType == L"分数") return t.text[20] == L"真分数" ? TwoFractions(t) : nullptr;
        return nullptr;
    }
    if (kind == L"一个算式和一个数比较大小") {
        if (t.integer[4] < 2 || numberType != L"整数") return nullptr;
        std::unique_ptr<ArrayList> expression = GenerateExpression(t);
        return CompareExpressionWithNumber(expression.get(), t);
    }
    if (kind == L"两个算式比较大小") {
        if (t.integer[4] < 2 || second.integer[4] < 2) return nullptr;
        const bool firstLeft = CSRandom::Next(0, 2) == 0;
        if (numberType != L"整数") return nullptr;
        std::unique_ptr<ArrayList> e1 = GenerateExpression(t);
        // A copy, so the caller's second template keeps its own range.
        QuestionTemplate narrowed = second;
        NarrowSecondResultRange(e1.get(), t, narrowed);
        std::unique_ptr<ArrayList> e2 = GenerateExpression(narrowed);
        // A null e1 or e2 makes CompareExpressions return null, so a failed expression fails the
        // card.
        return firstLeft ? CompareExpressions(e1.get(), e2.get()) : CompareExpressions(e2.get(), e1.get());
    }
    return nullptr;
}

}  // namespace pelgrum
