// Mixed operations: the steps that extend a base expression by one more operation (joined with
// AppendOperation), the two division framers that return a whole new expression, the divisor list
// they draw from, and the fraction-by-fraction division chain. A step is [where, x, y, new result]:
// where 1 puts "x y" after the base, where 0 puts them in front. Every result is new and owned by
// the caller; null when the base is missing or empty or no operand fits.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

std::unique_ptr<ArrayList> MakeAdditionStep(const ArrayList* base, const QuestionTemplate& t);
std::unique_ptr<ArrayList> MakeSubtractionStep(const ArrayList* base, const QuestionTemplate& t);
std::unique_ptr<ArrayList> MakeMultiplicationStep(const ArrayList* base, const QuestionTemplate& t);
std::unique_ptr<ArrayList> MakeDecimalAdditionStep(const ArrayList* base, const QuestionTemplate& t);
std::unique_ptr<ArrayList> MakeDecimalSubtractionStep(const ArrayList* base, const QuestionTemplate& t);
std::unique_ptr<ArrayList> MakeDecimalMultiplicationStep(const ArrayList* base, const QuestionTemplate& t);
std::unique_ptr<ArrayList> MakeFractionAdditionStep(const ArrayList* base, const QuestionTemplate& t);

// N ÷ ( base ) with N a multiple of the base result.
std::unique_ptr<ArrayList> PrependDivision(const ArrayList* base, const QuestionTemplate& t);
// ( base ) ÷ d with d dividing the base result; no brackets for "乘除混合运算".
std::unique_ptr<ArrayList> AppendDivision(const ArrayList* base, const QuestionTemplate& t);

// k = a .. limit - 1 that divide b, each divided out of b once listed (b = 12, 2..9 gives 2 and 3);
// b = 0 lists every k.
std::vector<int32_t> FactorsInRange(int32_t a, int32_t b, int32_t limit);

// 分数除以分数: integer 4 fractions from [integer 0, integer 1), none a whole number.
std::unique_ptr<ArrayList> GenerateFractionByFractionDivision(const QuestionTemplate& t);

}  // namespace pelgrum
