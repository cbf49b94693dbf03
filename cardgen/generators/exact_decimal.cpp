#include "cardgen/generators/exact_decimal.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace pelgrum {

namespace {

// Double objects print with six places (the "%f" form).
constexpr int32_t kPrintedPlaces = 6;
constexpr int32_t kMaxPlaces = 18;

int64_t PowerOfTen(int32_t n) {
    int64_t p = 1;
    for (int32_t i = 0; i < std::clamp(n, 0, kMaxPlaces); ++i) p *= 10;
    return p;
}

Decimal Aligned(Decimal a, int32_t places) {
    if (places <= a.places) return a;
    return {a.scaled * PowerOfTen(places - a.places), places};
}

}  // namespace

Decimal DrawnDecimal(int32_t whole, int32_t raw, int32_t places) {
    places = std::clamp(places, 0, 9);
    const int64_t scale = PowerOfTen(places);
    // raw / 32768 is exact in binary, so halves are real halves here too.
    const int64_t fraction = (static_cast<int64_t>(raw) * scale * 2 + 32768) / 65536;
    return Trimmed({static_cast<int64_t>(whole) * scale + fraction, places});
}

Decimal DecimalFromInt(int64_t value) {
    return {value, 0};
}

Decimal Add(Decimal a, Decimal b) {
    const int32_t places = std::max(a.places, b.places);
    return {Aligned(a, places).scaled + Aligned(b, places).scaled, places};
}

Decimal Subtract(Decimal a, Decimal b) {
    return Add(a, {-b.scaled, b.places});
}

Decimal Multiply(Decimal a, Decimal b) {
    a = Trimmed(a);
    b = Trimmed(b);
    return Trimmed({a.scaled * b.scaled, a.places + b.places});
}

std::optional<Decimal> Divide(Decimal a, Decimal b, int32_t maxPlaces) {
    if (b.scaled == 0) return std::nullopt;
    // a / b = (a.scaled x 10^b.places) / (b.scaled x 10^a.places)
    __int128 numerator = static_cast<__int128>(a.scaled) * PowerOfTen(b.places);
    __int128 denominator = static_cast<__int128>(b.scaled) * PowerOfTen(a.places);
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    for (int32_t places = 0; places <= std::min(maxPlaces, kMaxPlaces); ++places) {
        if (numerator % denominator == 0)
            return Trimmed({static_cast<int64_t>(numerator / denominator), places});
        numerator *= 10;
    }
    return std::nullopt;
}

Decimal RoundHalfUp(Decimal a, int32_t places) {
    places = std::max(places, 0);
    if (a.places <= places) return Aligned(a, places);
    const int64_t scale = PowerOfTen(a.places - places);
    int64_t q = a.scaled / scale;
    int64_t r = a.scaled % scale;
    if (r < 0) {
        --q;
        r += scale;
    }
    if (r * 2 >= scale) ++q;  // halves go up, as CSMath::Round does
    return {q, places};
}

Decimal Trimmed(Decimal a) {
    while (a.places > 0 && a.scaled % 10 == 0) {
        a.scaled /= 10;
        --a.places;
    }
    if (a.scaled == 0) a.places = 0;
    return a;
}

int Compare(Decimal a, Decimal b) {
    const int32_t places = std::max(a.places, b.places);
    const int64_t x = Aligned(a, places).scaled;
    const int64_t y = Aligned(b, places).scaled;
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::wstring DecimalText(Decimal a) {
    return PlacesText(Trimmed(a));
}

std::wstring PlacesText(Decimal a) {
    const bool negative = a.scaled < 0;
    std::wstring digits = std::to_wstring(negative ? -a.scaled : a.scaled);
    if (a.places > 0) {
        if (digits.size() <= static_cast<size_t>(a.places))
            digits.insert(0, static_cast<size_t>(a.places) + 1 - digits.size(), L'0');
        digits.insert(digits.size() - static_cast<size_t>(a.places), 1, L'.');
    }
    return negative ? L"-" + digits : digits;
}

object DecimalObject(Decimal a) {
    a = Trimmed(a);
    if (a.places > kPrintedPlaces) return object::FromString(DecimalText(a));
    return object::FromDouble(static_cast<double>(a.scaled) / static_cast<double>(PowerOfTen(a.places)));
}

std::optional<Decimal> ParseDecimal(const std::wstring& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    Decimal value;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'.' && !point) {
            point = true;
            continue;
        }
        if (c < L'0' || c > L'9' || value.places >= kMaxPlaces || value.scaled > 99999999999999LL)
            return std::nullopt;
        value.scaled = value.scaled * 10 + (c - L'0');
        if (point) ++value.places;
        digits = true;
    }
    if (!digits) return std::nullopt;
    if (negative) value.scaled = -value.scaled;
    return Trimmed(value);
}

std::optional<Decimal> ReadDecimal(const object& item) {
    if (item.Type() == object::kInt) return DecimalFromInt(item.ToInt());
    return ParseDecimal(item.ToString());
}

}  // namespace pelgrum
