// The unit question ("单位换算"): a quantity of weight, time or length written in other units, as a
// blank pair [question items, answer items] and its Question.
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

// The length units a millimetre count's digits are named by, smallest first.
extern const wchar_t* const g_lengthUnitNames[4];

// By text 10: "重量单位", "时间单位" or "长度单位"; null for any other text.
std::unique_ptr<ArrayList> GenerateUnitConversion(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateWeightConversion();
std::unique_ptr<ArrayList> GenerateTimeConversion();
std::unique_ptr<ArrayList> GenerateLengthConversion();
std::unique_ptr<Question> UnitConversionToQuestion(const ArrayList& pair);

}  // namespace pelgrum
