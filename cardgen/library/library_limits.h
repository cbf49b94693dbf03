// Bounds of the counts that the library files give: a record asking for more than a page can show
// is rejected (its card fails) instead of being generated, and the library checker reports it.
#pragma once
#include <cstdint>
#include <string>

#include "cardgen/library/library_records.h"

namespace pelgrum {

// Questions of one card and question columns of a mathematics or stroke page.
inline constexpr int32_t kMaxQuestionsPerCard = 60;
inline constexpr int32_t kMaxQuestionColumns = 6;
// Rows and columns (integer 0 and 1) of an attention card's drawing.
inline constexpr int32_t kMaxAttentionGridSide = 32;
// Numbers in one question (template integer 4).
inline constexpr int32_t kMaxNumbersPerQuestion = 10;
// Numbers of a listed answer (factors, multiples): more fill more than a question's cell.
inline constexpr int64_t kMaxListedNumbers = 60;
// Larger numbers are not searched for their factors one by one.
inline constexpr int32_t kMaxFactoredNumber = 1000000;

// Empty when the card's counts fit a page, else what is out of range. `attention` selects the
// attention card's own counts (its drawing's rows and columns) over the question columns.
std::string CardLimitProblem(const CardInfo& card, bool attention);
std::string TemplateLimitProblem(const QuestionTemplate& t);
std::string AttentionItemLimitProblem(const AttentionItem& item);

}  // namespace pelgrum
