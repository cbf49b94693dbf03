// The pattern question ("找规律填空"): a row of integers that follows one of eight rules (odd or
// even numbers, a fixed step, growing differences, each the sum of the two before), forwards or
// backwards, with the last place left for the child to fill in.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"

namespace pelgrum {

// Null when integer 4 is below 3 or no row with a non-negative start, a positive step and 32-bit
// members is drawn within the redraw bound.
std::unique_ptr<Question> GeneratePatternFill(const QuestionTemplate& t);

// The row of rule k (0..7) before any reversal; empty when the draw breaks the rules above.
std::vector<int64_t> PatternRow(int32_t rule, const QuestionTemplate& t);

}  // namespace pelgrum
