#include "cardgen/generators/expression_selection.h"

#include <span>
#include <string>

#include "cardgen/generators/addition_generators.h"
#include "cardgen/generators/division_generators.h"
#include "cardgen/generators/mixed_operations.h"
#include "cardgen/generators/multiplication_generators.h"
#include "cardgen/generators/number_draws.h"
#include "cardgen/generators/subtraction_generators.h"
#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

using ExpressionGenerator = std::unique_ptr<ArrayList> (*)(const QuestionTemplate&);
using StepMaker = std::unique_ptr<ArrayList> (*)(const ArrayList*, const QuestionTemplate&);

struct KindRow {
    const wchar_t* kind;
    ExpressionGenerator generator;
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
    {L"普通减法", GeneratePlainSubtraction},
    {L"普通多位数减法", GenerateMultiDigitSubtraction},
    {L"带0多位数减法", GenerateTrailingZeroSubtraction},
    {L"无借位减法", GenerateNoBorrowSubtraction},
    {L"借位减法", GenerateBorrowSubtraction},
};
constexpr KindRow kFractionSubtractions[] = {
    {L"同分母", GenerateSameDenominatorSubtraction},
    {L"异分母", GenerateUnlikeDenominatorSubtraction},
};
constexpr KindRow kIntegerMultiplications[] = {
    {L"多位数乘法", ProductByDigitCounts},
    {L"带0多位数乘法", GenerateTrailingZeroMultiplication},
};
constexpr KindRow kDecimalMultiplications[] = {
    {L"小数乘整数", GenerateDecimalTimesInteger},
    {L"小数乘小数", GenerateDecimalTimesDecimal},
};
constexpr KindRow kFractionMultiplications[] = {
    {L"分数乘以整数", GenerateFractionTimesInteger},
    {L"分数乘以分数", GenerateFractionTimesFraction},
};
constexpr KindRow kIntegerDivisions[] = {
    {L"表内除法", QuotientByDigitCounts},
    {L"有余数的除法", GenerateDivisionWithRemainder},
    {L"无余数的除法", GenerateExactDivision},
    {L"三个数的无余数除法", GenerateThreeNumberExactDivision},
};
constexpr KindRow kDecimalDivisions[] = {
    {L"小数除整数", GenerateDecimalDividedByInteger},
    {L"小数除小数", GenerateDecimalDividedByDecimal},
};
constexpr KindRow kFractionDivisions[] = {
    {L"分数除以整数", GenerateFractionDividedByInteger},
    {L"整数除以分数", GenerateIntegerDividedByFraction},
    {L"分数除以分数", GenerateFractionByFractionDivision},
};

std::unique_ptr<ArrayList> ByKind(const QuestionTemplate& t, size_t kindField,
                                  std::span<const KindRow> kinds) {
    for (const KindRow& row : kinds)
        if (t.text[kindField] == row.kind) return row.generator(t);
    return nullptr;
}

std::unique_ptr<ArrayList> IntegerAddition(const QuestionTemplate& t) {
    return ByKind(t, 3, kIntegerAdditions);
}
std::unique_ptr<ArrayList> FractionAddition(const QuestionTemplate& t) {
    return ByKind(t, 14, kFractionAdditions);
}
std::unique_ptr<ArrayList> IntegerSubtraction(const QuestionTemplate& t) {
    return ByKind(t, 5, kIntegerSubtractions);
}
std::unique_ptr<ArrayList> FractionSubtraction(const QuestionTemplate& t) {
    return ByKind(t, 14, kFractionSubtractions);
}
std::unique_ptr<ArrayList> IntegerMultiplication(const QuestionTemplate& t) {
    return ByKind(t, 6, kIntegerMultiplications);
}
std::unique_ptr<ArrayList> DecimalMultiplication(const QuestionTemplate& t) {
    if (t.integer[0] >= t.integer[1]) return nullptr;
    return ByKind(t, 24, kDecimalMultiplications);
}
std::unique_ptr<ArrayList> FractionMultiplication(const QuestionTemplate& t) {
    return ByKind(t, 15, kFractionMultiplications);
}
std::unique_ptr<ArrayList> IntegerDivision(const QuestionTemplate& t) {
    return ByKind(t, 12, kIntegerDivisions);
}
std::unique_ptr<ArrayList> DecimalDivision(const QuestionTemplate& t) {
    return ByKind(t, 25, kDecimalDivisions);
}
std::unique_ptr<ArrayList> FractionDivision(const QuestionTemplate& t) {
    return ByKind(t, 16, kFractionDivisions);
}

// A division base that a second operation extends must have a whole quotient: a remainder answer
// ("4......3", or its rounded quotient) cannot be computed on.
std::unique_ptr<ArrayList> DivisionBase(const QuestionTemplate& t) {
    if (t.text[12] == L"有余数的除法") return nullptr;
    return IntegerDivision(t);
}

std::unique_ptr<ArrayList> Joined(std::unique_ptr<ArrayList> base, StepMaker makeStep,
                                  const QuestionTemplate& t) {
    if (!base) return nullptr;
    std::unique_ptr<ArrayList> step = makeStep(base.get(), t);
    return step ? AppendOperation(base.get(), step.get()) : nullptr;
}

std::unique_ptr<ArrayList> Framed(std::unique_ptr<ArrayList> base, const QuestionTemplate& t) {
    if (!base) return nullptr;
    return t.text[22] == L"前追加" ? PrependDivision(base.get(), t) : AppendDivision(base.get(), t);
}

