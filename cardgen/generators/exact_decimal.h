// Exact decimal numbers for the decimal questions: a scaled integer and its number of places, so no
// printed answer depends on binary rounding. Also the exact reading of a value printed on a card.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

struct Decimal {
    int64_t scaled = 0;  // value x 10^places
    int32_t places = 0;
};

// whole + the draw raw / 32768 rounded to `places` places, halves up (places < 0 counts as 0), exactly
// as CSMath::Round rounds the same draw.
Decimal DrawnDecimal(int32_t whole, int32_t raw, int32_t places);
Decimal DecimalFromInt(int64_t value);

Decimal Add(Decimal a, Decimal b);
Decimal Subtract(Decimal a, Decimal b);
Decimal Multiply(Decimal a, Decimal b);
// a / b when the quotient ends within `maxPlaces` places; nothing for a zero divisor or a quotient
// that does not end (1 / 3) or needs more places.
std::optional<Decimal> Divide(Decimal a, Decimal b, int32_t maxPlaces = 12);
// Rounded to exactly `places` places, halves up (四舍五入); fewer places are filled with zeros, so the
// places asked for stay (99.03 -> 99.0, 2 -> 2.00).
Decimal RoundHalfUp(Decimal a, int32_t places);
// The same value with its trailing zero places dropped.
Decimal Trimmed(Decimal a);
int Compare(Decimal a, Decimal b);

// "12.05", "-3", "0.5": every place, no trailing zeros.
std::wstring DecimalText(Decimal a);
// Every place the number holds, trailing zeros too: a rounded answer as asked for ("99.0", "2.00").
std::wstring PlacesText(Decimal a);
// A number item for a card: a double while the card's six printed places hold the value exactly,
// else the exact text.
object DecimalObject(Decimal a);
// The exact value of a number item as printed ("3.25", "7", a double's printed text); nothing for
// a text that is not a plain decimal number.
std::optional<Decimal> ReadDecimal(const object& item);
std::optional<Decimal> ParseDecimal(const std::wstring& text);

}  // namespace pelgrum
