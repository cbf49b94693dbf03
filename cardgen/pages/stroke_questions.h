// Stroke questions: distinct characters from a character table, each asked for its number of
// strokes with one stroke highlighted in its glyph; stroke data and outlines come from the host
// through the two registered lookups, with fixed replacements when the host has none.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"

namespace pelgrum {

// The glyph drawn when the host has no outline for a character: 人 in two strokes.
extern const wchar_t kBuiltInOutline[];

// Five elements a character on each side; count characters from the section text 30 of the table
// file text 31. Null when the table cannot be read or an outline comes back empty.
std::unique_ptr<Question> GenerateStrokeQuestion(const QuestionTemplate& t, int32_t count,
                                                 const std::wstring& baseDir);

bool LoadStrokeCharacters(const std::wstring& sectionKey, const std::wstring& tableFile,
                          const std::wstring& baseDir, std::vector<std::wstring>& readings,
                          std::vector<std::wstring>& texts);

// "字:aaaa;" per character, one letter per stroke; every character "字:hspdz;" when the host lacks
// one of them; empty without a stroke-kinds lookup.
std::wstring GetStrokeKinds(const std::wstring& text);
// The host's outline of the character, or the built-in one.
std::wstring GetGlyphOutline(const std::wstring& character);

}  // namespace pelgrum
