#include "cardgen/generators/number_sort.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cardgen/generators/comparison_questions.h"
#include "cardgen/generators/exact_decimal.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

struct Drawn {
    Decimal value;
    std::wstring text;
};

bool AlreadyDrawn(const std::vector<Drawn>& numbers, const Decimal& value) {
    return std::any_of(numbers.begin(), numbers.end(),
                       [&](const Drawn& d) { return Compare(d.value, value) == 0; });
}

// Equal numbers cannot be joined by a strict sign, so every number of a row differs.
std::optional<std::vector<Drawn>> DrawIntegers(const QuestionTemplate& t) {
    std::vector<Drawn> numbers;
    int32_t draws = 0;
    while (static_cast<int32_t>(numbers.size()) < t.integer[4]) {
        if (++draws > kMaxRedrawAttempts) return std::nullopt;
        const int32_t v = CSRandom::Next(t.integer[0], t.integer[1]);
        if (AlreadyDrawn(numbers, DecimalFromInt(v))) continue;
        numbers.push_back({DecimalFromInt(v), std::to_wstring(v)});
    }
    return numbers;
}

std::optional<std::vector<Drawn>> DrawDecimals(const QuestionTemplate& t) {
    const int32_t whole = static_cast<int16_t>(CSRandom::Next(t.integer[0], t.integer[1]));
    const std::wstring wholeText = std::to_wstring(whole);
    std::wstring fraction;
    double f = 0.0;
    for (int32_t attempt = 0; fraction.empty(); ++attempt) {
        if (attempt == kMaxRedrawAttempts) return std::nullopt;
        const int32_t r1 = CSRandom::NextRaw();
        const int32_t r2 = CSRandom::NextRaw();
        const int32_t places = static_cast<int32_t>(r2 / 32768.0 * 3 + 1);
        f = CSMath::Round(r1 / 32768.0, places);
        // A fraction that rounds to 0 or 1 has no decimal digits to play with.
        const std::wstring text = object::FromDouble(f).ToString();
        if (text.size() >= 3) fraction = text.substr(2);
    }
    const double first = whole + f;
    std::vector<Drawn> numbers;
    const std::wstring firstText = object::FromDouble(first).ToString();
    const std::optional<Decimal> firstValue = ParseDecimal(firstText);
    if (!firstValue) return std::nullopt;
    numbers.push_back({*firstValue, firstText});
    int32_t draws = 0;
    while (static_cast<int32_t>(numbers.size()) < t.integer[4]) {
        if (++draws > kMaxRedrawAttempts) return std::nullopt;
        const std::wstring near = MakeNearDecimalText(wholeText, fraction, first);
        const std::wstring shown = object::FromDouble(ParseLeadingDouble(near)).ToString();
        const std::optional<Decimal> value = ParseDecimal(shown);
        if (!value || AlreadyDrawn(numbers, *value)) continue;
        numbers.push_back({*value, shown});
    }
    return numbers;
}

}  // namespace

std::unique_ptr<Question> GenerateNumberSort(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    const bool decimals = t.text[1] == L"小数";
    if (!decimals && t.text[1] != L"整数") return nullptr;
    const std::optional<std::vector<Drawn>> numbers = decimals ? DrawDecimals(t) : DrawIntegers(t);
    if (!numbers) return nullptr;
    const bool largestFirst = t.text[19] == L"从大到小";
    if (!largestFirst && t.text[19] != L"从小到大") return nullptr;

    std::vector<Drawn> sorted = *numbers;
    std::stable_sort(sorted.begin(), sorted.end(), [largestFirst](const Drawn& a, const Drawn& b) {
        return largestFirst ? Compare(a.value, b.value) > 0 : Compare(a.value, b.value) < 0;
    });
    auto question = std::make_unique<Question>();
    // The cards mix both orders, so each question says which one it asks for.
    const DisplayElement order{largestFirst ? L"从大到小：" : L"从小到大：", L"汉字"};
    question->questionSide.push_back(order);
    question->answerSide.push_back(order);
    for (const Drawn& d : *numbers) {
        question->questionSide.push_back({d.text, L"数字"});
        if (decimals) question->questionSide.push_back({L" ", L"汉字"});
    }
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) question->answerSide.push_back({largestFirst ? L"大于号" : L"小于号", L"符号"});
        question->answerSide.push_back({sorted[i].text, L"数字答案"});
    }
    return question;
}

}  // namespace pelgrum
