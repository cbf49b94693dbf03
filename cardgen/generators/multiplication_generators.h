// The multiplication questions beyond products by digit count: integers with trailing zeros, a
// decimal times integers, a decimal times decimals, and fractions times an integer or fractions.
// Each returns an expression list [operand, "乘号", operand, ..., product] owned by the caller, or null.
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

std::unique_ptr<ArrayList> GenerateTrailingZeroMultiplication(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateDecimalTimesInteger(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateDecimalTimesDecimal(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateFractionTimesInteger(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateFractionTimesFraction(const QuestionTemplate& t);

}  // namespace pelgrum
