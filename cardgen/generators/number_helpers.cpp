#include "cardgen/generators/number_helpers.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <numeric>

namespace pelgrum {

const wchar_t* const g_digitNames[10] = {L"零", L"一", L"二", L"三", L"四",
                                         L"五", L"六", L"七", L"八", L"九"};
const wchar_t* const g_placeNames[4] = {L"", L"十", L"百", L"千"};
const wchar_t* const g_groupNames[3] = {L"", L"万", L"亿"};
const int32_t g_primes[31] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29,  31,  37,  41,  43,  47, 53,
                              59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127};

namespace {

constexpr size_t kMaxReadingDigits = 12;

bool AllDigits(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
    }
    return true;
}

}  // namespace

std::wstring ChineseReading(const std::wstring& digits) {
    if (digits.empty() || !AllDigits(digits)) return {};
    // Leading zeros carry no reading; they only make the text longer.
    size_t first = digits.find_first_not_of(L'0');
    if (first == std::wstring::npos) return g_digitNames[0];
    std::wstring number = digits.substr(first);
    if (number.size() > kMaxReadingDigits) return {};

    const size_t groupCount = (number.size() + 3) / 4;
    std::wstring reading;
    // A zero stands where digits were skipped between two digits that are read: zeros inside a
    // group, at the head of a group, or a whole group of zeros. A group's trailing zeros say nothing.
    bool zeroGroupSkipped = false;
    for (size_t g = groupCount; g-- > 0;) {
        bool zeroPending = zeroGroupSkipped;
        bool groupRead = false;
        for (int place = 3; place >= 0; --place) {
            size_t fromRight = g * 4 + static_cast<size_t>(place);
            if (fromRight >= number.size()) continue;
            int d = number[number.size() - 1 - fromRight] - L'0';
            if (d == 0) {
                if (!reading.empty()) zeroPending = true;
                continue;
            }
            if (zeroPending) reading += g_digitNames[0];
            zeroPending = false;
            reading += g_digitNames[d];
            reading += g_placeNames[place];
            groupRead = true;
        }
        if (groupRead) reading += g_groupNames[g];
        zeroGroupSkipped = !groupRead && !reading.empty();
    }
    // 一十二 is said 十二, and 一十万 十万, only at the head of the number: 一千零一十 keeps its 一.
    if (reading.compare(0, 2, L"一十") == 0) reading.erase(0, 1);
    return reading;
}

std::wstring DigitByDigitReading(const std::wstring& digits) {
    if (!AllDigits(digits)) return {};
    std::wstring reading;
    for (wchar_t c : digits) reading += g_digitNames[c - L'0'];
    return reading;
}

Fraction ReduceFraction(int32_t numerator, int32_t denominator) {
    if (denominator == 0) return {numerator, denominator};
    int64_t n = numerator;
    int64_t d = denominator;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    int64_t g = std::gcd(n, d);
    if (g > 1) {
        n /= g;
        d /= g;
    }
    if (n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max()) {
        return {numerator, denominator};
    }
    return {static_cast<int32_t>(n), static_cast<int32_t>(d)};
}

bool ToCommonDenominator(std::vector<int32_t>& denominators, std::vector<int32_t>& numerators) {
    if (denominators.size() < 2 || denominators.size() != numerators.size()) return false;
    int64_t common = 1;
    for (int32_t d : denominators) {
        if (d < 1) return false;
        common = std::lcm(common, static_cast<int64_t>(d));
        if (common > std::numeric_limits<int32_t>::max()) return false;
    }
    std::vector<int32_t> rewritten(numerators.size());
    for (size_t i = 0; i < numerators.size(); ++i) {
        int64_t n = common / denominators[i] * numerators[i];
        if (n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min()) return false;
        rewritten[i] = static_cast<int32_t>(n);
    }
    numerators = std::move(rewritten);
    for (int32_t& d : denominators) d = static_cast<int32_t>(common);
    return true;
}

MixedNumber ToMixedNumber(int32_t numerator, int32_t denominator) {
    if (denominator == 0) return {};
    int32_t whole = numerator / denominator;
    int32_t remainder = numerator % denominator;
    if (remainder == 0) return {whole, 0, 0};
    return {whole, remainder, denominator};
}

std::vector<int32_t> PrimeFactors(int32_t n) {
    std::vector<int32_t> factors;
    for (int32_t p = 2; n >= 2 && static_cast<int64_t>(p) * p <= n; p += (p == 2 ? 1 : 2)) {
        while (n % p == 0) {
            factors.push_back(p);
            n /= p;
        }
    }
    if (n >= 2) factors.push_back(n);
    return factors;
}

std::wstring FractionResultText(int32_t numerator, int32_t denominator) {
    if (denominator == 0) return {};
    Fraction f = ReduceFraction(numerator, denominator);
    std::wstring sign;
    if (f.numerator < 0) {
        sign = L"-";
        f.numerator = -f.numerator;
    }
    if (f.denominator == 1) return sign + std::to_wstring(f.numerator);
    if (f.numerator > f.denominator) {
        MixedNumber m = ToMixedNumber(f.numerator, f.denominator);
        return sign + std::to_wstring(m.whole) + L"," + std::to_wstring(m.remainder) + L"," +
               std::to_wstring(m.denominator);
    }
    return sign + std::to_wstring(f.numerator) + L"," + std::to_wstring(f.denominator);
}

int32_t DigitCount(int64_t n) {
    uint64_t v = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    int32_t count = 1;
    while (v >= 10) {
        v /= 10;
        ++count;
    }
    return count;
}

std::wstring RoundingPlaceNote(int32_t zeros) {
    static const wchar_t* const kPlaces[] = {L"个位",   L"十位",   L"百位",   L"千位", L"万位",
                                             L"十万位", L"百万位", L"千万位", L"亿位", L"十亿位"};
    const int32_t last = static_cast<int32_t>(std::size(kPlaces)) - 1;
    return std::wstring(L"（精确到") + kPlaces[std::clamp(zeros, 0, last)] + L"）";
}

namespace {

// "两", as the count of places is said ("两位"), not "二".
std::wstring PlacesCount(int32_t places) {
    return places == 2 ? L"两" : places < 10 ? g_digitNames[places] : std::to_wstring(places);
}

}  // namespace

std::wstring DecimalPlacesNote(int32_t places, bool percent) {
    const std::wstring front = percent ? L"（百分号前保留" : L"（保留";
    if (places <= 0) return front + L"整数）";
    return front + PlacesCount(places) + L"位小数）";
}

std::wstring RewrittenPlacesNote(int32_t places) {
    return L"改写成" + PlacesCount(std::max(places, 1)) + L"位小数：";
}

}  // namespace pelgrum
