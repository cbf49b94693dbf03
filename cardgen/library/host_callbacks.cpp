/*
 * Defines the two lookup pointers declared in the header; both stay null until set.
 */
#include "cardgen/library/host_callbacks.h"

namespace pelgrum {

BihuaFunc g_strokeKindsCallback = nullptr;
BihuaFunc g_glyphOutlineCallback = nullptr;

}  // namespace pelgrum
