// Rounding and number texts of the card generator: integers as "%d", decimals with at most six
// places and no trailing zeros, exactly as the cards print them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pelgrum {

class CSMath {
  public:
    virtual ~CSMath() = default;
    // Rounds to n places (n < 0 counts as 0); halves go to the ceiling.
    static double Round(double x, int32_t n);
    // Halves go away from zero; values beyond the int32 range saturate.
    static int32_t RoundToInt(double x);
};

class CSConverter {
  public:
    virtual ~CSConverter() = default;
    static std::wstring IntToString(int32_t value);
    static std::wstring DoubleToString(double value);
    static std::wstring JoinDoubles(const std::vector<double>& values);
};

// Drops the trailing zeros (and a trailing point) of a "%f" text, in place.
void TrimTrailingZeros(std::wstring& text);

// An ASCII digit, as the cards write numbers (no other script's digits).
bool IsDigit(wchar_t c);

// White space (as iswspace sees it) removed at both ends.
std::wstring StripWhiteSpace(const std::wstring& text);

// Leading-number reading shared by value conversion and the library files: white space, an optional
// sign, then digits (and for reals a fraction and an exponent); nothing readable gives 0. Integers
// beyond the int32 range saturate.
int32_t ParseLeadingInt(const std::wstring& text);
double ParseLeadingDouble(const std::wstring& text);

}  // namespace pelgrum
