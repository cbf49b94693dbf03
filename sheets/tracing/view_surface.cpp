/*
 * Holds the view's back buffer and the one memory context over it. The context is built lazily on
 * first request and dropped whenever the buffer is replaced.
 */
#include "sheets/tracing/view_surface.h"

ViewSurface::~ViewSurface() = default;

void ViewSurface::ResizeBackBuffer(int width, int height) {
    context_.reset();
    buffer_ = kvr::Bitmap::Create(width, height);
}

kvr::DeviceContext& ViewSurface::SurfaceContext() {
    if (!context_) {
        const kvr::Bitmap* buffer = buffer_.get();
        context_ = std::make_unique<kvr::MemoryDC>(
            buffer != nullptr ? kvr::DeviceFacts::Screen(buffer->Width(), buffer->Height())
                              : kvr::DeviceFacts::Screen(0, 0));
        context_->SelectBitmap(buffer_.get());
    }
    return *context_;
}
