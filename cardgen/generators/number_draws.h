// Random numbers the mathematics generators share: numbers of a given digit count, integers,
// decimals and percentages with their Chinese readings, products and quotients by digit counts,
// coprime sets and sets with a chosen common divisor, and joining one more operation to an
// expression. Every random value is one draw of CSRandom.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

// n digits, the first 1..9 (2..9 for one digit); n <= 0 gives one digit 1..9.
int32_t RandomDigits(int32_t n);

// [digit text, reading] of a number from [integer 0, integer 1); from integer 0 >= 100000000 on,
// "0", "00" or "000" is appended to the digit text. Null for a number that has no reading
// (negative, or more than 12 digits).
std::unique_ptr<ArrayList> RandomIntegerReading(const QuestionTemplate& t);
// [decimal value (kind 6), reading]: an integer part as above plus 1 to 4 decimal places.
std::unique_ptr<ArrayList> RandomDecimalReading(const QuestionTemplate& t);
// [percentage text, reading] by text 9 ("整数" or "小数"); ["", "百分之"] for any other text 9.
std::unique_ptr<ArrayList> RandomPercentReading(const QuestionTemplate& t);

// [a, "乘号", b, (, "乘号", c), product] with the factors' digit counts in integers 8, 9 (, 10)
// and the product within [integer 6, integer 5]. Null for integer 4 < 2 or when no draw fits.
std::unique_ptr<ArrayList> ProductByDigitCounts(const QuestionTemplate& t);
// The same numbers as a division: [product, "除号", a, (, "除号", b), last factor].
std::unique_ptr<ArrayList> QuotientByDigitCounts(const QuestionTemplate& t);

// count numbers below bound whose greatest common divisor is 1 (for count 3, sometimes two of them
// share a factor). Empty for count < 2, a bound with no prime below it, or when no draw fits.
std::vector<int32_t> CoprimeNumbers(int32_t count, int32_t bound);
// integer 4 numbers up to integer 5 whose greatest common divisor is g, g drawn from
// [integer 0, integer 1), followed by g itself. Empty when no such set can be drawn.
std::vector<int32_t> NumbersWithCommonDivisor(const QuestionTemplate& t);

// Appends the prime factors of n to the list as integers.
void PrimeFactorize(int32_t n, ArrayList& list);

// Extends an expression by one operation. step = [where, x, y, new result]: where != 0 appends x
// and y after the operands, where = 0 puts them in front; the old result gives way to the new one.
// Null for a missing or empty list; a step of fewer than four items raises the list's index error.
std::unique_ptr<ArrayList> AppendOperation(const ArrayList* expression, const ArrayList* step);

}  // namespace pelgrum
