// The reading and writing question ("数字读写"): a number (integer, decimal, fraction, percentage or
// negative number) and its Chinese reading, framed as [number, "读作：", reading] to read or
// [reading, "写作：", number] to write.
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

std::unique_ptr<ArrayList> GenerateNumberReadWrite(const QuestionTemplate& t);
// [numerator,denominator text; reading] such as ["3,5", 五分之三]; null for a denominator below 2.
std::unique_ptr<ArrayList> RandomFractionReading(const QuestionTemplate& t);
// ["-12", 负十二] by text 9 ("整数" or "小数"); null for any other text 9.
std::unique_ptr<ArrayList> RandomNegativeReading(const QuestionTemplate& t);
// Null for a missing or short pair; an empty list for a text 8 that names neither form.
std::unique_ptr<ArrayList> FrameReadWrite(const ArrayList* pair, const QuestionTemplate& t);

}  // namespace pelgrum
