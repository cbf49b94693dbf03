// The subtraction questions: five integer kinds (plain, multi-digit, with trailing zeros, without and
// with a borrow), decimals, and fractions over one or over different denominators. Each returns an
// expression list [operand, "减号", operand, ..., difference] owned by the caller, or null.
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

std::unique_ptr<ArrayList> GeneratePlainSubtraction(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateMultiDigitSubtraction(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateTrailingZeroSubtraction(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateNoBorrowSubtraction(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateBorrowSubtraction(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateDecimalSubtraction(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateSameDenominatorSubtraction(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateUnlikeDenominatorSubtraction(const QuestionTemplate& t);

}  // namespace pelgrum
