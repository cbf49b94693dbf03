/*
 * Builds the fraction cards. Each generator reads its range (integers 0 and 1), places (integer
 * 14) and mode texts from the template, draws numbers with CSRandom, and returns a Question whose
 * question and answer sides are parallel lists of display elements. GenerateFractionTopic picks
 * one generator by text 17. A draw that would give a trivial or unrepresentable card is redrawn up
 * to kMaxRedrawAttempts times. A template whose range or places cannot work returns null at once.
 * Conversions share Conversion's layout, and a rounded answer carries "约等号" plus a note on the
 * places kept.
 */
#include "cardgen/generators/fraction_topics.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "cardgen/generators/exact_decimal.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

const DisplayElement kEquals{L"等号", L"符号"};
const DisplayElement kApprox{L"约等号", L"符号"};
const DisplayElement kBlank{L"填空", L"填空"};
// Places beyond this would not fit the scaled 64-bit value of a rounded conversion.
constexpr int32_t kMaxPlaces = 9;

std::wstring FractionText(int64_t numerator, int64_t denominator) {
    return std::to_wstring(numerator) + L"," + std::to_wstring(denominator);
}

// A reduced fraction as a card shows it: a whole number alone, otherwise "p,q".
DisplayElement ReducedElement(int32_t numerator, int32_t denominator, const wchar_t* numberKind,
                              const wchar_t* fractionKind) {
    const Fraction f = ReduceFraction(numerator, denominator);
    if (f.denominator == 1) return {std::to_wstring(f.numerator), numberKind};
    return {FractionText(f.numerator, f.denominator), fractionKind};
}

// Pushes the item to both sides, which keeps them aligned: the answer side repeats the question
// with only the blank replaced.
void Shown(Question& q, const DisplayElement& e) {
    q.questionSide.push_back(e);
    q.answerSide.push_back(e);
}

// The forms a conversion asks for. One card mixes every direction, so "9/8 = □" alone could want a
// decimal or a percentage: each question names the form it wants, as the ordering questions do.
const DisplayElement kToDecimal{L"化成小数：", L"汉字"};
const DisplayElement kToFraction{L"化成分数：", L"汉字"};
const DisplayElement kToPercent{L"化成百分数：", L"汉字"};

// [wanted, shown, relation, blank] on the question side; [wanted, shown, relation, answer] on the
// answer side.
std::unique_ptr<Question> Conversion(const DisplayElement& wanted, const DisplayElement& shown,
                                     const DisplayElement& relation, const DisplayElement& answer) {
    auto q = std::make_unique<Question>();
    Shown(*q, wanted);
    Shown(*q, shown);
    Shown(*q, relation);
    q->questionSide.push_back(kBlank);
    q->answerSide.push_back(answer);
    return q;
}

// Computes 10^k by repeated multiplication and gives 1 for k <= 0. Callers keep k at most
// kMaxPlaces.
int64_t Power10(int32_t k) {
    int64_t p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

// numerator / denominator rounded half up to `places` places; `exact` says whether nothing was lost.
Decimal RoundedQuotient(int64_t numerator, int64_t denominator, int32_t places, bool& exact) {
    // Scaling happens in 128 bits, so a large numerator times 10^9 cannot overflow before the
    // division. exact holds when the scaled value divides evenly. Adding the denominator to twice
    // the value, then dividing by twice the denominator, rounds half up for positive inputs. For
    // 2/3 at 2 places: scaled is 200, exact is false, and (400 + 3) / 6 = 67, giving 0.67.
    const __int128 scaled = static_cast<__int128>(numerator) * Power10(places);
    exact = scaled % denominator == 0;
    const __int128 rounded = (2 * scaled + denominator) / (2 * denominator);
    return Trimmed(Decimal{static_cast<int64_t>(rounded), places});
}

Decimal TimesHundred(Decimal d) {
    // Moves the point two places right. 0.375 (375, 3 places) becomes 37.5 by dropping two places.
    // 1.5 (15, 1 place) needs one more zero and becomes 150 with no places.
    if (d.places >= 2) return Trimmed(Decimal{d.scaled, d.places - 2});
    return Decimal{d.scaled * Power10(2 - d.places), 0};
}

std::wstring PercentText(Decimal percent) {
    return DecimalText(Trimmed(percent)) + L"%";
}

// Checks for a usable half-open draw range: low is at least `lowest` and below high.
bool RangeFrom(const QuestionTemplate& t, int32_t lowest) {
    return t.integer[0] >= lowest && t.integer[0] < t.integer[1];
}

}  // namespace

