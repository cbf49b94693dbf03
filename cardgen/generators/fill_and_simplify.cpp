#include "cardgen/generators/fill_and_simplify.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "cardgen/generators/exact_decimal.h"
#include "cardgen/generators/multiplication_generators.h"
#include "cardgen/generators/number_draws.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/library/question_conversions.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

const wchar_t* const kOperators[4] = {L"加号", L"减号", L"乘号", L"除号"};

bool IsOperator(const std::wstring& text) {
    for (const wchar_t* op : kOperators)
        if (text == op) return true;
    return false;
}

// An exact rational; the values of a card's expression stay far inside 128 bits.
struct Rational {
    __int128 num = 0;
    __int128 den = 1;
};

Rational Make(__int128 num, __int128 den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 a = num < 0 ? -num : num;
    __int128 b = den;
    while (b != 0) {
        const __int128 r = a % b;
        a = b;
        b = r;
    }
    if (a == 0) a = 1;
    return {num / a, den / a};
}

std::optional<Rational> DecimalValue(std::optional<Decimal> d) {
    if (!d) return std::nullopt;
    __int128 den = 1;
    for (int32_t i = 0; i < d->places; ++i) den *= 10;
    return Make(d->scaled, den);
}

std::optional<Rational> ItemValue(const object& item) {
    if (item.Type() != object::kString) return DecimalValue(ReadDecimal(item));
    // "a,b" or "w,a,b"
    std::vector<int64_t> parts;
    const std::wstring text = item.ToString();
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(L',', start);
        const std::wstring part = text.substr(start, comma == std::wstring::npos ? comma : comma - start);
        std::optional<Decimal> d = ParseDecimal(part);
        if (!d || d->places != 0) return std::nullopt;
        parts.push_back(d->scaled);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    if (parts.size() == 1) return Make(parts[0], 1);
    if (parts.size() == 2 && parts[1] != 0) return Make(parts[0], parts[1]);
    if (parts.size() == 3 && parts[2] > 0)
        return Make(static_cast<__int128>(parts[0]) * parts[2] + parts[1], parts[2]);
    return std::nullopt;
}

// Operator precedence over tokens: numbers, operator names and "(" ")".
class Evaluator {
  public:
    Evaluator(const std::vector<std::optional<Rational>>& values, const std::vector<std::wstring>& texts)
        : values_(values), texts_(texts) {}

    std::optional<Rational> Run() {
        pos_ = 0;
        std::optional<Rational> v = Sum();
        if (pos_ != texts_.size()) return std::nullopt;
        return v;
    }

  private:
    bool At(const wchar_t* token) const { return pos_ < texts_.size() && texts_[pos_] == token; }
    std::optional<Rational> Sum() {
        std::optional<Rational> v = Product();
        while (v && (At(L"加号") || At(L"减号"))) {
            const bool plus = At(L"加号");
            ++pos_;
            std::optional<Rational> w = Product();
            if (!w) return std::nullopt;
            v = Make(v->num * w->den + (plus ? 1 : -1) * w->num * v->den, v->den * w->den);
        }
        return v;
    }
    std::optional<Rational> Product() {
        std::optional<Rational> v = Primary();
        while (v && (At(L"乘号") || At(L"除号"))) {
            const bool times = At(L"乘号");
            ++pos_;
            std::optional<Rational> w = Primary();
            if (!w || (!times && w->num == 0)) return std::nullopt;
            v = times ? Make(v->num * w->num, v->den * w->den) : Make(v->num * w->den, v->den * w->num);
        }
        return v;
    }
    std::optional<Rational> Primary() {
        if (At(L"(")) {
            ++pos_;
            std::optional<Rational> v = Sum();
            if (!v || !At(L")")) return std::nullopt;
            ++pos_;
            return v;
        }
        if (pos_ >= texts_.size() || !values_[pos_]) return std::nullopt;
        return values_[pos_++];
    }

    const std::vector<std::optional<Rational>>& values_;
    const std::vector<std::wstring>& texts_;
    size_t pos_ = 0;
};

// A number item as a card prints it: a number, a decimal text ("47.0") or a fraction text.
std::optional<Rational> PrintedValue(const object& item) {
    if (item.Type() == object::kString && item.ToString().find(L',') == std::wstring::npos)
        return DecimalValue(ParseDecimal(item.ToString()));
    return ItemValue(item);
}

bool IsToken(const std::wstring& text) {
    return IsOperator(text) || text == L"(" || text == L")";
}

