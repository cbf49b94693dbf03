/*
 * Keeps one process-wide active card renderer: a function-local static slot starts at the built-in
 * renderer, and ScopedCardRenderer swaps it and puts back the previous pointer when destroyed.
 */
#include "cardgen/pages/card_renderer.h"

namespace pelgrum {

namespace {

CardRenderer*& ActiveSlot() {
    static std::unique_ptr<CardRenderer> builtIn = BuiltInCardRenderer();
    static CardRenderer* active = builtIn.get();
    return active;
}

}  // namespace

CardRenderer& ActiveCardRenderer() {
    return *ActiveSlot();
}

ScopedCardRenderer::ScopedCardRenderer(CardRenderer& renderer) : saved_(ActiveSlot()) {
    ActiveSlot() = &renderer;
}

ScopedCardRenderer::~ScopedCardRenderer() {
    ActiveSlot() = saved_;
}

}  // namespace pelgrum
