// The law-of-operation question ("运算定律"): an addition or multiplication of two operands and the
// same operation with the operands exchanged (the commutative law, "交换律") for the child to write.
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

// Null for another law, an operation other than addition or multiplication (7 - 2 = 2 - 7 is not
// true), more or fewer than two operands, or when the expression cannot be drawn.
std::unique_ptr<Question> GenerateOperationLaw(const QuestionTemplate& t);
// [a, sign, b, result] to "a sign b = ( ) sign ( )" with the answer "a sign b = b sign a".
std::unique_ptr<Question> CommutativeLawToQuestion(const ArrayList* expression);

}  // namespace pelgrum
