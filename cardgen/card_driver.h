// The card generation driver: a card name of the catalogue becomes a question page and an answer
// page, by the card's category (mathematics, strokes, attention).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"
#include "cardgen/pages/attention_question.h"
#include "cardgen/pages/page_layout.h"

namespace pelgrum {

// One per GenerateTika call.
struct GenerationContext {
    bool drawHeadPicture = false;
    bool drawBottomPicture = false;
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    float scale = 1.0f;  // pageWidth / 4960; 4960 / pageWidth on attention cards
    PageLayout layout;
    std::wstring baseDir;  // the program folder that holds "lib", no trailing separator
    std::wstring questionPath;
    std::wstring answerPath;
    // Set by the renderer for each page file it opened for writing: a card that fails removes
    // these and nothing else that stands at its paths.
    bool questionFileOpened = false;
    bool answerFileOpened = false;
};

// The arguments of GenerateTika after the card name that reach the driver.
struct CardRequest {
    std::wstring questionPath;
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    std::wstring answerPath;
    bool drawHeadPicture = false;
    bool drawBottomPicture = false;
};

enum class CardCategory { kNone = 0, kMath = 1, kStrokes = 2, kAttention = 3 };

inline constexpr int32_t kDesignPageWidth = 4960;
inline constexpr int32_t kStrokeElementsPerQuestion = 5;

// The page sizes cards are laid out on, in pixels (IsCardPageSize holds the whole rule):
// - at least the program's own page width, A4 at 60 pixels per inch: the catalogue gives the
//   mathematics and stroke fonts in pixels of that page, so a narrower page has no room for them;
// - at least as tall as a Letter sheet of its width, the squatter of the usual papers, each side
//   rounded to whole pixels: much of a card is placed in proportion to the width, so a shorter
//   page cuts it off;
// - at most 32767 high, and so at most 25320 wide: every coordinate stays within 16 bits, and the
//   layout's products (a side by the A4 millimetres or the design width, the metafile frame in
//   hundredths of a millimetre, one coordinate by another) stay well within int32.
inline constexpr int32_t kMinPageWidth = 496;
// Letter's 8.5 by 11 inches.
inline constexpr int32_t kSquattestPageWidth = 17;
inline constexpr int32_t kSquattestPageHeight = 22;
inline constexpr int32_t kMaxPageHeight = 32767;

bool IsCardPageSize(int32_t pageWidth, int32_t pageHeight);

CardCategory CardCategoryOf(const std::wstring& cardName);

// Loads the library tables of `baseDir` (each once per folder), then makes the card. True when the
// tables were read, the questions generated and both pages written; false leaves no file behind.
bool GenerateTikaCard(const std::wstring& baseDir, const std::wstring& cardName, const CardRequest& request);
// False, before anything is generated, for a page size outside the bounds above or for one path (or
// one file) given for both pages.
bool GenerateCard(const std::wstring& cardName, GenerationContext& context, const CardRequest& request);

bool GenerateMathQuestions(GenerationContext& context, const CardInfo& card,
                           std::vector<Question>& questions);
bool GenerateStrokeQuestions(GenerationContext& context, const CardInfo& card,
                             std::vector<Question>& questions);
bool GenerateAttentionQuestions(GenerationContext& context, const CardInfo& card,
                                std::vector<AttentionQuestion>& questions);

}  // namespace pelgrum
