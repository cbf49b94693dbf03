/*
 * Fills the two tables of generator functions: QuestionGenerators for the arithmetic and topic
 * question kinds, and AttentionGenerators for the attention pages. Each builder default-constructs
 * its table, binds one function from the included headers to each slot it names, and returns the
 * table by value. Every call therefore yields a fresh table that its caller owns.
 */
#include "cardgen/generators/comparison_questions.h"
#include "cardgen/generators/expression_selection.h"
#include "cardgen/generators/factors_multiples.h"
#include "cardgen/generators/fill_and_simplify.h"
#include "cardgen/generators/fraction_topics.h"
#include "cardgen/generators/multiplication_table.h"
#include "cardgen/generators/number_read_write.h"
#include "cardgen/generators/number_sort.h"
#include "cardgen/generators/operation_law.h"
#include "cardgen/generators/pattern_fill.h"
#include "cardgen/generators/unit_conversion.h"
#include "cardgen/library/question_generators.h"
#include "cardgen/pages/attention_generators.h"
#include "cardgen/pages/stroke_questions.h"

namespace pelgrum {

// The question generators arrive one kind at a time; a kind whose slot is still empty fails its card.
QuestionGenerators BuiltInQuestionGenerators() {
    // Any slot not assigned below keeps whatever a default-constructed QuestionGenerators holds.
    QuestionGenerators generators;
    generators.expression = GenerateExpression;
    generators.comparison = GenerateComparison;
    generators.strokeQuestion = GenerateStrokeQuestion;
    generators.multiplicationTable = GenerateMultiplicationTable;
    generators.multiplicationMeaning = GenerateMultiplicationMeaning;
    generators.numberReadWrite = GenerateNumberReadWrite;
    generators.unitConversion = GenerateUnitConversion;
    // Unit conversion and largest fill each fill two slots: their generator and a separate
    // ToQuestion function bound next to it.
    generators.unitConversionToQuestion = UnitConversionToQuestion;
    generators.operationLaw = GenerateOperationLaw;
    generators.numberSort = GenerateNumberSort;
    generators.patternFill = GeneratePatternFill;
    generators.factorsMultiples = GenerateFactorsMultiples;
    generators.fractionTopic = GenerateFractionTopic;
    generators.blankOperators = BlankOperators;
    generators.largestFill = GenerateLargestFill;
    generators.largestFillToQuestion = LargestFillToQuestion;
    generators.simplifiedNumber = GenerateSimplifiedNumber;
    return generators;
}

AttentionGenerators BuiltInAttentionGenerators() {
    // Ten attention slots are filled in the same way from the included page headers.
    AttentionGenerators generators;
    generators.readDigits = GenerateReadDigits;
    generators.reversedStory = GenerateReversedStory;
    generators.fillDigits = GenerateFillDigits;
    generators.numberGridFill = GenerateNumberGridFill;
    generators.digitChain = GenerateDigitChain;
    generators.figureCount = GenerateFigureCount;
    generators.digitPairCount = GenerateDigitPairCount;
    generators.findDifferentDigits = GenerateFindDifferentDigits;
    generators.findSameSequence = GenerateFindSameSequence;
    generators.sudoku = GenerateSudoku;
    return generators;
}

}  // namespace pelgrum
