/*
 * Each call returns a new PageCardRenderer, owned by the caller, as the built-in renderer.
 */
#include "cardgen/pages/card_renderer.h"
#include "cardgen/pages/page_card_renderer.h"

namespace pelgrum {

std::unique_ptr<CardRenderer> BuiltInCardRenderer() {
    return std::make_unique<PageCardRenderer>();
}

}  // namespace pelgrum
