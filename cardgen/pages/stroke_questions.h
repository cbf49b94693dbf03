// Stroke questions: distinct characters from a character table, each asked for its number of
// strokes with one stroke highlighted in its glyph; stroke data and outlines come from the host
// through the two registered lookups, and a character the host lacks either for is not asked.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"

namespace pelgrum {

// Five elements a character on each side; up to count characters from the section text 30 of the
// table file text 31, each one the host has stroke kinds and an outline for. Null when the table
// cannot be read or no character has both.
std::unique_ptr<Question> GenerateStrokeQuestion(const QuestionTemplate& t, int32_t count,
                                                 const std::wstring& baseDir);

bool LoadStrokeCharacters(const std::wstring& sectionKey, const std::wstring& tableFile,
                          const std::wstring& baseDir, std::vector<std::wstring>& readings,
                          std::vector<std::wstring>& texts);

// "字:aaaa;" per character, one letter per stroke; a character the host has no strokes for is
// left out; empty without a stroke-kinds lookup.
std::wstring GetStrokeKinds(const std::wstring& text);
// The host's outline of the character; empty when the host has none.
std::wstring GetGlyphOutline(const std::wstring& character);

}  // namespace pelgrum