std::unique_ptr<Question> GenerateFractionReduction(const QuestionTemplate& t) {
    if (!RangeFrom(t, 1)) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        int64_t e = CSRandom::Next(t.integer[0], t.integer[1]);
        int64_t g = CSRandom::Next(t.integer[0], t.integer[1]);
        if (e == g) continue;
        const int64_t lcm = std::lcm(e, g);
        // ReducedElement takes 32-bit values, so a common multiple beyond int32 is redrawn.
        // Replacing one draw with the LCM makes the other divide it. For e = 4, g = 6, the card is
        // 12/6, answered 2, or 4/12, answered 1/3. The answer is therefore a whole number or a
        // unit fraction.
        if (lcm > std::numeric_limits<int32_t>::max()) continue;
        if (CSRandom::Next(0, 2) == 0) {
            e = lcm;
        } else {
            g = lcm;
        }
        auto q = std::make_unique<Question>();
        Shown(*q, {FractionText(e, g), L"分数"});
        Shown(*q, kEquals);
        q->answerSide.push_back(
            ReducedElement(static_cast<int32_t>(e), static_cast<int32_t>(g), L"数字答案", L"分数答案"));
        return q;
    }
    return nullptr;
}

std::unique_ptr<Question> GenerateCommonDenominator(const QuestionTemplate& t) {
    // n is how many fractions the card shows. Numerators come from [1, d), so every fraction is
    // proper.
    const int32_t n = t.integer[4];
    if (n < 2 || !RangeFrom(t, 2)) return nullptr;
    std::vector<int32_t> numerators;
    std::vector<int32_t> denominators;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts && static_cast<int32_t>(numerators.size()) < n;
         ++attempt) {
        const int32_t d = CSRandom::Next(t.integer[0], t.integer[1]);
        const Fraction f = ReduceFraction(CSRandom::Next(1, d), d);
        if (f.denominator == 1) continue;
        // "1/2 和 1/2" asks nothing: the fractions of a question differ.
        bool drawn = false;
        for (size_t i = 0; i < numerators.size(); ++i)
            drawn = drawn || (numerators[i] == f.numerator && denominators[i] == f.denominator);
        if (drawn) continue;
        // Fractions over one denominator already are their own answer ("1/5 和 4/5").
        if (static_cast<int32_t>(numerators.size()) + 1 == n &&
            std::all_of(denominators.begin(), denominators.end(),
                        [&f](int32_t d) { return d == f.denominator; }))
            continue;
        numerators.push_back(f.numerator);
        denominators.push_back(f.denominator);
    }
    // Redraws can run out before n distinct fractions exist. For example, the denominator range
    // [2, 3) only ever gives 1/2, so n = 2 yields no card.
    if (static_cast<int32_t>(numerators.size()) < n) return nullptr;
    // ToCommonDenominator rewrites copies, so the drawn fractions stay for the question side. A
    // false return yields no card.
    std::vector<int32_t> commonNumerators = numerators;
    std::vector<int32_t> commonDenominators = denominators;
    if (!ToCommonDenominator(commonDenominators, commonNumerators)) return nullptr;
    auto q = std::make_unique<Question>();
    for (size_t i = 0; i < numerators.size(); ++i) {
        // The "和" separators go to both sides so each answer fraction sits where its question
        // fraction was.
        if (i > 0) Shown(*q, {L"和", L"汉字"});
        q->questionSide.push_back({FractionText(numerators[i], denominators[i]), L"分数"});
        q->answerSide.push_back({FractionText(commonNumerators[i], commonDenominators[i]), L"分数答案"});
    }
    return q;
}

std::unique_ptr<Question> GenerateReciprocal(const QuestionTemplate& t) {
    if (!RangeFrom(t, 1)) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t a = CSRandom::Next(t.integer[0], t.integer[1]);
        const int32_t b = CSRandom::Next(t.integer[0], t.integer[1]);
        if (a == b) continue;
        // The question shows the reduced value and the answer shows the same pair swapped. 6/4
        // shows 3,2 and answers 2,3. 6/3 shows the whole number 2 and answers 1,2. Since a and b
        // are at least 1, no zero appears.
        const Fraction f = ReduceFraction(a, b);
        auto q = std::make_unique<Question>();
        q->questionSide.push_back(ReducedElement(f.numerator, f.denominator, L"数字", L"分数"));
        q->answerSide.push_back(ReducedElement(f.denominator, f.numerator, L"数字", L"分数"));
        return q;
    }
    return nullptr;
}

