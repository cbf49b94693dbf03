// The multiplication rhyme ("乘法口诀表": two digit names, the rhyme's result to fill in) and the
// meaning of multiplication ("乘法的意义": a sum of equal addends written as a product).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"

namespace pelgrum {

std::unique_ptr<Question> GenerateMultiplicationTable();
std::unique_ptr<Question> GenerateMultiplicationMeaning(const QuestionTemplate& t);

// How the rhyme says a product of 1..81: quote, space, 得六, space, quote below ten; space, quote,
// 二十一, space, quote from ten on.
std::wstring RhymeResultText(int32_t product);

}  // namespace pelgrum
