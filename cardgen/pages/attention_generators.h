// The attention exercises: each generator fills one AttentionQuestion with the text blocks of its
// question page and its answer page. False means the exercise could not be made, which fails the
// card; every redraw loop here shares the library's redraw bound.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "cardgen/library/library_records.h"
#include "cardgen/pages/attention_question.h"

namespace pelgrum {

bool GenerateReadDigits(int32_t digitCount, AttentionQuestion& out);
bool GenerateReversedStory(const std::wstring& sectionKey, const std::wstring& tablePath,
                           const std::wstring& baseDir, AttentionQuestion& out);
bool GenerateFillDigits(const AttentionItem& item, AttentionQuestion& out);
bool GenerateNumberGridFill(const AttentionItem& item, AttentionQuestion& out);
bool GenerateDigitChain(const AttentionItem& item, AttentionQuestion& out);
bool GenerateFigureCount(const AttentionItem& item, const std::wstring& baseDir, AttentionQuestion& out);
bool GenerateDigitPairCount(const AttentionItem& item, AttentionQuestion& out);
bool GenerateFindDifferentDigits(const AttentionItem& item, AttentionQuestion& out);
bool GenerateFindSameSequence(const AttentionItem& item, const std::wstring& baseDir, AttentionQuestion& out);
// A puzzle with one solution and up to `cellsToEmpty` empty cells (fewer when more would admit
// a second solution); the answer is that solution.
bool GenerateSudoku(AttentionQuestion& out, int32_t cellsToEmpty);

// Non-overlapping occurrences of `pattern` in `text`.
int32_t CountOccurrences(const std::wstring& pattern, const std::wstring& text);
// Three rounds of taking one character out and putting it back at a drawn place.
std::wstring ScrambleSequence(const std::wstring& text);

}  // namespace pelgrum
