// The seam between the view and the tracing page: the view (deriving from this) owns the widget
// and its back buffer, the picture its paint shows; the page and the stroke animation thread draw
// into that buffer under the drawing lock and ask the view to show it again.
#pragma once

#include <memory>

#include "platform/gdi/qpainter_dc.h"

class ViewSurface {
  public:
    virtual ~ViewSurface();

    // With g_drawLock held: the back buffer, or null while there is none.
    kvr::Bitmap* BackBuffer() const { return buffer_.get(); }
    // With g_drawLock held: a white back buffer of the view's client size in place of the old one.
    void ResizeBackBuffer(int width, int height);
    // With g_drawLock held: the one memory context over the back buffer, shared by every thread
    // that draws into it (a buffer takes one painter at a time). Whoever changes its state (origin,
    // pen, raster operation) puts it back. Draws nothing while there is no buffer.
    kvr::DeviceContext& SurfaceContext();

    // From any thread: the view should repaint from its back buffer.
    virtual void RequestRepaint() = 0;
    // On the user-interface thread, without g_drawLock: show the back buffer before returning
    // (the frames of a page turn).
    virtual void RepaintNow() = 0;

  private:
    std::unique_ptr<kvr::Bitmap> buffer_;
    // Declared after the buffer, so it ends its painter before the buffer goes.
    std::unique_ptr<kvr::MemoryDC> context_;
};
