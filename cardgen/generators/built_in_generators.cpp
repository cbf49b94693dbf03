#include "cardgen/generators/expression_selection.h"
#include "cardgen/generators/multiplication_table.h"
#include "cardgen/library/question_generators.h"
#include "cardgen/pages/stroke_questions.h"

namespace pelgrum {

// The question generators arrive one kind at a time; a kind whose slot is still empty fails its card.
QuestionGenerators BuiltInQuestionGenerators() {
    QuestionGenerators generators;
    generators.expression = GenerateExpression;
    generators.strokeQuestion = GenerateStrokeQuestion;
    generators.multiplicationTable = GenerateMultiplicationTable;
    generators.multiplicationMeaning = GenerateMultiplicationMeaning;
    return generators;
}

AttentionGenerators BuiltInAttentionGenerators() {
    return AttentionGenerators();
}

}  // namespace pelgrum
