// Fuzz target of the EMF reader and player: any bytes are loaded and, when accepted, played at
// the picture's own size and stretched onto the recording context, and played into the metafile
// writer and onto a canvas, the other two places played pictures reach.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/emf_player.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/font.h"
#include "platform/gdi/qpainter_dc.h"
#include "platform/gdi/recording_dc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kvr::FixedMetrics metrics;
    static const bool gui = kvr::EnsureGuiApplication();
    std::unique_ptr<kvr::EnhMetaFile> emf = kvr::EnhMetaFile::FromBytes({data, size});
    if (!emf) return 0;
    const kvr::DeviceFacts facts = kvr::DeviceFacts::Screen(1000, 1000);
    kvr::RecordingDC dc(facts, &metrics);
    kvr::PlayEnhMetaFile(dc, *emf, kvr::RECT{0, 0, 496, 702});
    kvr::PlayEnhMetaFile(dc, *emf, kvr::RECT{-50, 20, 4960, 7016});
    kvr::EmfDC writer(kvr::RECT{0, 0, 13123, 18574}, facts, &metrics);
    kvr::PlayEnhMetaFile(writer, *emf, kvr::RECT{0, 0, 496, 702});
    writer.Finish();
    if (gui) {
        kvr::MemoryDC canvas(facts, 124, 176, &metrics);
        kvr::PlayEnhMetaFile(canvas, *emf, kvr::RECT{0, 0, 124, 176});
    }
    return 0;
}
