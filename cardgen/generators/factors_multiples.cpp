#include "cardgen/generators/factors_multiples.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "cardgen/generators/number_draws.h"
#include "cardgen/generators/number_helpers.h"
#include "cardgen/library/library_limits.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

// The bracket of a list leaves at least this many blanks, and two for each character of the list
// (a blank is narrower than a digit, and handwriting wider than print).
constexpr size_t kListBracketBlanks = 22;
constexpr wchar_t kValueBracket[] = L"(     )";

std::unique_ptr<ArrayList> TextPair(std::wstring question, std::wstring answer) {
    auto pair = std::make_unique<ArrayList>();
    pair->AddString(std::move(question));
    pair->AddString(std::move(answer));
    return pair;
}

std::wstring Joined(const std::vector<int64_t>& values, const wchar_t* separator) {
    std::wstring text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += separator;
        text += std::to_wstring(values[i]);
    }
    return text;
}

// "12和18" or "12、18和30".
std::wstring NumbersText(const std::vector<int32_t>& numbers) {
    std::wstring text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += i + 1 == numbers.size() ? L"和" : L"、";
        text += std::to_wstring(numbers[i]);
    }
    return text;
}

// The numbers of the two common-divisor kinds; nothing when no set could be drawn.
std::vector<int32_t> CommonDivisorNumbers(const QuestionTemplate& t) {
    const int32_t count = t.integer[4];
    if (count != 2 && count != 3) return {};
    std::vector<int32_t> drawn = NumbersWithCommonDivisor(t);
    if (drawn.size() != static_cast<size_t>(count) + 1) return {};
    drawn.pop_back();
    for (int32_t v : drawn)
        if (v < 1) return {};
    return drawn;
}

// The question leaves room for the whole list: the child writes it into the bracket.
std::unique_ptr<ArrayList> ListPair(const std::wstring& head, const std::wstring& list) {
    const std::wstring blanks(std::max(2 * list.size(), kListBracketBlanks), L' ');
    return TextPair(head + L"(" + blanks + L")。", head + L"(" + list + L")。");
}

std::unique_ptr<ArrayList> ValueQuestion(const std::vector<int32_t>& numbers, int64_t value) {
    const std::wstring head = NumbersText(numbers);
    return TextPair(head + kValueBracket, head + L"(" + std::to_wstring(value) + L")");
}

}  // namespace

std::unique_ptr<Question> TextPairToQuestion(const ArrayList* pair) {
    if (!pair || pair->Count() != 2) return nullptr;
    auto question = std::make_unique<Question>();
    question->questionSide = {{(*pair)[0].ToString(), L"汉字"}};
    question->answerSide = {{(*pair)[1].ToString(), L"汉字答案"}};
    return question;
}

std::unique_ptr<ArrayList> GenerateFactorList(const QuestionTemplate& t) {
    const int32_t n = CSRandom::Next(t.integer[0], t.integer[1]);
    if (n < 1 || n > kMaxFactoredNumber) return nullptr;
    std::vector<int64_t> factors;
    for (int32_t i = 1; i <= n; ++i)
        if (n % i == 0) factors.push_back(i);
    if (static_cast<int64_t>(factors.size()) > kMaxListedNumbers) return nullptr;
    return ListPair(std::to_wstring(n) + L"的因数有", Joined(factors, L","));
}

std::unique_ptr<ArrayList> GenerateMultipleList(const QuestionTemplate& t) {
    const int32_t m = CSRandom::Next(t.integer[0], t.integer[1]);
    // A multiple of 0 or of a negative number never reaches the bound.
    if (m < 1 || t.integer[5] / m > kMaxListedNumbers) return nullptr;
    std::vector<int64_t> multiples;
    for (int64_t v = m; v <= t.integer[5]; v += m) multiples.push_back(v);
    return ListPair(std::to_wstring(m) + L"的倍数有", Joined(multiples, L","));
}

std::unique_ptr<ArrayList> GenerateGreatestCommonDivisor(const QuestionTemplate& t) {
    const std::vector<int32_t> numbers = CommonDivisorNumbers(t);
    if (numbers.empty()) return nullptr;
    int64_t g = 0;
    for (int32_t v : numbers) g = std::gcd(g, static_cast<int64_t>(v));
    return ValueQuestion(numbers, g);
}

std::unique_ptr<ArrayList> GenerateLeastCommonMultiple(const QuestionTemplate& t) {
    const std::vector<int32_t> numbers = CommonDivisorNumbers(t);
    if (numbers.empty()) return nullptr;
    // The least one, also when two of three numbers share a further factor.
    int64_t l = 1;
    for (int32_t v : numbers) l = std::lcm(l, static_cast<int64_t>(v));
    return ValueQuestion(numbers, l);
}

std::unique_ptr<ArrayList> GeneratePrimeFactorization(const QuestionTemplate& t) {
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t n = CSRandom::Next(t.integer[0], t.integer[1]);
        const std::vector<int32_t> factors = PrimeFactors(n);
        if (factors.size() < 2) continue;
        const std::wstring head = std::to_wstring(n) + L"=(";
        std::wstring product;
        for (size_t i = 0; i < factors.size(); ++i) {
            if (i > 0) product += L"×";
            product += std::to_wstring(factors[i]);
        }
        return TextPair(head + std::wstring(15, L' ') + L")", head + product + L")");
    }
    return nullptr;
}

bool HasUnorderedNumbers(const QuestionTemplate& t) {
    return t.text[0] == L"因数和倍数" && (t.text[28] == L"最大公约数" || t.text[28] == L"最小公倍数");
}

std::unique_ptr<Question> GenerateFactorsMultiples(const QuestionTemplate& t) {
    using Kind = std::unique_ptr<ArrayList> (*)(const QuestionTemplate&);
    static const struct {
        const wchar_t* name;
        Kind generate;
    } kKinds[] = {
        {L"因数", GenerateFactorList},
        {L"倍数", GenerateMultipleList},
        {L"最大公约数", GenerateGreatestCommonDivisor},
        {L"最小公倍数", GenerateLeastCommonMultiple},
        {L"分解质因数", GeneratePrimeFactorization},
    };
    for (const auto& kind : kKinds) {
        if (t.text[28] != kind.name) continue;
        std::unique_ptr<ArrayList> pair = kind.generate(t);
        return pair ? TextPairToQuestion(pair.get()) : nullptr;
    }
    return nullptr;
}

}  // namespace pelgrum
