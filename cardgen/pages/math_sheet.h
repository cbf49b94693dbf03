// Drawing of mathematics and stroke cards: each question's elements flow left to right through its
// cell, the question side on the question page and the answer side on the answer page; every
// element kind has its drawer (text, signs, blanks, stacked fractions, answer underlines, glyphs).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"
#include "cardgen/pages/page_layout.h"
#include "cardgen/pages/page_metafiles.h"

namespace pelgrum {

enum class PageKind { kQuestion, kAnswer };

// The body text of a mathematics sheet: the font's pixel height, and whether a row too wide for
// its cell continues on further lines of the cell.
struct BodyText {
    int32_t height = 0;
    bool wrap = false;
};
inline constexpr wchar_t kBodyFace[] = L"宋体";
// The body text the card asks for: its size (real 0), one line a question.
BodyText CardBodyText(const CardInfo& card);

void DrawMathSheet(PageMetafiles& pages, const PageLayout& layout, const std::wstring& baseDir,
                   const CardInfo& card, const std::vector<Question>& questions, const RegionList& regions,
                   bool drawHead, bool drawBottom, const BodyText& body);
void DrawStrokeSheet(PageMetafiles& pages, const CardInfo& card, const RegionList& regions, float scale,
                     const std::vector<Question>& questions);

void DrawCardTitle(PageMetafiles& pages, const std::wstring& title, const kvr::RECT& rect);
void DrawStrokeTitle(MetafilePage& page, const RegionList& regions, const CardInfo& card, float scale,
                     PageKind kind);
void DrawQuestion(const PictureRegion& cell, const Question& question, PageMetafiles& pages,
                  const std::wstring& blankStyle, bool wrap);
// With `wrap`, the elements are set in as many lines as the cell's width needs (a text wider than a
// line is broken where a line may end), each line centred in an equal share of the cell's height.
void DrawElementRow(const kvr::RECT& cell, const ElementList& elements, PageMetafiles& pages,
                    MetafilePage& page, const std::wstring& blankStyle, bool wrap);
// The lines of a wrapped row: whole elements while they fit `width`, a text wider than a line
// broken between characters, but never inside a number and never before a closing bracket or mark.
std::vector<ElementList> WrapElements(int32_t width, const ElementList& elements, PageMetafiles& pages,
                                      const MetafilePage& page, const std::wstring& blankStyle);
// Each drawer moves flow.left past what it drew.
void DrawElement(kvr::RECT& flow, const DisplayElement& element, PageMetafiles& pages, MetafilePage& page,
                 const std::wstring& blankStyle);
void DrawTextElement(PageMetafiles& pages, MetafilePage& page, const DisplayElement& element, bool answer,
                     kvr::RECT& flow);
void DrawSymbol(MetafilePage& page, PageMetafiles& pages, const DisplayElement& element, bool answer,
                kvr::RECT& flow);
void DrawBlank(PageMetafiles& pages, MetafilePage& page, const std::wstring& blankStyle,
               const DisplayElement& element, kvr::RECT& flow);
void DrawFraction(kvr::RECT& flow, MetafilePage& page, PageMetafiles& pages, const DisplayElement& element,
                  bool answer);
void DrawFractionStack(MetafilePage& page, PageMetafiles& pages, const std::wstring& numerator,
                       const std::wstring& denominator, kvr::RECT& flow);
enum class UnderlineForm { kSingleLine, kFraction };
void DrawAnswerUnderline(MetafilePage& page, const std::wstring& text, const kvr::RECT& flow,
                         UnderlineForm form);
// text = outline + ";" + index of the stroke to highlight.
void DrawGlyphOutline(kvr::RECT& flow, MetafilePage& page, const std::wstring& text);

// Text helpers of the drawers.
std::vector<std::wstring> SplitByComma(const std::wstring& text);
// The strokes of an outline "head" + per stroke "n:" and its points; spaces removed.
std::vector<std::wstring> SplitStrokes(const std::wstring& outline);
// "(x,y)" points in outline units (20 to a pixel) moved to the origin, with the midpoint between each
// two neighbours: 2n - 1 points. A point without its "," or ")" ends the list.
std::vector<kvr::POINT> ParseOutlinePoints(const std::wstring& stroke, kvr::POINT origin, int32_t divisor);
std::wstring RemoveSpaces(const std::wstring& text);
std::wstring RepeatText(int32_t count, const std::wstring& text);

}  // namespace pelgrum
