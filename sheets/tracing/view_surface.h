// The seam between the view and the tracing page: the view owns the widget and its back buffer
// (the picture its paint shows); the page and the stroke animation thread draw into that buffer
// under the drawing lock and ask the view to show it again.
#pragma once

#include <memory>

#include "platform/gdi/qpainter_dc.h"

class ViewSurface {
  public:
    virtual ~ViewSurface() = default;
    // Called with g_drawLock held: the view's back buffer, or null while it has none.
    virtual kvr::Bitmap* BackBuffer() = 0;
    // From any thread: the view should repaint from its back buffer.
    virtual void RequestRepaint() = 0;
    // On the user-interface thread, without g_drawLock: show the back buffer before returning
    // (the frames of a page turn).
    virtual void RepaintNow() = 0;
};

// A memory device context over the view's back buffer for as long as it lives; make it with
// g_drawLock held and let it go before releasing the lock. Draws nothing when there is no buffer.
class SurfaceDC : public kvr::MemoryDC {
  public:
    explicit SurfaceDC(ViewSurface& surface);
    ~SurfaceDC() override;
};
