// The seam between the card driver and the page drawing: a renderer lays a card out, draws its
// question and answer pages and writes both files at the context's paths.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/library/question.h"
#include "cardgen/pages/attention_question.h"

namespace pelgrum {

struct GenerationContext;

class CardRenderer {
  public:
    virtual ~CardRenderer() = default;
    // Each returns false when a page could not be drawn or written; the driver then removes the
    // files the renderer marked as opened in the context. Errors may also leave as exceptions; the
    // driver cleans up the same way.
    virtual bool RenderMathCard(GenerationContext& context, const CardInfo& card,
                                const std::vector<Question>& questions) = 0;
    virtual bool RenderStrokeCard(GenerationContext& context, const CardInfo& card,
                                  const std::vector<Question>& questions) = 0;
    virtual bool RenderAttentionCard(GenerationContext& context, const CardInfo& card,
                                     const std::vector<std::wstring>& rulesLines,
                                     const std::vector<AttentionQuestion>& questions) = 0;
};

// The library's own renderer; the driver uses it unless a test has swapped it.
std::unique_ptr<CardRenderer> BuiltInCardRenderer();
CardRenderer& ActiveCardRenderer();

// Swaps the renderer for the lifetime of the object (tests); the renderer stays the caller's.
class ScopedCardRenderer {
  public:
    explicit ScopedCardRenderer(CardRenderer& renderer);
    ~ScopedCardRenderer();
    ScopedCardRenderer(const ScopedCardRenderer&) = delete;
    ScopedCardRenderer& operator=(const ScopedCardRenderer&) = delete;

  private:
    CardRenderer* saved_;
};

}  // namespace pelgrum