// ( a + b ) r, then the multiplication step sees integer 5 scaled by 10^integer 10.
std::unique_ptr<ArrayList> BracketedTimesStep(ExpressionGenerator makeBase, const QuestionTemplate& t) {
    std::unique_ptr<ArrayList> base = makeBase(t);
    if (!base || base->Count() < 2) return nullptr;
    base->InsertString(0, L"(");
    base->InsertString(base->Count() - 1, L")");
    QuestionTemplate scaled = t;
    for (int32_t i = 0; i < t.integer[10]; ++i) scaled.integer[5] *= 10;
    return Joined(std::move(base), MakeMultiplicationStep, scaled);
}

std::unique_ptr<ArrayList> IntegerAddSubtract(const QuestionTemplate& t) {
    return Joined(IntegerSubtraction(t), MakeAdditionStep, t);
}
std::unique_ptr<ArrayList> DecimalAddSubtract(const QuestionTemplate& t) {
    return Joined(GenerateDecimalSubtraction(t), MakeDecimalAdditionStep, t);
}
std::unique_ptr<ArrayList> FractionAddSubtract(const QuestionTemplate& t) {
    return Joined(FractionSubtraction(t), MakeFractionAdditionStep, t);
}

std::unique_ptr<ArrayList> IntegerAddMultiply(const QuestionTemplate& t) {
    if (t.text[21] == L"有括号") return BracketedTimesStep(IntegerAddition, t);
    return Joined(IntegerMultiplication(t), MakeAdditionStep, t);
}
std::unique_ptr<ArrayList> DecimalAddMultiply(const QuestionTemplate& t) {
    return Joined(DecimalMultiplication(t), MakeDecimalAdditionStep, t);
}

std::unique_ptr<ArrayList> IntegerAddDivide(const QuestionTemplate& t) {
    if (t.text[21] == L"无括号") return Joined(DivisionBase(t), MakeAdditionStep, t);
    return Framed(IntegerAddition(t), t);
}

std::unique_ptr<ArrayList> IntegerSubtractMultiply(const QuestionTemplate& t) {
    if (t.text[21] == L"有括号") return BracketedTimesStep(IntegerSubtraction, t);
    return Joined(IntegerMultiplication(t), MakeSubtractionStep, t);
}
std::unique_ptr<ArrayList> DecimalSubtractMultiply(const QuestionTemplate& t) {
    return Joined(DecimalMultiplication(t), MakeDecimalSubtractionStep, t);
}

std::unique_ptr<ArrayList> IntegerSubtractDivide(const QuestionTemplate& t) {
    if (t.text[21] == L"无括号") return Joined(DivisionBase(t), MakeSubtractionStep, t);
    return Framed(IntegerSubtraction(t), t);
}

std::unique_ptr<ArrayList> IntegerMultiplyDivide(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    if (t.text[21] == L"无括号") {
        if (t.text[22] == L"后追加") {
            std::unique_ptr<ArrayList> base = IntegerMultiplication(t);
            return base ? AppendDivision(base.get(), t) : nullptr;
        }
        return Joined(DivisionBase(t), MakeMultiplicationStep, t);
    }
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        if (CSRandom::Next(0, 5) == 4) {
            // Only a division in front can frame the product; otherwise this draw gives nothing and
            // is made again.
            if (t.text[22] != L"前追加") continue;
            std::unique_ptr<ArrayList> base = IntegerMultiplication(t);
            return base ? PrependDivision(base.get(), t) : nullptr;
        }
        QuestionTemplate own = t;
        std::swap(own.integer[8], own.integer[10]);
        own.integer[5] = 1;
        for (int32_t i = 0; i < own.integer[8] + own.integer[10] - own.integer[9]; ++i) own.integer[5] *= 10;
        return Joined(DivisionBase(own), MakeMultiplicationStep, own);
    }
    return nullptr;
}
std::unique_ptr<ArrayList> DecimalMultiplyDivide(const QuestionTemplate& t) {
    return Joined(DecimalDivision(t), MakeDecimalMultiplicationStep, t);
}

struct OperationRow {
    const wchar_t* operation;
    ExpressionGenerator integer;
    ExpressionGenerator decimal;
    ExpressionGenerator fraction;
};

const OperationRow kOperations[] = {
    {L"加法运算", IntegerAddition, GenerateDecimalAddition, FractionAddition},
    {L"减法运算", IntegerSubtraction, GenerateDecimalSubtraction, FractionSubtraction},
    {L"乘法运算", IntegerMultiplication, DecimalMultiplication, FractionMultiplication},
    {L"除法运算", IntegerDivision, DecimalDivision, FractionDivision},
    {L"加减混合运算", IntegerAddSubtract, DecimalAddSubtract, FractionAddSubtract},
    {L"加乘混合运算", IntegerAddMultiply, DecimalAddMultiply, nullptr},
    {L"加除混合运算", IntegerAddDivide, nullptr, nullptr},
    {L"减乘混合运算", IntegerSubtractMultiply, DecimalSubtractMultiply, nullptr},
    {L"减除混合运算", IntegerSubtractDivide, nullptr, nullptr},
    {L"乘除混合运算", IntegerMultiplyDivide, DecimalMultiplyDivide, nullptr},
};

std::unique_ptr<ArrayList> Run(ExpressionGenerator generator, const QuestionTemplate& t) {
    return generator ? generator(t) : nullptr;
}

}  // namespace

std::unique_ptr<ArrayList> GenerateExpression(const QuestionTemplate& t) {
    if (t.integer[4] < 2) return nullptr;
    for (const OperationRow& row : kOperations) {
        if (t.text[2] != row.operation) continue;
        if (t.text[1] == L"整数") return Run(row.integer, t);
        if (t.text[1] == L"小数") return Run(row.decimal, t);
        if (t.text[1] == L"分数") return Run(row.fraction, t);
        return nullptr;
    }
    return nullptr;
}

}  // namespace pelgrum
