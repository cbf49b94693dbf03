// The generators the question-kind registries call, one slot per generator. A slot left empty makes
// its question kind or exercise type fail cleanly; tests put fakes in the slots.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"
#include "cardgen/pages/attention_question.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

struct QuestionGenerators {
    using ListFromTemplate = std::function<std::unique_ptr<ArrayList>(const QuestionTemplate&)>;
    using QuestionFromTemplate = std::function<std::unique_ptr<Question>(const QuestionTemplate&)>;
    using ListFromList = std::function<std::unique_ptr<ArrayList>(const ArrayList&)>;

    ListFromTemplate expression;  // 算式 and 填写运算符
    std::function<std::unique_ptr<ArrayList>(const QuestionTemplate& t0, const QuestionTemplate& t1)>
        comparison;
    ListFromTemplate numberReadWrite;
    ListFromTemplate unitConversion;
    std::function<std::unique_ptr<Question>(const ArrayList&)> unitConversionToQuestion;
    QuestionFromTemplate operationLaw;
    std::function<std::unique_ptr<Question>(const QuestionTemplate&, int32_t count,
                                            const std::wstring& baseDir)>
        strokeQuestion;
    QuestionFromTemplate fractionTopic;
    std::function<std::unique_ptr<Question>()> multiplicationTable;
    QuestionFromTemplate multiplicationMeaning;
    QuestionFromTemplate numberSort;
    QuestionFromTemplate patternFill;
    ListFromList blankOperators;
    ListFromTemplate largestFill;
    ListFromList largestFillToQuestion;
    ListFromTemplate simplifiedNumber;
    QuestionFromTemplate factorsMultiples;
};

struct AttentionGenerators {
    using FromItem = std::function<bool(const AttentionItem&, AttentionQuestion&)>;
    using FromItemAndFolder =
        std::function<bool(const AttentionItem&, const std::wstring& baseDir, AttentionQuestion&)>;

    std::function<bool(int32_t digitCount, AttentionQuestion&)> readDigits;
    std::function<bool(const std::wstring& sectionKey, const std::wstring& tablePath,
                       const std::wstring& baseDir, AttentionQuestion&)>
        reversedStory;
    FromItem fillDigits;
    FromItem numberGridFill;
    FromItem digitChain;
    FromItemAndFolder figureCount;
    FromItem digitPairCount;
    FromItem findDifferentDigits;
    FromItemAndFolder findSameSequence;
    std::function<bool(AttentionQuestion&, int32_t cellsToEmpty)> sudoku;
};

// The library's own generators; the registries use these unless a test has swapped them.
QuestionGenerators BuiltInQuestionGenerators();
AttentionGenerators BuiltInAttentionGenerators();

const QuestionGenerators& ActiveQuestionGenerators();
const AttentionGenerators& ActiveAttentionGenerators();

// Swaps the generators for the lifetime of the object (tests).
class ScopedGenerators {
  public:
    ScopedGenerators(QuestionGenerators questions, AttentionGenerators attention);
    ~ScopedGenerators();
    ScopedGenerators(const ScopedGenerators&) = delete;
    ScopedGenerators& operator=(const ScopedGenerators&) = delete;

  private:
    QuestionGenerators savedQuestions_;
    AttentionGenerators savedAttention_;
};

}  // namespace pelgrum
