// The question-kind registries: a template key becomes one question (mathematics and stroke cards)
// or one attention exercise, through the generator named by the key's type text.
#pragma once
#include <cstdint>
#include <string>

#include "cardgen/library/question.h"
#include "cardgen/pages/attention_question.h"

namespace pelgrum {

// True when `out` was filled. `count` reaches only the stroke generator.
bool GenerateQuestion(Question& out, const std::wstring& baseDir, const std::wstring& key, int32_t count);
// Whether a template's question type or an attention item's exercise type names a generator row.
bool IsQuestionType(const std::wstring& type);
bool IsExerciseType(const std::wstring& type);

bool GenerateAttentionQuestion(AttentionQuestion& out, const std::wstring& key, const std::wstring& baseDir);

}  // namespace pelgrum