// The texts and values of the items before an expression's result, each number read by `value`;
// false when one cannot be read.
template <typename ReadValue>
bool ReadTerms(const ArrayList& expression, ReadValue value, std::vector<std::wstring>& texts,
               std::vector<std::optional<Rational>>& values) {
    for (int32_t i = 0; i + 1 < expression.Count(); ++i) {
        const object& item = expression[i];
        texts.push_back(item.Type() == object::kString ? item.ToString() : L"");
        const bool token = IsToken(texts.back());
        values.push_back(token ? std::nullopt : value(item));
        if (!token && !values.back()) return false;
    }
    return true;
}

// Whether the expression's last item is its exact value; false when an item cannot be read.
bool ResultIsExact(const ArrayList& expression) {
    const int32_t n = expression.Count();
    if (n < 2) return false;
    std::vector<std::wstring> texts;
    std::vector<std::optional<Rational>> values;
    if (!ReadTerms(expression, PrintedValue, texts, values)) return false;
    const std::optional<Rational> value = Evaluator(values, texts).Run();
    const std::optional<Rational> result = PrintedValue(expression[n - 1]);
    return value && result && value->num == result->num && value->den == result->den;
}

int64_t Power10(int32_t k) {
    int64_t p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

// A decimal fraction strictly between 0 and 1 with 1 to 3 places (or `places` when given): two
// generator values, the first the fraction, the second the places.
std::optional<Decimal> FractionDraw(std::optional<int32_t> places) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t r1 = CSRandom::NextRaw();
        const int32_t k = places ? *places : CSRandom::NextRaw() * 3 / 32768 + 1;
        const Decimal f = DrawnDecimal(0, r1, k);
        if (f.scaled != 0 && Compare(f, DecimalFromInt(1)) != 0) return f;
    }
    return std::nullopt;
}

// The text of n followed by the places of f, at least `places` of them.
std::wstring JoinedText(int32_t n, Decimal f, int32_t places) {
    std::wstring fraction = std::to_wstring(f.scaled);
    fraction.insert(0, static_cast<size_t>(f.places) - fraction.size(), L'0');
    if (static_cast<int32_t>(fraction.size()) < places) fraction.append(places - fraction.size(), L'0');
    return std::to_wstring(n) + L"." + fraction;
}

std::unique_ptr<ArrayList> Pair(const ArrayList& question, const ArrayList& answer) {
    auto pair = std::make_unique<ArrayList>();
    pair->Add(object::FromList(question));
    pair->Add(object::FromList(answer));
    return pair;
}

std::unique_ptr<ArrayList> Blanked(const object& operand, const object& result, const QuestionTemplate& t,
                                   const std::wstring& marker) {
    ArrayList expression;
    expression.Add(operand);
    expression.Add(result);
    return PlaceBlank(&expression, t.text[4], marker);
}

// A rounding that lost something is only about equal, and one that lost nothing is equal, whatever
// the template says.
std::wstring RoundingMarker(bool rounded) {
    return rounded ? L"近似值" : L"";
}

bool DrawRange(const QuestionTemplate& t) {
    return t.integer[0] >= 0 && t.integer[0] < t.integer[1];
}

// Both sides of a blank pair say what the question asks for: after it (what a rounding keeps), or
// ahead of it (the form wanted).
std::unique_ptr<ArrayList> WithNote(std::unique_ptr<ArrayList> pair, const std::wstring& note,
                                    bool ahead = false) {
    if (!pair || pair->Count() != 2 || !(*pair)[0].List() || !(*pair)[1].List()) return pair;
    for (int32_t side = 0; side < 2; ++side) {
        if (ahead)
            (*pair)[side].List()->InsertString(0, note);
        else
            (*pair)[side].List()->AddString(note);
    }
    return pair;
}

std::unique_ptr<ArrayList> RoundedInteger(const QuestionTemplate& t) {
    if (!DrawRange(t) || t.integer[14] < 1) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t d = CSRandom::Next(t.integer[0], t.integer[1]);
        const int32_t length = static_cast<int32_t>(std::to_wstring(d).size());
        // The place kept depends on the number's length, so the question names it.
        const int32_t zeros = std::max(length - t.integer[14], 0);
        const int64_t unit = Power10(zeros);
        // Halves up; a carry into a new leading digit keeps every zero (9950 -> 10000).
        const int64_t rounded = (d + unit / 2) / unit * unit;
        // A number the rounding leaves as it is would be its own answer.
        if (rounded == d) continue;
        return WithNote(Blanked(object::FromInt(d), object::FromString(std::to_wstring(rounded)), t,
                                RoundingMarker(true)),
                        RoundingPlaceNote(zeros));
    }
    return nullptr;
}

