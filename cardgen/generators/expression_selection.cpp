#include "cardgen/generators/expression_selection.h"

#include <span>
#include <string>

#include "cardgen/generators/addition_generators.h"
#include "cardgen/generators/number_draws.h"

namespace pelgrum {

namespace {

using ExpressionGenerator = std::unique_ptr<ArrayList> (*)(const QuestionTemplate&);

// Generators that later question kinds bring are left empty: their questions fail cleanly.
struct KindRow {
    const wchar_t* kind;
    ExpressionGenerator generator;
};

// One cell of the selection: either one generator, or a choice by the kind text in text[kindField].
struct Cell {
    ExpressionGenerator generator = nullptr;
    int kindField = -1;
    std::span<const KindRow> kinds;
    bool needsIntegerRange = false;  // integer 0 < integer 1, else null
};

constexpr Cell Direct(ExpressionGenerator generator) {
    return Cell{generator, -1, {}, false};
}
constexpr Cell ByKind(int kindField, std::span<const KindRow> kinds, bool needsIntegerRange = false) {
    return Cell{nullptr, kindField, kinds, needsIntegerRange};
}
constexpr Cell Empty() {
    return Cell{nullptr, -1, {}, false};
}

struct OperationRow {
    const wchar_t* operation;
    Cell integer;
    Cell decimal;
    Cell fraction;
};

constexpr KindRow kIntegerAdditions[] = {
    {L"普通加法", GeneratePlainAddition},
    {L"普通多位数加法", GenerateMultiDigitAddition},
    {L"带0多位数加法", GenerateTrailingZeroAddition},
    {L"无进位加法", GenerateNoCarryAddition},
    {L"进位加法", GenerateCarryAddition},
};
constexpr KindRow kFractionAdditions[] = {
    {L"同分母", GenerateSameDenominatorAddition},
    {L"异分母", GenerateUnlikeDenominatorAddition},
};
constexpr KindRow kIntegerSubtractions[] = {
    {L"普通减法", nullptr},   {L"普通多位数减法", nullptr}, {L"带0多位数减法", nullptr},
    {L"无借位减法", nullptr}, {L"借位减法", nullptr},
};
constexpr KindRow kFractionSubtractions[] = {{L"同分母", nullptr}, {L"异分母", nullptr}};
constexpr KindRow kIntegerMultiplications[] = {
    {L"多位数乘法", ProductByDigitCounts},
    {L"带0多位数乘法", nullptr},
};
constexpr KindRow kDecimalMultiplications[] = {{L"小数乘整数", nullptr}, {L"小数乘小数", nullptr}};
constexpr KindRow kFractionMultiplications[] = {{L"分数乘以整数", nullptr}, {L"分数乘以分数", nullptr}};
constexpr KindRow kIntegerDivisions[] = {
    {L"表内除法", QuotientByDigitCounts},
    {L"有余数的除法", nullptr},
    {L"无余数的除法", nullptr},
    {L"三个数的无余数除法", nullptr},
};
constexpr KindRow kDecimalDivisions[] = {{L"小数除整数", nullptr}, {L"小数除小数", nullptr}};
constexpr KindRow kFractionDivisions[] = {
    {L"分数除以整数", nullptr}, {L"整数除以分数", nullptr}, {L"分数除以分数", nullptr}};

// Mixed operations join a base expression and one more operation; the step makers they need come
// with the mixed-operation questions, so their cells are empty for now.
const OperationRow kOperations[] = {
    {L"加法运算", ByKind(3, kIntegerAdditions), Direct(GenerateDecimalAddition),
     ByKind(14, kFractionAdditions)},
    {L"减法运算", ByKind(5, kIntegerSubtractions), Empty(), ByKind(14, kFractionSubtractions)},
    {L"乘法运算", ByKind(6, kIntegerMultiplications), ByKind(24, kDecimalMultiplications, true),
     ByKind(15, kFractionMultiplications)},
    {L"除法运算", ByKind(12, kIntegerDivisions), ByKind(25, kDecimalDivisions),
     ByKind(16, kFractionDivisions)},
    {L"加减混合运算", Empty(), Empty(), Empty()},
    {L"加乘混合运算", Empty(), Empty(), Empty()},
    {L"加除混合运算", Empty(), Empty(), Empty()},
    {L"减乘混合运算", Empty(), Empty(), Empty()},
    {L"减除混合运算", Empty(), Empty(), Empty()},
    {L"乘除混合运算", Empty(), Empty(), Empty()},
};

std::unique_ptr<ArrayList> RunCell(const Cell& cell, const QuestionTemplate& t) {
    if (cell.needsIntegerRange && t.integer[0] >= t.integer[1]) return nullptr;
    if (cell.generator) return cell.generator(t);
    if (cell.kindField < 0) return nullptr;
    for (const KindRow& row : cell.kinds) {
        if (t.text[static_cast<size_t>(cell.kindField)] == row.kind) {
            return row.generator ? row.generator(t) : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<ArrayList> GenerateExpression(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    for (const OperationRow& row : kOperations) {
        if (t.text[2] != row.operation) continue;
        if (t.text[1] == L"整数") return RunCell(row.integer, t);
        if (t.text[1] == L"小数") return RunCell(row.decimal, t);
        if (t.text[1] == L"分数") return RunCell(row.fraction, t);
        return nullptr;
    }
    return nullptr;
}

}  // namespace pelgrum
