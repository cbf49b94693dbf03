// The one bound on every redraw loop of the question generators: a template whose ranges no draw
// can satisfy fails its question after this many attempts instead of looping for ever.
#pragma once
#include <cstdint>

namespace pelgrum {

inline constexpr int32_t kMaxRedrawAttempts = 10000;

}  // namespace pelgrum