std::unique_ptr<ArrayList> RoundedDecimal(const QuestionTemplate& t) {
    const int32_t keep = t.integer[14];
    if (!DrawRange(t) || keep < 0) return nullptr;
    for (int32_t draw = 0; draw < kMaxRedrawAttempts; ++draw) {
        const int32_t n = CSRandom::Next(t.integer[0], t.integer[1]);
        // The number has more places than the rounding keeps, else it would be its own answer (41.2
        // for one place); past three kept places the fraction gets one place more than kept.
        std::optional<Decimal> f;
        for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
            f = FractionDraw(keep < 3 ? std::nullopt : std::optional<int32_t>(keep + 1));
            if (!f || f->places > keep) break;
        }
        if (!f || f->places <= keep) return nullptr;
        const Decimal v = Add(DecimalFromInt(n), *f);
        const Decimal rounded = RoundHalfUp(v, keep);
        // "0.02 ≈ 0.0" keeps nothing of the number.
        if (rounded.scaled == 0) continue;
        // The answer keeps every place asked for: 99.03 is about 99.0, not 99.
        return WithNote(
            Blanked(DecimalObject(v), object::FromString(PlacesText(rounded)), t, RoundingMarker(true)),
            DecimalPlacesNote(keep, false));
    }
    return nullptr;
}

std::unique_ptr<ArrayList> MorePlaces(const QuestionTemplate& t) {
    const int32_t places = t.integer[14];
    if (!DrawRange(t) || places < 1 || places > 6) return nullptr;
    const int32_t n = CSRandom::Next(t.integer[0], t.integer[1]);
    const int32_t drawn = places == 1 ? 1 : CSRandom::Next(1, places);
    std::optional<Decimal> f = FractionDraw(drawn);
    if (!f) return nullptr;
    const Decimal v = Add(DecimalFromInt(n), *f);
    // "71.4 = (  )" alone does not say how many places 71.400 should have.
    return WithNote(Blanked(DecimalObject(v), object::FromString(JoinedText(n, *f, places)), t, t.text[13]),
                    RewrittenPlacesNote(places), true);
}

std::unique_ptr<ArrayList> FewerPlaces(const QuestionTemplate& t) {
    if (!DrawRange(t)) return nullptr;
    const int32_t n = CSRandom::Next(t.integer[0], t.integer[1]);
    std::optional<Decimal> f = FractionDraw(std::nullopt);
    if (!f) return nullptr;
    const int32_t zeros = CSRandom::Next(0, 3) + 1;
    const Decimal v = Add(DecimalFromInt(n), *f);
    return Blanked(object::FromString(JoinedText(n, *f, f->places + zeros)), DecimalObject(v), t, t.text[13]);
}

std::unique_ptr<ArrayList> InUnits(const QuestionTemplate& t) {
    if (!DrawRange(t)) return nullptr;
    const bool wan = t.text[26] == L"初级";
    const bool approximate = t.text[13] == L"近似值";
    // "30000000 ≈ 0 亿" keeps nothing of the number: a count that rounds to no 亿 is drawn again.
    int32_t n = 0;
    for (int32_t attempt = 0;; ++attempt) {
        if (attempt == kMaxRedrawAttempts) return nullptr;
        n = CSRandom::Next(t.integer[0], t.integer[1]);
        if (wan || !approximate || RoundHalfUp(Decimal{n, 1}, 0).scaled != 0) break;
    }
    const int64_t big = static_cast<int64_t>(n) * (wan ? 10000 : 10000000);
    object answer = object::FromInt(n);
    bool rounded = false;
    if (!wan) {
        const Decimal exact = Trimmed(Decimal{n, 1});
        if (approximate) {
            const Decimal whole = RoundHalfUp(exact, 0);
            rounded = Compare(whole, exact) != 0;
            answer = object::FromInt(static_cast<int32_t>(whole.scaled));
        } else {
            // Without "≈" the answer has to be the exact number of 亿 (3.5, not 4).
            answer = DecimalObject(exact);
        }
    }
    const std::wstring relation = rounded ? L"约等号" : L"等号";
    const wchar_t* unit = wan ? L"万" : L"亿";
    ArrayList question;
    ArrayList shownAnswer;
    for (ArrayList* side : {&question, &shownAnswer}) {
        side->Add(object::FromInt64(big));
        side->AddString(relation);
    }
    question.AddString(L"填空");
    shownAnswer.Add(answer);
    question.AddString(unit);
    shownAnswer.AddString(unit);
    // "≈" says what it keeps: a whole number of 亿.
    if (rounded) return WithNote(Pair(question, shownAnswer), DecimalPlacesNote(0, false));
    return Pair(question, shownAnswer);
}

}  // namespace