std::unique_ptr<Question> GenerateMixedImproper(const QuestionTemplate& t) {
    const bool toImproper = t.text[18] == L"带分数化假分数";
    if (!toImproper && t.text[18] != L"假分数化带分数") return nullptr;
    if (!RangeFrom(t, 2)) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t d = CSRandom::Next(t.integer[0], t.integer[1]);
        // The numerator comes from [d + 1, high), so the fraction exceeds 1. A d with no room
        // below high is redrawn.
        if (d + 1 >= t.integer[1]) continue;
        const Fraction f = ReduceFraction(CSRandom::Next(d + 1, t.integer[1]), d);
        // A fraction that reduces to a whole number has no mixed form.
        if (f.denominator == 1) continue;
        const MixedNumber m = ToMixedNumber(f.numerator, f.denominator);
        const DisplayElement improper{FractionText(f.numerator, f.denominator), L"分数"};
        // The mixed form is written "whole,remainder,denominator", the three-part text that
        // ReadFractionText reads.
        const DisplayElement mixed{std::to_wstring(m.whole) + L"," + FractionText(m.remainder, m.denominator),
                                   L"分数"};
        auto q = std::make_unique<Question>();
        Shown(*q, toImproper ? mixed : improper);
        Shown(*q, kEquals);
        q->answerSide.push_back(toImproper ? improper : mixed);
        return q;
    }
    return nullptr;
}

std::unique_ptr<Question> GenerateDecimalFraction(const QuestionTemplate& t) {
    const bool toDecimal = t.text[23] == L"分数化小数";
    std::wstring fraction;
    Decimal x;
    bool exact = true;
    // Elementary mode draws a proper decimal of 1 to 3 places, so exact stays true.
    if (t.text[26] == L"初级") {
        const int32_t k = CSRandom::Next(1, 4);
        const int32_t d = static_cast<int32_t>(Power10(k));
        const int32_t numerator = CSRandom::Next(1, d);
        x = Trimmed(Decimal{numerator, k});
        // A decimal becomes a fraction over its own places (0.5 = 5/10, not 50/100); a fraction to
        // turn into a decimal may show more.
        fraction = toDecimal ? FractionText(numerator, d) : FractionText(x.scaled, Power10(x.places));
    } else if (toDecimal) {
        // The numerator may exceed d, which gives a value above 1.
        if (!RangeFrom(t, 1) || t.integer[14] < 0 || t.integer[14] > kMaxPlaces) return nullptr;
        const int32_t d = CSRandom::Next(t.integer[0], t.integer[1]);
        const int32_t numerator = CSRandom::Next(1, t.integer[1]);
        fraction = FractionText(numerator, d);
        // For 1/3 at 2 places the result is 0.33 with exact false, so the card shows "约等号" and the
        // places note.
        x = RoundedQuotient(numerator, d, t.integer[14], exact);
    } else {
        // Decimal to fraction: draws a whole part w of at least 0, then a fractional part from the
        // raw draw.
        if (t.integer[0] < 0 || t.integer[0] >= t.integer[1]) return nullptr;
        const int32_t w = CSRandom::Next(t.integer[0], t.integer[1]);
        int64_t h = 0;
        int32_t k = 0;
        int32_t attempt = 0;
        for (; attempt < kMaxRedrawAttempts; ++attempt) {
            const int32_t raw = CSRandom::NextRaw();
            k = CSRandom::Next(1, 4);
            // The draw in k places, halves up, as a count of 10^-k.
            h = (static_cast<int64_t>(raw) * Power10(k) * 2 + 32768) / 65536;
            // Algebraically, h is raw x 10^k / 32768 rounded half up. For raw 16384 and k = 1:
            // (327680 + 32768) / 65536 = 5, so the fraction is 0.5. A zero fraction, or one that
            // rounds up to a whole 1, is redrawn.
            if (h != 0 && h != Power10(k)) break;
        }
        if (attempt == kMaxRedrawAttempts) return nullptr;
        const Decimal f{h, k};
        // The fraction is reduced and prefixed by w when w is nonzero. For w = 2, h = 25, k = 2:
        // 25/100 = 1/4 is shown as "2,1,4" for the decimal 2.25.
        const Fraction p = ReduceFraction(static_cast<int32_t>(h), static_cast<int32_t>(Power10(k)));
        fraction = w != 0 ? std::to_wstring(w) + L"," + FractionText(p.numerator, p.denominator)
                          : FractionText(p.numerator, p.denominator);
        x = Trimmed(Add(DecimalFromInt(w), f));
    }
    // Only the rounded fraction-to-decimal branch can clear exact; every other branch uses "等号".
    const DisplayElement relation = exact ? kEquals : kApprox;
    if (toDecimal) {
        auto q = Conversion(kToDecimal, {fraction, L"分数"}, relation, {DecimalText(x), L"数字答案"});
        // After the answer, both sides get a note built from integer 14.
        if (!exact) Shown(*q, {DecimalPlacesNote(t.integer[14], false), L"汉字"});
        return q;
    }
    return Conversion(kToFraction, {DecimalText(x), L"数字"}, relation, {fraction, L"分数答案"});
}

