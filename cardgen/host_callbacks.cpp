#include "cardgen/host_callbacks.h"

namespace pelgrum {

// Kept in the core, beside the stroke questions that call them; SetBihuaFunc writes them.
BihuaFunc g_strokeKindsCallback = nullptr;
BihuaFunc g_glyphOutlineCallback = nullptr;

}  // namespace pelgrum
