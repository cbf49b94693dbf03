#include "cardgen/library/library_limits.h"

#include <algorithm>

namespace pelgrum {

namespace {

struct Bound {
    const wchar_t* type;  // exercise type (attention item text 1)
    int field;            // attention item integer
    int32_t min;
    int32_t max;
    const char* what;
};

// The attention sheets draw a cell per digit, figure or number: 28 cells fill a row of the
// narrowest preset and a little over 20 rows fill the page below the rules.
constexpr Bound kAttentionBounds[] = {
    {L"读数字", 0, 0, 500, "digit count"},
    {L"填数字", 1, 0, 28, "blanks per row"},
    {L"填数字", 2, 0, 24, "rows"},
    {L"填数字", 3, 0, 28, "digits per row"},
    {L"视觉分辨/填数字", 1, 0, 12, "blank rows"},
    {L"视觉分辨/填数字", 2, 0, 12, "rows"},
    {L"视觉分辨/填数字", 3, 0, 12, "columns"},
    {L"视觉分辨/数图形数目", 2, 0, 24, "rows"},
    {L"视觉分辨/数图形数目", 3, 0, 24, "columns"},
    {L"视觉分辨/数字串数目", 0, 0, 600, "pairs planted"},
    {L"视觉分辨/数字串数目", 2, 0, 24, "rows"},
    {L"视觉分辨/数字串数目", 3, 0, 28, "digits per row"},
    {L"视觉分辨/找不同数字", 0, 0, 20, "digit count"},
    {L"视觉分辨/找相同序列", 0, 0, 12, "lines per group"},
    {L"数独", 0, 0, 81, "cells to empty"},
};

std::string OutOfRange(const char* what, int32_t value, int32_t min, int32_t max) {
    return std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(min) + ".." +
           std::to_string(max);
}

}  // namespace

std::string CardLimitProblem(const CardInfo& card, bool attention) {
    if (card.questionCount < 1 || card.questionCount > kMaxQuestionsPerCard)
        return OutOfRange("question count", card.questionCount, 1, kMaxQuestionsPerCard);
    if (attention) {
        for (int i = 0; i < 2; ++i) {
            if (card.integer[i] < 0 || card.integer[i] > kMaxAttentionGridSide)
                return OutOfRange(i == 0 ? "integer 0" : "integer 1", card.integer[i], 0,
                                  kMaxAttentionGridSide);
        }
    } else if (card.columns < 1 || card.columns > kMaxQuestionColumns) {
        return OutOfRange("columns", card.columns, 1, kMaxQuestionColumns);
    }
    return {};
}

std::string TemplateLimitProblem(const QuestionTemplate& t) {
    if (t.integer[4] > kMaxNumbersPerQuestion)
        return OutOfRange("numbers per question (integer 4)", t.integer[4], 0, kMaxNumbersPerQuestion);
    // The factors and multiples kinds (text 28) list numbers up to a bound.
    if (t.text[28] == L"因数" && t.integer[1] - 1 > kMaxFactoredNumber)
        return OutOfRange("largest number to factor (integer 1 - 1)", t.integer[1] - 1, 1,
                          kMaxFactoredNumber);
    if (t.text[28] == L"倍数" && t.integer[5] / std::max(t.integer[0], 1) > kMaxListedNumbers)
        return "multiples up to " + std::to_string(t.integer[5]) + " (integer 5) of " +
               std::to_string(std::max(t.integer[0], 1)) + " (integer 0) are more than " +
               std::to_string(kMaxListedNumbers);
    return {};
}

std::string AttentionItemLimitProblem(const AttentionItem& item) {
    for (const Bound& bound : kAttentionBounds) {
        if (item.text[1] != bound.type) continue;
        const int32_t value = item.integer[static_cast<size_t>(bound.field)];
        if (value < bound.min || value > bound.max)
            return OutOfRange(bound.what, value, bound.min, bound.max);
    }
    return {};
}

}  // namespace pelgrum
