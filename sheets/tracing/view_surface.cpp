#include "sheets/tracing/view_surface.h"

namespace {

kvr::DeviceFacts FactsOf(const kvr::Bitmap* buffer) {
    return buffer != nullptr ? kvr::DeviceFacts::Screen(buffer->Width(), buffer->Height())
                             : kvr::DeviceFacts::Screen(0, 0);
}

}  // namespace

SurfaceDC::SurfaceDC(ViewSurface& surface) : kvr::MemoryDC(FactsOf(surface.BackBuffer())) {
    SelectBitmap(surface.BackBuffer());
}

// Ends the painter while the caller still holds the lock, so no painter outlives it on the buffer.
SurfaceDC::~SurfaceDC() {
    SelectBitmap(nullptr);
}
