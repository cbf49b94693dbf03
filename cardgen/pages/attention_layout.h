// Page layout of attention cards: the title, the rules heading and the rules text at the top, then
// the exercise block(s) of the card's layout kind, each a preset in design units.
#pragma once
#include <cstdint>

#include "cardgen/library/library_records.h"
#include "cardgen/pages/page_layout.h"

namespace pelgrum {

// Attention layouts receive scale = 4960 / page width and convert a measure k as trunc(k / scale).
int32_t Unscaled(int32_t designUnits, float scale);

// Appends the title, rules heading and rules text blocks (n rules lines) and stores them in the
// layout's head, middle and bottom slots.
void LayoutAttentionHeader(RegionList& regions, PageLayout& layout, float scale, int32_t rulesLines);

// RegionList = [title, rules heading, rules text, exercise block(s) by the card's text 3].
void LayoutAttentionPage(RegionList& regions, PageLayout& layout, int32_t rulesLines, const CardInfo& card,
                         float scale);

}  // namespace pelgrum
