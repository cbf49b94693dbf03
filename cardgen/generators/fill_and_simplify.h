// Fill-in questions over expressions and number texts: the operators of an expression
// ("填写运算符"), the largest number that keeps a product below a bound ("填最大数"), and
// rewriting numbers ("化简数": in 万 or 亿, fewer or more decimal places, rounding).
#pragma once
#include <memory>
#include <optional>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

// Every operator of the expression blanked: [question items, answer items]. Null for an empty list,
// or when more than one choice of operators (or none) makes the equation true, so the caller draws
// another expression.
std::unique_ptr<ArrayList> BlankOperators(const ArrayList& expression);
// How many choices of the four operators at the operator places make the expression equal its
// last item, counted exactly; nothing for an item that is no number, operator or bracket.
std::optional<int32_t> TrueOperatorChoices(const ArrayList& expression);

// [a, "乘号", b, w] with a x b < w < a x (b + 1) and (a + 1) x b > w; null for integer 4 other
// than 2, text 6 other than "多位数乘法" and "带0多位数乘法", or no draw that fits.
std::unique_ptr<ArrayList> GenerateLargestFill(const QuestionTemplate& t);
// [a, "乘号", b, "小于号", w] with a or b blanked; null for a list that is not four items.
std::unique_ptr<ArrayList> LargestFillToQuestion(const ArrayList& fill);

// PlaceBlank's pair for a drawn expression. With text 13 "近似值" the sign is "≈" only when the
// result differs from the expression's exact value, and such a question ends with what the rounding
// keeps (integer 14 places); an exact result gets "=".
std::unique_ptr<ArrayList> BlankExpression(const ArrayList& expression, const QuestionTemplate& t);

// The blank pair of the rewriting kind of text 27; null for an unknown kind or unusable places.
std::unique_ptr<ArrayList> GenerateSimplifiedNumber(const QuestionTemplate& t);

}  // namespace pelgrum
