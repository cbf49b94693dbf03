// Any outline and strip texts (split at the first tab), as the service or a damaged library could
// hand them over: parsing, drawing, hit testing and animating the glyph neither crash nor hang.
#include <cstdint>
#include <string>

#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"
#include "sheets/tracing/trace_glyph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = kvr::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    const size_t tab = text.find(L'\t');
    TraceGlyph glyph;
    glyph.LoadFromTexts(L"字", text.substr(0, tab), tab == std::wstring::npos ? text : text.substr(tab + 1));
    kvr::RecordingDC dc(kvr::DeviceFacts::Screen(800, 800));
    for (const int level : {1, 8}) {
        glyph.SetSizeLevel(level);
        glyph.Draw(dc, 3, 4);
        for (int p = 0; p < 768 / level; p += 37) glyph.HitTest(p, 767 / level - p);
        glyph.ShowExpectedStroke(dc, 0, 0);
    }
    glyph.SetStrokeCanvas(&dc);
    const AnimationContext context{[](int) {}, {}, nullptr};
    for (int s = 0; s <= glyph.StrokeCount() + 1; ++s) glyph.AnimateStroke(s, context);
    glyph.CompleteCurrentStroke(nullptr);
    return 0;
}
