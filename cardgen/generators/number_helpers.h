// Plain number arithmetic the mathematics generators share: Chinese readings of digit texts,
// fraction reduction and common denominators, mixed numbers, prime factors and fraction texts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelgrum {

// Digit names 零..九, place names inside a group of four ("" 十 百 千) and group names ("" 万 亿).
extern const wchar_t* const g_digitNames[10];
extern const wchar_t* const g_placeNames[4];
extern const wchar_t* const g_groupNames[3];
// The 31 primes below 128.
extern const int32_t g_primes[31];

// The Chinese reading of a text of 1 to 12 decimal digits (leading zeros allowed): "105" reads
// 一百零五, "100001000" reads 一亿零一千. Empty for an empty text, a non-digit or more than 12 digits.
std::wstring ChineseReading(const std::wstring& digits);

// The digit names of a digit text one by one ("05" reads 零五); empty when a character is no digit.
std::wstring DigitByDigitReading(const std::wstring& digits);

struct Fraction {
    int32_t numerator = 0;
    int32_t denominator = 0;
    friend bool operator==(const Fraction&, const Fraction&) = default;
};

struct MixedNumber {
    int32_t whole = 0;
    int32_t remainder = 0;
    int32_t denominator = 0;  // 0 together with remainder 0 when the fraction is whole
    friend bool operator==(const MixedNumber&, const MixedNumber&) = default;
};

// Lowest terms; a zero denominator comes back unchanged, a negative one moves its sign up.
Fraction ReduceFraction(int32_t numerator, int32_t denominator);

// Rewrites the fractions numerators[i] / denominators[i] over their least common denominator.
// False, with nothing changed, for fewer than two fractions, sequences of different lengths, a
// denominator below 1, or a result beyond the int32 range.
bool ToCommonDenominator(std::vector<int32_t>& denominators, std::vector<int32_t>& numerators);

// Whole part and remainder by truncating division; {whole, 0, 0} when the denominator divides the
// numerator. A zero denominator gives all zero.
MixedNumber ToMixedNumber(int32_t numerator, int32_t denominator);

// The prime factors of n with repetition, ascending; none for n below 2.
std::vector<int32_t> PrimeFactors(int32_t n);

// How a fraction result is printed: lowest terms as "u,v", a whole number as its digits, an
// improper fraction as "whole,remainder,v". Empty for a zero denominator.
std::wstring FractionResultText(int32_t numerator, int32_t denominator);

// The number of decimal digits of |n| (1 for 0).
int32_t DigitCount(int64_t n);

// What a rounding question says it asks for: "（精确到千位）" for a rounding to 10^zeros,
// "（保留两位小数）" or "（保留整数）" for a rounding to `places` decimals, "（百分号前保留一位小数）"
// for a percentage.
std::wstring RoundingPlaceNote(int32_t zeros);
std::wstring DecimalPlacesNote(int32_t places, bool percent);
// What a question that adds decimal places asks for, ahead of it: "改写成三位小数：".
std::wstring RewrittenPlacesNote(int32_t places);

}  // namespace pelgrum
