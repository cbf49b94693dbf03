// The factors-and-multiples questions ("因数和倍数"): the factors of a number, its multiples up to a
// bound, the greatest common divisor or least common multiple of two or three numbers, and a number
// as a product of primes. Each kind makes a text pair [question sentence, filled sentence].
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

std::unique_ptr<Question> GenerateFactorsMultiples(const QuestionTemplate& t);
// Whether the template asks about a set of numbers (最大公约数, 最小公倍数), whose order in the
// question changes nothing: "46和58" asks what "58和46" asks.
bool HasUnorderedNumbers(const QuestionTemplate& t);
// One element per side: the question text ("汉字") and the answer text ("汉字答案"); null unless the
// pair holds exactly two items.
std::unique_ptr<Question> TextPairToQuestion(const ArrayList* pair);

std::unique_ptr<ArrayList> GenerateFactorList(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateMultipleList(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateGreatestCommonDivisor(const QuestionTemplate& t);
std::unique_ptr<ArrayList> GenerateLeastCommonMultiple(const QuestionTemplate& t);
// 分解质因数: a composite number from [integer 0, integer 1), "12=(2×2×3)"; null when the range
// holds no composite number within the redraw bound.
std::unique_ptr<ArrayList> GeneratePrimeFactorization(const QuestionTemplate& t);

}  // namespace pelgrum
