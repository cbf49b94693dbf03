#include "cardgen/question_generators.h"

namespace pelgrum {

// The question generators arrive one kind at a time; a kind whose slot is still empty fails its card.
QuestionGenerators BuiltInQuestionGenerators() {
    return QuestionGenerators();
}

AttentionGenerators BuiltInAttentionGenerators() {
    return AttentionGenerators();
}

}  // namespace pelgrum