std::optional<int32_t> TrueOperatorChoices(const ArrayList& expression) {
    const int32_t n = expression.Count();
    if (n < 2) return std::nullopt;
    std::vector<std::wstring> texts;
    std::vector<std::optional<Rational>> values;
    if (!ReadTerms(expression, ItemValue, texts, values)) return std::nullopt;
    std::vector<size_t> places;
    for (size_t i = 0; i < texts.size(); ++i)
        if (IsOperator(texts[i])) places.push_back(i);
    std::optional<Rational> result = ItemValue(expression[n - 1]);
    if (!result || places.size() > 6) return std::nullopt;
    int32_t choices = 0;
    size_t combinations = 1;
    for (size_t i = 0; i < places.size(); ++i) combinations *= 4;
    for (size_t c = 0; c < combinations; ++c) {
        size_t code = c;
        for (size_t place : places) {
            texts[place] = kOperators[code % 4];
            code /= 4;
        }
        std::optional<Rational> v = Evaluator(values, texts).Run();
        if (v && v->num == result->num && v->den == result->den) ++choices;
    }
    return choices;
}

std::unique_ptr<ArrayList> BlankOperators(const ArrayList& expression) {
    const int32_t n = expression.Count();
    if (n == 0) return nullptr;
    // Only one choice of operators may make the equation true, else the answer page would be wrong.
    std::optional<int32_t> choices = TrueOperatorChoices(expression);
    if (!choices || *choices != 1) return nullptr;
    ArrayList question;
    ArrayList answer;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const object& item = expression[i];
        // Operands, fractions among them, and brackets stay shown: only the operators are asked.
        if (item.Type() == object::kString && IsOperator(item.ToString())) {
            question.AddString(L"填空");
        } else {
            question.Add(item);
        }
        answer.Add(item);
    }
    for (ArrayList* side : {&question, &answer}) {
        side->AddString(L"等号");
        side->Add(expression[n - 1]);
    }
    return Pair(question, answer);
}

std::unique_ptr<ArrayList> GenerateLargestFill(const QuestionTemplate& t) {
    if (t.integer[4] != 2) return nullptr;
    if (t.text[6] != L"多位数乘法" && t.text[6] != L"带0多位数乘法") return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        std::unique_ptr<ArrayList> list =
            t.text[6] == L"多位数乘法" ? ProductByDigitCounts(t) : GenerateTrailingZeroMultiplication(t);
        if (!list) return nullptr;
        if (list->Count() != 4) return nullptr;
        // Read back as 32-bit values: products past 32767 stay right.
        const std::optional<Decimal> a = ReadDecimal((*list)[0]);
        const std::optional<Decimal> b = ReadDecimal((*list)[2]);
        const std::optional<Decimal> p = ReadDecimal((*list)[3]);
        if (!a || !b || !p || a->places != 0 || b->places != 0 || p->places != 0) return nullptr;
        if (a->scaled <= 1 || b->scaled <= 1) continue;
        if (p->scaled != a->scaled * b->scaled) return nullptr;
        const int64_t m = std::min(a->scaled, b->scaled);
        const int64_t k = static_cast<int64_t>(CSRandom::NextRaw()) * (m - 1) / 32768 + 1;
        const int64_t w = p->scaled + k;
        if (w > std::numeric_limits<int32_t>::max()) continue;
        (*list)[3] = object::FromInt(static_cast<int32_t>(w));
        return list;
    }
    return nullptr;
}

std::unique_ptr<ArrayList> LargestFillToQuestion(const ArrayList& fill) {
    if (fill.Count() != 4) return nullptr;
    ArrayList items = fill;
    items.InsertString(3, L"小于号");
    ArrayList question = items;
    const int32_t blank = CSRandom::Next(0, 2) == 1 ? 2 : 0;
    question[blank] = object::FromString(L"填空");
    return Pair(question, items);
}

std::unique_ptr<ArrayList> BlankExpression(const ArrayList& expression, const QuestionTemplate& t) {
    if (t.text[13] != L"近似值") return PlaceBlank(&expression, t.text[4], t.text[13]);
    // "≈" only stands where the rounding changed the result, and then says what it keeps; an exact
    // result (10 x 0.8 = 8) gets "=".
    const bool rounded = !ResultIsExact(expression);
    std::unique_ptr<ArrayList> pair = PlaceBlank(&expression, t.text[4], RoundingMarker(rounded));
    return rounded ? WithNote(std::move(pair), DecimalPlacesNote(t.integer[14], false)) : std::move(pair);
}

std::unique_ptr<ArrayList> GenerateSimplifiedNumber(const QuestionTemplate& t) {
    const std::wstring& kind = t.text[27];
    if (kind == L"整数四舍五入") return RoundedInteger(t);
    if (kind == L"小数四舍五入") return RoundedDecimal(t);
    if (kind == L"增加小数位") return MorePlaces(t);
    if (kind == L"化简小数位") return FewerPlaces(t);
    if (kind == L"改写单位") return InUnits(t);
    return nullptr;
}

}  // namespace pelgrum
