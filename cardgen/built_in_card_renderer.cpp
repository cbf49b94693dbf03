#include "cardgen/card_renderer.h"

namespace pelgrum {

namespace {

// Stands in until the page layout and metafile drawing exist: no card can be drawn, so every card
// fails cleanly without writing a file.
class NoPagesRenderer : public CardRenderer {
  public:
    bool RenderMathCard(GenerationContext&, const CardInfo&, const std::vector<Question>&) override {
        return false;
    }
    bool RenderStrokeCard(GenerationContext&, const CardInfo&, const std::vector<Question>&) override {
        return false;
    }
    bool RenderAttentionCard(GenerationContext&, const CardInfo&, const std::vector<std::wstring>&,
                             const std::vector<AttentionQuestion>&) override {
        return false;
    }
};

}  // namespace

std::unique_ptr<CardRenderer> BuiltInCardRenderer() {
    return std::make_unique<NoPagesRenderer>();
}

}  // namespace pelgrum
