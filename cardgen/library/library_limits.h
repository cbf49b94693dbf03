// Bounds of the counts that the library files give: a record asking for more than a page can show
// is rejected (its card fails) instead of being generated, and the library checker reports it.
// The bounds were measured on the 496 x 702 card with the program's fonts.
#pragma once
#include <cstdint>
#include <string>

#include "cardgen/library/library_records.h"

namespace pelgrum {

// Questions of one card and question columns of a mathematics or stroke page.
inline constexpr int32_t kMaxQuestionsPerCard = 60;
inline constexpr int32_t kMaxQuestionColumns = 6;
// Rows and columns (integer 0 and 1) of an attention card's drawing, whatever its layout kind.
inline constexpr int32_t kMaxAttentionGridSide = 32;
// Numbers in one question (template integer 4): with eight, sums, differences and common
// denominators no longer come out, or the question no longer fits its row.
inline constexpr int32_t kMaxNumbersPerQuestion = 7;
// Numbers of a listed answer (factors, multiples): more fill more than a question's cell.
inline constexpr int64_t kMaxListedNumbers = 60;
// 7560 is the first number with more than kMaxListedNumbers factors (64): every number up to
// this one can be listed.
inline constexpr int32_t kMaxFactoredNumber = 7559;

// Empty when the card's counts fit a page, else what is out of range. `attention` selects the
// attention card's own counts (its drawing's rows and columns, by layout kind) over the question
// columns.
std::string CardLimitProblem(const CardInfo& card, bool attention);
std::string TemplateLimitProblem(const QuestionTemplate& t);
// The exercise's counts; with a card, also those that must fit the card's grid.
std::string AttentionItemLimitProblem(const AttentionItem& item, const CardInfo* card = nullptr);

}  // namespace pelgrum
