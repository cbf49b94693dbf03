// Small pieces the arithmetic generators share: building expression lists, fraction texts, powers of
// ten, and drawing a decimal operand the way the cards draw it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cardgen/generators/exact_decimal.h"
#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

// [operand, sign, operand, ..., result].
std::unique_ptr<ArrayList> ExpressionList(const std::vector<object>& operands, const wchar_t* sign,
                                          const object& result);
std::unique_ptr<ArrayList> IntegerExpression(const std::vector<int64_t>& operands, const wchar_t* sign,
                                             int64_t result);

// "n,d" exactly as given (not reduced).
std::wstring FractionText(int64_t numerator, int64_t denominator);

// 10^n for n in 0..9; 1 for n <= 0.
int64_t PowerOfTen32(int32_t n);
// RandomDigits(digits - zeros) x 10^zeros; plain RandomDigits(digits) when zeros <= 0.
int64_t DigitsWithZeros(int32_t digits, int32_t zeros);

// The integer part from [low, high), then the fraction draw, then places from [1, 4), in the cards'
// draw order: integer part + the fraction rounded to those places.
Decimal DrawDecimalOperand(int32_t low, int32_t high);

// A fraction value read from a card text "n", "n,d" or "w,n,d"; nothing for anything else or a
// denominator below 1.
struct ExactFraction {
    int64_t numerator = 0;
    int64_t denominator = 1;
};
std::optional<ExactFraction> ReadFractionText(const std::wstring& text);

}  // namespace pelgrum
