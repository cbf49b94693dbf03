// Outlines come from the host's resource library: whatever text arrives, drawing it ends and stays
// on the page's integers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cardgen/pages/math_sheet.h"
#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kvr::FixedMetrics metrics;
    pelgrum::MetafilePage page;
    page.dc = std::make_unique<kvr::RecordingDC>(pelgrum::ReferenceScreenFacts(), &metrics);
    std::wstring text = kvr::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    if (text.find(L';') == std::wstring::npos) text += L";1";
    kvr::RECT flow{100, 50, 400, 120};
    pelgrum::DrawGlyphOutline(flow, page, text);
    return 0;
}
