// The fraction questions ("分数相关"): reducing, common denominators, reciprocals, mixed and improper
// fractions, and conversions between fractions, decimals and percentages. Every answer is exact; a
// conversion rounded to the template's places is shown with "约等号" instead of "等号".
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"

namespace pelgrum {

// Picks the topic by text 17; null for an unknown topic or a template that can give no question.
std::unique_ptr<Question> GenerateFractionTopic(const QuestionTemplate& t);

std::unique_ptr<Question> GenerateFractionReduction(const QuestionTemplate& t);
std::unique_ptr<Question> GenerateCommonDenominator(const QuestionTemplate& t);
std::unique_ptr<Question> GenerateReciprocal(const QuestionTemplate& t);
std::unique_ptr<Question> GenerateMixedImproper(const QuestionTemplate& t);
std::unique_ptr<Question> GenerateDecimalFraction(const QuestionTemplate& t);
std::unique_ptr<Question> GenerateDecimalPercent(const QuestionTemplate& t);
std::unique_ptr<Question> GenerateFractionPercent(const QuestionTemplate& t);

}  // namespace pelgrum
