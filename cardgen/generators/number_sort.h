// The ordering question ("数字排序"): a row of integers, or of decimals that look alike (the same
// digits moved, a digit changed, a zero put in), written again in order with ">" or "<" between.
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"

namespace pelgrum {

// Null for fewer than two numbers, a number type other than "整数" and "小数", an order other than
// "从大到小" and "从小到大", or a range that cannot give that many different numbers.
std::unique_ptr<Question> GenerateNumberSort(const QuestionTemplate& t);

}  // namespace pelgrum
