// The comparison question ("比较大小"): two numbers, an expression and a number, or two
// expressions, with the relation between them as the answer. The relation is decided exactly:
// decimals are compared digit by digit as written, fractions as rationals.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

// The blank pair [question items, answer items]; null when the template names no supported kind,
// a range leaves no fitting value, or an expression cannot be made.
std::unique_ptr<ArrayList> GenerateComparison(const QuestionTemplate& t, const QuestionTemplate& second);

std::unique_ptr<ArrayList> CompareExpressions(const ArrayList* left, const ArrayList* right);
std::unique_ptr<ArrayList> CompareExpressionWithNumber(const ArrayList* expression,
                                                       const QuestionTemplate& t);
void NarrowSecondResultRange(const ArrayList* first, const QuestionTemplate& firstTemplate,
                             QuestionTemplate& secondTemplate);
std::wstring MakeNearDecimalText(const std::wstring& integerText, const std::wstring& fractionText,
                                 double value);
int32_t ReverseDigits(int32_t n);

// -1, 0 or 1 as the first decimal text is smaller than, equal to or larger than the second; both
// are plain non-negative decimals ("12", "0.5", "03.20"). Exact: no binary rounding.
int CompareDecimalTexts(const std::wstring& a, const std::wstring& b);
// The answer symbol for an ordering: "小于号", "等号" or "大于号".
std::wstring RelationSymbol(int order);

}  // namespace pelgrum
