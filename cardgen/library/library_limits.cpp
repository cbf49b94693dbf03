#include "cardgen/library/library_limits.h"

#include <algorithm>

namespace pelgrum {

namespace {

using Count = int64_t (*)(const CardInfo&, const AttentionItem&);
using CardMax = int64_t (*)(const CardInfo&);

struct Bound {
    bool layout;  // name is a layout kind (card text 3), else an exercise type (item text 1)
    const wchar_t* name;
    const char* what;
    Count count;
    int64_t min;
    int64_t max;
    CardMax cardMax = nullptr;  // a smaller maximum that the card's grid sets, if any
};

constexpr int64_t I(int32_t v) {
    return v;
}

template <size_t N>
int64_t ItemInt(const CardInfo&, const AttentionItem& a) {
    return a.integer[N];
}
template <size_t N>
int64_t CardInt(const CardInfo& c, const AttentionItem&) {
    return c.integer[N];
}
int64_t ItemCells(const CardInfo&, const AttentionItem& a) {
    return I(a.integer[2]) * a.integer[3];
}
int64_t CardCells(const CardInfo& c) {
    return I(c.integer[0]) * c.integer[1];
}
int64_t CardDigits(const CardInfo& c) {
    return c.integer[1];
}
int64_t Columns(const CardInfo& c, const AttentionItem&) {
    return c.columns;
}
int64_t Questions(const CardInfo& c, const AttentionItem&) {
    return c.questionCount;
}
int64_t RowsOfAllQuestions(const CardInfo& c, const AttentionItem&) {
    return I(c.integer[0]) * c.questionCount;
}

// Measured with the shipped cards' rules, fonts and grids: one more row overlaps the time footer,
// one more column runs off the page's right edge (text or box). Cells the card's grid has no row
// for are not drawn at all (and an answer would count them), so such counts stop at the grid.
constexpr Bound kBounds[] = {
    // 20 digits a line, 18 lines above the footer; a last line under 20 digits is never drawn.
    {false, L"读数字", "digit count", ItemInt<0>, 0, 379},
    {false, L"填数字", "blanks per row", ItemInt<1>, 0, 29},
    {false, L"填数字", "rows", ItemInt<2>, 0, 8},
    {false, L"填数字", "digits per row", ItemInt<3>, 0, 29},
    {false, L"视觉分辨/填数字", "blank rows", ItemInt<1>, 0, 12},
    {false, L"视觉分辨/填数字", "rows", ItemInt<2>, 0, 12},
    {false, L"视觉分辨/填数字", "columns", ItemInt<3>, 0, 12},
    {false, L"视觉分辨/填数字", "cells (rows x columns)", ItemCells, 0, 144, CardCells},
    {false, L"视觉分辨/数图形数目", "rows", ItemInt<2>, 0, 24},
    {false, L"视觉分辨/数图形数目", "columns", ItemInt<3>, 0, 24},
    {false, L"视觉分辨/数图形数目", "figures (rows x columns)", ItemCells, 0, 576, CardCells},
    // No more pairs than the largest grid holds.
    {false, L"视觉分辨/数字串数目", "pairs planted", ItemInt<0>, 0, 17 * 29 / 2},
    {false, L"视觉分辨/数字串数目", "rows", ItemInt<2>, 0, 17},
    {false, L"视觉分辨/数字串数目", "digits per row", ItemInt<3>, 0, 29},
    // The card's integer 1 picks the cell width; two rows of as many digits fit beside each other.
    {false, L"视觉分辨/找不同数字", "digit count", ItemInt<0>, 0, 7, CardDigits},
    {false, L"视觉分辨/找相同序列", "lines per group", ItemInt<0>, 0, 10},
    {false, L"数独", "cells to empty", ItemInt<0>, 0, 81},
    // Questions side by side run off the page; stacked, their rows add up.
    {true, L"单行加减法", "columns", Columns, 1, 1},
    {true, L"单行加减法", "rows (integer 0 x question count)", RowsOfAllQuestions, 0, 9},
    {true, L"单行加减法", "cells per row (integer 1)", CardInt<1>, 0, 24},
    {true, L"双行加减法", "columns", Columns, 1, 1},
    {true, L"双行加减法", "row pairs (integer 0 x question count)", RowsOfAllQuestions, 0, 6},
    {true, L"双行加减法", "cells per row (integer 1)", CardInt<1>, 0, 24},
    {true, L"宫格填数字", "columns", Columns, 1, 1},
    {true, L"宫格填数字", "question count", Questions, 1, 2},
    {true, L"宫格填数字", "grid rows (integer 0 x question count)", RowsOfAllQuestions, 0, 9},
    // Two questions a row; digits wider than their cell from integer 1 = 8 on.
    {true, L"比较数字", "question count", Questions, 1, 28},
    {true, L"比较数字", "digits per row (integer 1)", CardInt<1>, 0, 7},
    {true, L"找相同序列", "groups per row (integer 1)", CardInt<1>, 0, 3},
};

std::string OutOfRange(const char* what, int64_t value, int64_t min, int64_t max) {
    return std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(min) + ".." +
           std::to_string(max);
}

// The first bound of the given side whose name matches, that its count breaks.
std::string BoundsProblem(bool layout, const std::wstring& name, const CardInfo* card,
                          const AttentionItem& item) {
    static const CardInfo kNoCard;
    for (const Bound& bound : kBounds) {
        if (bound.layout != layout || name != bound.name) continue;
        if (!card && bound.cardMax) continue;
        const int64_t max = bound.cardMax ? std::min(bound.max, bound.cardMax(*card)) : bound.max;
        const int64_t value = bound.count(card ? *card : kNoCard, item);
        if (value < bound.min || value > max) return OutOfRange(bound.what, value, bound.min, max);
    }
    return {};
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
        return BoundsProblem(true, card.text[3], &card, AttentionItem());
    }
    if (card.columns < 1 || card.columns > kMaxQuestionColumns)
        return OutOfRange("columns", card.columns, 1, kMaxQuestionColumns);
    return {};
}

std::string TemplateLimitProblem(const QuestionTemplate& t) {
    if (t.integer[4] > kMaxNumbersPerQuestion)
        return OutOfRange("numbers per question (integer 4)", t.integer[4], 0, kMaxNumbersPerQuestion);
    // The factors and multiples kinds (text 28) list numbers of [integer 0, integer 1): 0 has no
    // list to give and a negative number no multiples up to a bound.
    const bool factors = t.text[28] == L"因数";
    const bool multiples = t.text[28] == L"倍数";
    if ((factors || multiples) && t.integer[0] < 1)
        return "smallest number (integer 0) " + std::to_string(t.integer[0]) + " is below 1";
    if (factors && I(t.integer[1]) - 1 > kMaxFactoredNumber)
        return OutOfRange("largest number to factor (integer 1 - 1)", I(t.integer[1]) - 1, 1,
                          kMaxFactoredNumber);
    if (multiples && t.integer[5] / t.integer[0] > kMaxListedNumbers)
        return "multiples up to " + std::to_string(t.integer[5]) + " (integer 5) of " +
               std::to_string(t.integer[0]) + " (integer 0) are more than " +
               std::to_string(kMaxListedNumbers);
    return {};
}

std::string AttentionItemLimitProblem(const AttentionItem& item, const CardInfo* card) {
    return BoundsProblem(false, item.text[1], card, item);
}

}  // namespace pelgrum
