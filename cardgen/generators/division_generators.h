// The division questions beyond quotients by digit count: with and without a remainder, three
// numbers, decimals divided by integers or decimals, and fractions with integers. Each returns an
// expression list [dividend, "除号", divisor, ..., quotient] owned by the caller, or null.
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

// The quotient as "q......r" with 1 <= r < divisor; with text 13 "近似值" the quotient rounded half up.
std::unique_ptr<ArrayList> GenerateDivisionWithRemainder(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateExactDivision(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateThreeNumberExactDivision(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateDecimalDividedByInteger(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateDecimalDividedByDecimal(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateFractionDividedByInteger(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateIntegerDividedByFraction(const QuestionTemplate& t);

}  // namespace pelgrum
