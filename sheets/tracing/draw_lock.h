// The drawing lock: the view holds it for its whole paint, the stroke animation thread for each
// quad it fills, so a paint never shows half a quad.
#pragma once

#include <mutex>

extern std::mutex g_drawLock;
