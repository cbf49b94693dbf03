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

CardCategory CardCategoryOf(const std::wstring& cardName);

// Loads the library tables (each only while empty), then makes the card. True when the questions
// were generated and both pages written; false leaves no file behind.
bool GenerateTikaCard(const std::wstring& baseDir, const std::wstring& cardName, const CardRequest& request);
bool GenerateCard(const std::wstring& cardName, GenerationContext& context, const CardRequest& request);

bool GenerateMathQuestions(GenerationContext& context, const CardInfo& card,
                           std::vector<Question>& questions);
bool GenerateStrokeQuestions(GenerationContext& context, const CardInfo& card,
                             std::vector<Question>& questions);
bool GenerateAttentionQuestions(GenerationContext& context, const CardInfo& card,
                                std::vector<AttentionQuestion>& questions);

}  // namespace pelgrum