std::unique_ptr<Question> GenerateDecimalPercent(const QuestionTemplate& t) {
    if (t.integer[0] < 0 || t.integer[0] >= t.integer[1]) return nullptr;
    // The whole part is drawn once, outside the redraw loop. Only w = 0 can fall below 0.5 and be
    // redrawn; any larger w passes on the first try.
    const int32_t w = CSRandom::Next(t.integer[0], t.integer[1]);
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t raw = CSRandom::NextRaw();
        const int32_t k = CSRandom::Next(1, 4);
        const Decimal x = Trimmed(DrawnDecimal(w, raw, k));
        // Below a half the value rounds to no whole number: drawn again.
        if (Compare(x, Decimal{5, 1}) < 0) continue;
        // 1.25 becomes 125%, and 0.5 becomes 50%.
        const DisplayElement percent{PercentText(TimesHundred(x)), L"数字"};
        const DisplayElement decimal{DecimalText(x), L"数字"};
        // Text 23 picks the direction; any other value asks for the percentage.
        if (t.text[23] == L"百分数化小数")
            return Conversion(kToDecimal, percent, kEquals, {decimal.text, L"数字答案"});
        return Conversion(kToPercent, decimal, kEquals, {percent.text, L"数字答案"});
    }
    return nullptr;
}

std::unique_ptr<Question> GenerateFractionPercent(const QuestionTemplate& t) {
    if (t.text[23] == L"分数化百分数") {
        if (!RangeFrom(t, 2) || t.integer[14] < 0 || t.integer[14] > kMaxPlaces) return nullptr;
        for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
            const int32_t o = CSRandom::Next(t.integer[0], t.integer[1]);
            const int32_t numerator = CSRandom::Next(1, t.integer[1]);
            // A numerator divisible by o would give a whole number, so it is redrawn.
            if (numerator % o == 0) continue;
            const Fraction f = ReduceFraction(numerator, o);
            bool exact = true;
            // The decimal value is rounded to integer 14 places before scaling, so the percentage
            // keeps two fewer. For 1/3 with 4 places: 0.3333 is shown as ≈ 33.33%, and the note
            // gets 4 - 2 places.
            const Decimal value = RoundedQuotient(f.numerator, f.denominator, t.integer[14], exact);
            auto q = Conversion(kToPercent, {FractionText(f.numerator, f.denominator), L"分数"},
                                exact ? kEquals : kApprox, {PercentText(TimesHundred(value)), L"数字答案"});
            if (!exact) Shown(*q, {DecimalPlacesNote(t.integer[14] - 2, true), L"汉字"});
            return q;
        }
        return nullptr;
    }
    // Percentage to fraction: w is the whole percentage and s, 0 or 1, its places.
    if (t.integer[0] < 0 || t.integer[0] >= t.integer[1]) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t w = CSRandom::Next(t.integer[0], t.integer[1]);
        const int32_t s = CSRandom::Next(0, 2);
        const Decimal x = Trimmed(DrawnDecimal(w, CSRandom::NextRaw(), s));
        // A percentage of 0 has no fraction a child would write.
        if (x.scaled == 0) continue;
        // Counts the percentage in tenths, then divides by 1000 since x% = x/100. 12.5% gives
        // 125/1000, answered 1/8; 40% gives 400/1000, answered 2/5. A count beyond int32 ends with
        // no card rather than a redraw.
        const Decimal tenths = RoundHalfUp(x, 1);
        const int64_t scaledTenths = tenths.places == 0 ? tenths.scaled * 10 : tenths.scaled;
        if (scaledTenths > std::numeric_limits<int32_t>::max()) return nullptr;
        const DisplayElement percent{PercentText(x), L"数字"};
        return Conversion(kToFraction, percent, kEquals,
                          ReducedElement(static_cast<int32_t>(scaledTenths), 1000, L"分数答案", L"分数答案"));
    }
    return nullptr;
}

std::unique_ptr<Question> GenerateFractionTopic(const QuestionTemplate& t) {
    // Text 17 names the topic; each generator then reads its own mode texts (18, 23 or 26).
    const std::wstring& topic = t.text[17];
    if (topic == L"约分") return GenerateFractionReduction(t);
    if (topic == L"通分") return GenerateCommonDenominator(t);
    if (topic == L"求倒数") return GenerateReciprocal(t);
    if (topic == L"分数互化") return GenerateMixedImproper(t);
    if (topic == L"小数和分数的互化") return GenerateDecimalFraction(t);
    if (topic == L"小数和百分数的互化") return GenerateDecimalPercent(t);
    if (topic == L"分数和百分数的互化") return GenerateFractionPercent(t);
    return nullptr;
}

}  // namespace pelgrum
