// The two lookups the host registers with SetBihuaFunc; the stroke questions call them.
#pragma once
#include "cardgen/pelgrum.h"

namespace pelgrum {

extern BihuaFunc g_strokeKindsCallback;
extern BihuaFunc g_glyphOutlineCallback;

}  // namespace pelgrum
