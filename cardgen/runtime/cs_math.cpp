#include "cardgen/runtime/cs_math.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwctype>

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

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

size_t SkipWhiteSpace(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    return i;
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
    std::wstring text = std::to_wstring(value);  // the "%f" form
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

double ParseLeadingDouble(const std::wstring& text) {
    size_t i = SkipWhiteSpace(text);
    size_t start = i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == L'.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    std::string number;
    for (size_t k = start; k < i; ++k) number += static_cast<char>(text[k]);
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace pelgrum
