// Draws an attention card: the rules at the top of both pages, then the exercise in the style of the
// card's layout kind (text 3) from the blocks of its attention questions, and the footer where the
// child notes the time taken and the errors made.
#pragma once
#include <string>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/pages/attention_question.h"
#include "cardgen/pages/page_layout.h"
#include "cardgen/pages/page_metafiles.h"

namespace pelgrum {

// The layout kinds this drawing knows.
bool IsAttentionLayoutKind(const std::wstring& kind);

// The exercise blocks (regions from index 3 on) that a layout kind draws into.
size_t AttentionExerciseBlocks(const std::wstring& kind);

void DrawAttentionSheet(const std::vector<std::wstring>& rulesLines, PageMetafiles& pages,
                        const CardInfo& card, const std::vector<AttentionQuestion>& questions,
                        const RegionList& regions, float scale);

void DrawRulesPage(bool answerPage, MetafilePage& page, const RegionList& regions,
                   const std::vector<std::wstring>& rulesLines);
void DrawTimeFooter(MetafilePage& page, float scale);

// Start of the last occurrence of `search` in `text`, -1 when there is none.
int32_t LastIndexOf(const std::wstring& text, const std::wstring& search);

}  // namespace pelgrum
