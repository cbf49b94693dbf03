/*
 * Random number draws and the readings paired with them. It draws digit-count integers and
 * integer, decimal or percent readings as [number, reading]. It builds products and quotients by
 * digit counts, coprime sets and numbers sharing a divisor, and prime factor lists.
 * AppendOperation splices a step from the step makers into an expression, replacing the
 * expression's old result with the step's new one.
 */
#include "cardgen/generators/number_draws.h"

#include <algorithm>
#include <cwchar>
#include <limits>

#include "cardgen/generators/number_helpers.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

// Beyond nine digits a number no longer fits the 32-bit values the generators hold.
constexpr int32_t kMaxDrawnDigits = 9;
// Once integer 0 reaches this floor, one to three zeros are appended to the digit text, so the
// read number exists only as text.
constexpr int32_t kLargeNumberFloor = 100000000;

// Stops at the first prime not below the bound, taking the leading run of g_primes.
std::vector<int32_t> PrimesBelow(int32_t bound) {
    std::vector<int32_t> primes;
    for (int32_t p : g_primes) {
        if (p >= bound) break;
        primes.push_back(p);
    }
    return primes;
}

int32_t DrawIndex(size_t size) {
    return CSRandom::Next(0, static_cast<int32_t>(size));
}

std::unique_ptr<ArrayList> TextPair(std::wstring first, std::wstring second) {
    auto list = std::make_unique<ArrayList>();
    list->AddString(std::move(first));
    list->AddString(std::move(second));
    return list;
}

}  // namespace

int32_t RandomDigits(int32_t n) {
    // A single digit is drawn from 2..9; longer numbers start at 1..9, so there is no leading
    // zero. For n = 3, digits 4, 0 and 7 give 407.
    int32_t value = CSRandom::Next(n == 1 ? 2 : 1, 10);
    for (int32_t i = 1; i < std::min(n, kMaxDrawnDigits); ++i) value = value * 10 + CSRandom::Next(0, 10);
    return value;
}

std::unique_ptr<ArrayList> RandomIntegerReading(const QuestionTemplate& t) {
    int32_t n = CSRandom::Next(t.integer[0], t.integer[1]);
    std::wstring digits = std::to_wstring(n);
    // The floor test uses the range bound, not the drawn n.
    if (t.integer[0] >= kLargeNumberFloor) {
        static const wchar_t* const kZeros[3] = {L"0", L"00", L"000"};
        digits += kZeros[CSRandom::Next(0, 3)];
    }
    std::wstring reading = ChineseReading(digits);
    if (reading.empty()) return nullptr;
    return TextPair(std::move(digits), std::move(reading));
}

std::unique_ptr<ArrayList> RandomDecimalReading(const QuestionTemplate& t) {
    std::unique_ptr<ArrayList> integer = RandomIntegerReading(t);
    if (!integer) return nullptr;
    const std::wstring digits = (*integer)[0].ToString();
    const long long integerPart = std::wcstoll(digits.c_str(), nullptr, 10);
    // The fraction is r / 32768, rounded to 1..4 places. Text shorter than two characters means it
    // rounded to a whole 0 or 1, and it is drawn again.
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        double r = CSRandom::NextRaw();
        int32_t places = CSRandom::Next(1, 5);
        double fraction = CSMath::Round(r / 32768.0, places);
        std::wstring fractionText = CSConverter::DoubleToString(fraction);
        // A fraction that rounds to 0 or 1 would read as a whole number ending in 点.
        if (fractionText.size() < 2) continue;
        // Dropping the fraction text's leading "0" leaves ".xxx" to append to the integer digits
        // for the comparison.
        object value = object::FromDouble(static_cast<double>(integerPart) + fraction);
        // The printed number must be the one the reading names; very long integer parts lose digits.
        if (value.ToString() != digits + fractionText.substr(1)) continue;
        auto list = std::make_unique<ArrayList>();
        list->Add(value);
        // After 点, the digits following "0." are read one by one.
        list->AddString((*integer)[1].ToString() + L"点" + DigitByDigitReading(fractionText.substr(2)));
        return list;
    }
    return nullptr;
}

std::unique_ptr<ArrayList> RandomPercentReading(const QuestionTemplate& t) {
    const std::wstring& kind = t.text[9];
    std::unique_ptr<ArrayList> number;
    if (kind == L"整数") {
        number = RandomIntegerReading(t);
    } else if (kind == L"小数") {
        number = RandomDecimalReading(t);
    } else {
        // Any other kind returns an empty number with the bare prefix as its reading.
        return TextPair(L"", L"百分之");
    }
    if (!number || number->Count() < 2) return nullptr;
    return TextPair((*number)[0].ToString() + L"%", L"百分之" + (*number)[1].ToString());
}

std::unique_ptr<ArrayList> ProductByDigitCounts(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    const bool threeFactors = t.integer[4] == 3;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        int32_t a = RandomDigits(t.integer[8]);
        int32_t b = RandomDigits(t.integer[9]);
        int32_t c = threeFactors ? RandomDigits(t.integer[10]) : 1;
        // The product is computed in int64 so the range check sees the true value before it is
        // narrowed.
        int64_t product = static_cast<int64_t>(a) * b * c;
        if (product < t.integer[6] || product > t.integer[5]) continue;
        auto list = std::make_unique<ArrayList>();
        list->Add(object::FromInt(a));
        list->AddString(L"乘号");
        list->Add(object::FromInt(b));
        if (threeFactors) {
            list->AddString(L"乘号");
            list->Add(object::FromInt(c));
        }
        list->Add(object::FromInt(static_cast<int32_t>(product)));
        return list;
    }
    return nullptr;
}

