// The library's card renderer: lays the page out, records the question and answer pages and writes
// them at the context's paths.
#pragma once
#include "cardgen/pages/card_renderer.h"
#include "cardgen/pages/page_metafiles.h"

namespace pelgrum {

class PageCardRenderer : public CardRenderer {
  public:
    // An empty recorder writes enhanced metafiles; tests pass their own.
    explicit PageCardRenderer(PageRecorderFactory recorder = {}) : recorder_(std::move(recorder)) {}

    bool RenderMathCard(GenerationContext& context, const CardInfo& card,
                        const std::vector<Question>& questions) override;
    bool RenderStrokeCard(GenerationContext& context, const CardInfo& card,
                          const std::vector<Question>& questions) override;
    // Fails a card whose layout kind or size has no preset for its exercise.
    bool RenderAttentionCard(GenerationContext& context, const CardInfo& card,
                             const std::vector<std::wstring>& rulesLines,
                             const std::vector<AttentionQuestion>& questions) override;

  private:
    PageRecorderFactory recorder_;
};

}  // namespace pelgrum
