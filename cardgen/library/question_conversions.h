// The conversions from a generator's lists to a `Question`: placing the blank in an expression,
// choosing each element's kind, and the number reading and writing form.
#pragma once
#include <memory>
#include <string>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

// Expression list (operands, operators, brackets, result last) to a blank pair [question items,
// answer items] by the blank style ("直接填空" or "挖空填空"); null for an empty list or any other style.
std::unique_ptr<ArrayList> PlaceBlank(const ArrayList* expression, const std::wstring& blankStyle,
                                      const std::wstring& approximationMarker);
// Blank pair to a question, the kinds chosen by the template's question type (text 0) and number
// type (text 1); null for an empty pair or side.
std::unique_ptr<Question> ExpressionToQuestion(const ArrayList* blankPair, const QuestionTemplate& t);
// [number or reading, prompt, answer] to a question; `direction` "读题型" is a reading exercise.
std::unique_ptr<Question> ReadWriteToQuestion(const ArrayList* list, const std::wstring& direction);

}  // namespace pelgrum
