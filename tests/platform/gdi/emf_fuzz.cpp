// Fuzz target of the EMF reader and player: any bytes are loaded and, when accepted, played at
// the picture's own size and stretched.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/emf_player.h"
#include "platform/gdi/recording_dc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kvr::FixedMetrics metrics;
    std::unique_ptr<kvr::EnhMetaFile> emf = kvr::EnhMetaFile::FromBytes({data, size});
    if (!emf) return 0;
    kvr::RecordingDC dc(kvr::DeviceFacts::Screen(1000, 1000), &metrics);
    kvr::PlayEnhMetaFile(dc, *emf, kvr::RECT{0, 0, 496, 702});
    kvr::PlayEnhMetaFile(dc, *emf, kvr::RECT{-50, 20, 4960, 7016});
    return 0;
}
