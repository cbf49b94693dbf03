// The one bound of every redraw loop of the card generators: a question whose acceptance test has
// not held after this many draws fails (null) instead of looping on.
#pragma once
#include <cstdint>

namespace pelgrum {

inline constexpr int32_t kMaxRedrawAttempts = 100000;

}  // namespace pelgrum