std::unique_ptr<ArrayList> QuotientByDigitCounts(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    std::unique_ptr<ArrayList> product = ProductByDigitCounts(t);
    if (!product) return nullptr;
    const ArrayList& p = *product;
    auto list = std::make_unique<ArrayList>();
    // Reverses the product: the product becomes the dividend and the first factor the first
    // divisor.
    list->Add(p[p.Count() - 1]);
    list->AddString(L"除号");
    list->Add(p[0]);
    // Six items mean three factors, giving [product, 除号, a, 除号, b, c]. Two factors give [product,
    // 除号, a, b]; for example 6 × 7 = 42 becomes 42 ÷ 6 with answer 7.
    if (p.Count() == 6) {
        list->AddString(L"除号");
        list->Add(p[2]);
        list->Add(p[4]);
    } else {
        list->Add(p[2]);
    }
    return list;
}

std::vector<int32_t> CoprimeNumbers(int32_t count, int32_t bound) {
    if (count < 2 || bound < 2) return {};
    std::vector<int32_t> candidates = PrimesBelow(bound);
    if (candidates.empty()) return {};
    std::vector<int32_t> numbers(static_cast<size_t>(count), 0);
    // The first number is always a prime below the bound.
    numbers[0] = candidates[DrawIndex(candidates.size())];

    // The first is a prime, so a second that is not its multiple shares no factor with it.
    int32_t second = CSRandom::Next(2, bound);
    // The redraw uses 1 as its lower end, so the second may become 1. With a first of 3, a second
    // of 9 is drawn again.
    for (int32_t attempt = 0; second >= numbers[0] && second % numbers[0] == 0; ++attempt) {
        if (attempt == kMaxRedrawAttempts) return {};
        second = CSRandom::Next(1, bound);
    }
    numbers[1] = second;
    if (count != 3) return numbers;

    // This branch runs one time in four when there are at least four primes; otherwise the third
    // number only has to differ from the first two.
    if (candidates.size() >= 4 && CSRandom::Next(0, 4) == 0) {
        // The first two share the factor m; the third is a prime other than m, so the three share none.
        int32_t m = CSRandom::Next(1, 4);
        // With m in 1..3, the first two share the factor m.
        numbers[0] *= m;
        numbers[1] *= m;
        // With m = 1 the first two may be primes themselves: the third is neither ("15、9和15").
        auto takeOut = [&](std::vector<int32_t>& primes) {
            std::erase_if(primes, [&](int32_t v) { return v == m || v == numbers[0] || v == numbers[1]; });
        };
        takeOut(candidates);
        // The third is first any remaining prime. When a prime below bound / p survives the same
        // exclusion, one of those replaces it.
        int32_t p = candidates[DrawIndex(candidates.size())];
        numbers[2] = p;
        std::vector<int32_t> smaller = PrimesBelow(bound / p);
        takeOut(smaller);
        if (!smaller.empty()) numbers[2] = smaller[DrawIndex(smaller.size())];
    } else {
        // The third starts equal to the first, which forces at least one draw.
        int32_t third = numbers[0];
        for (int32_t attempt = 0; third == numbers[0] || third == numbers[1]; ++attempt) {
            if (attempt == kMaxRedrawAttempts) return {};
            third = CSRandom::Next(1, bound);
        }
        numbers[2] = third;
    }
    return numbers;
}

std::vector<int32_t> NumbersWithCommonDivisor(const QuestionTemplate& t) {
    const int32_t count = t.integer[4];
    // The coprime set is drawn below integer 5 / g and then scaled, so no scaled value exceeds
    // integer 5.
    int32_t g = CSRandom::Next(t.integer[0], t.integer[1]);
    if (g < 1) return {};
    std::vector<int32_t> numbers = CoprimeNumbers(count, t.integer[5] / g);
    if (numbers.empty()) return {};
    std::vector<int32_t> result;
    for (int32_t n : numbers) {
        // Each value is checked for int32 range after widening to int64; any out-of-range value
        // discards the whole set.
        int64_t value = static_cast<int64_t>(n) * g;
        if (value < 1 || value > std::numeric_limits<int32_t>::max()) return {};
        result.push_back(static_cast<int32_t>(value));
    }
    // The common divisor goes last, after the numbers: g = 4 with 3 and 5 gives [12, 20, 4].
    result.push_back(g);
    return result;
}

// Appends the factors in the order PrimeFactors returns them.
void PrimeFactorize(int32_t n, ArrayList& list) {
    for (int32_t p : PrimeFactors(n)) list.Add(object::FromInt(p));
}

std::unique_ptr<ArrayList> AppendOperation(const ArrayList* expression, const ArrayList* step) {
    if (!expression || !step || expression->Count() == 0 || step->Count() == 0) return nullptr;
    const ArrayList& e = *expression;
    const ArrayList& s = *step;
    // A nonzero step flag puts the step's two middle items after the expression; zero puts them in
    // front.
    const bool after = s[0].ToInt() != 0;
    auto list = std::make_unique<ArrayList>();
    if (!after) {
        list->Add(s[1]);
        list->Add(s[2]);
    }
    // The expression's last item, its old result, is dropped, and the step result ends the list.
    // So [3, 加号, 4, 7] with [1, 乘号, 2, 14] becomes [3, 加号, 4, 乘号, 2, 14].
    for (int32_t i = 0; i + 1 < e.Count(); ++i) list->Add(e[i]);
    if (after) {
        list->Add(s[1]);
        list->Add(s[2]);
    }
    list->Add(s[3]);
    return list;
}

}  // namespace pelgrum
