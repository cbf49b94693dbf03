// Fitting a mathematics card to its page: the questions are measured with the fonts they are drawn
// in, and the card gets the roomiest layout in which every question side lies inside its cell.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"
#include "cardgen/pages/math_sheet.h"
#include "cardgen/pages/page_layout.h"

namespace pelgrum {

// Lays the card out as LayoutMathPage does, trying in this order until every question fits: the
// card's columns and size, fewer columns, the same with wrapped rows, then smaller sizes. A card
// that fits nowhere gets one wrapped column at the smallest size.
BodyText LayoutFittingMathPage(RegionList& regions, const CardInfo& card, PageLayout& layout,
                               int32_t pageWidth, int32_t pageHeight, const std::wstring& baseDir,
                               float scale, const std::vector<Question>& questions);
// True when both sides of every question, drawn with `body`, keep their text inside their cells.
bool QuestionsFit(const RegionList& regions, const std::vector<Question>& questions,
                  const std::wstring& blankStyle, const BodyText& body);

}  // namespace pelgrum
