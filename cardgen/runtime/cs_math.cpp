#include "cardgen/runtime/cs_math.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cwctype>
#include <limits>

namespace pelgrum {

namespace {

// Beyond this many places the scaled value is infinite (or stays 0) anyway.
constexpr int32_t kMaxRoundPlaces = 400;

int32_t SaturateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

size_t SkipWhiteSpace(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    return i;
}

// The power of ten of the leading significant digit of a decimal text (digits, an optional
// fraction, an optional exponent), counted so that 1 to 9.99 give 1; saturates far out.
int64_t DecimalMagnitude(const char* first, const char* last) {
    constexpr int64_t kFar = int64_t{1} << 40;
    int64_t magnitude = 0;
    bool significant = false;
    bool fraction = false;
    const char* p = first;
    for (; p != last && (IsDigit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            fraction = true;
        } else if (!significant && *p == '0') {
            if (fraction) --magnitude;
        } else {
            significant = true;
            if (!fraction && magnitude < kFar) ++magnitude;
        }
    }
    if (!significant) return -kFar;
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+')) ++p;
        int64_t exponent = 0;
        for (; p != last && IsDigit(*p); ++p) exponent = std::min(kFar, exponent * 10 + (*p - '0'));
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

}  // namespace

double CSMath::Round(double x, int32_t n) {
    if (n < 0) n = 0;
    if (n > kMaxRoundPlaces) n = kMaxRoundPlaces;
    double y = x;
    for (int32_t i = 0; i < n; ++i) y *= 10;
    double f = std::floor(y);
    double c = std::ceil(y);
    double rounded = std::fabs(c - y) > std::fabs(f - y) ? f : c;
    for (int32_t i = 0; i < n; ++i) rounded /= 10;
    return rounded;
}

int32_t CSMath::RoundToInt(double x) {
    double t = std::trunc(x);
    double b = x > 0 ? std::trunc(x + 1) : std::trunc(x - 1);
    return SaturateToInt(std::fabs(b - x) > std::fabs(t - x) ? t : b);
}

std::wstring CSConverter::IntToString(int32_t value) {
    return std::to_wstring(value);
}

std::wstring CSConverter::DoubleToString(double value) {
    // The "%f" form, always with a "." whatever the user's locale.
    char buffer[std::numeric_limits<double>::max_exponent10 + 32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::wstring text(buffer, result.ptr);
    TrimTrailingZeros(text);
    return text;
}

std::wstring CSConverter::JoinDoubles(const std::vector<double>& values) {
    std::wstring text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += L' ';
        text += DoubleToString(values[i]);
    }
    return text;
}

void TrimTrailingZeros(std::wstring& text) {
    size_t point = text.find(L'.');
    if (text.empty() || point == std::wstring::npos) return;
    auto strip = [&text] { text = StripWhiteSpace(text); };
    size_t end = text.size();
    while (end > point + 1 && text[end - 1] == L'0') --end;
    text.erase(end);
    strip();
    if (!text.empty() && text.back() == L'.') {
        text.pop_back();
        strip();
    }
}

std::wstring StripWhiteSpace(const std::wstring& text) {
    size_t first = SkipWhiteSpace(text);
    size_t last = text.size();
    while (last > first && std::iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

int32_t ParseLeadingInt(const std::wstring& text) {
    size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

double ParseLeadingDouble(const std::wstring& text) {
    size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // Digits, a "." and an exponent are all ASCII; the number ends at the first other character.
    std::string number;
    for (; i < text.size() && text[i] < 0x80; ++i) number += static_cast<char>(text[i]);
    const char* first = number.data();
    const char* last = first + number.size();
    // from_chars also reads "inf" and "nan", which are not numbers of a library line.
    if (first == last || !(IsDigit(*first) || (*first == '.' && last - first > 1 && IsDigit(first[1]))))
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // As strtod: too large is infinite, too small is zero.
        value = DecimalMagnitude(first, result.ptr) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace pelgrum
