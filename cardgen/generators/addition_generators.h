// The addition questions: five integer kinds (plain, multi-digit, with trailing zeros, without and
// with a carry), decimals, and fractions over one or over different denominators. Each returns an
// expression list [operand, "加号", operand, ..., sum] owned by the caller, or null.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

std::unique_ptr<ArrayList> GeneratePlainAddition(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateMultiDigitAddition(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateTrailingZeroAddition(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateNoCarryAddition(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateCarryAddition(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateDecimalAddition(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateSameDenominatorAddition(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateUnlikeDenominatorAddition(const QuestionTemplate& t);

// True when adding the non-negative operands column by column carries in some column.
bool AdditionCarries(const std::vector<int64_t>& operands);

}  // namespace pelgrum
