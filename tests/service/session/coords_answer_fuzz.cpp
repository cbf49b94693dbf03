// Any text, read as a coordinate answer of the service and stored entry by entry, then handed to
// the card generator as a labelled outline: no crash, no hang, and every stored entry is a text
// the outline reader turns into "#c#…" or nothing.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/text/text_codec.h"
#include "service/reslib/res_lib.h"
#include "service/session/cache_updaters.h"
#include "service/session/local_cache.h"
#include "service/session/local_card_maker.h"
#include "tests/support/fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHome home("coords");
    // "content" is an in-memory text resource: the answers need not touch the disc.
    static KVRResLib lib(kvr::Utf8ToWide(home.path.string()) + L"/lib/");
    const std::wstring answer = kvr::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    lib.FindResource(kResContent)->Delete(L"all");
    Refresh_StoreCoords(lib, answer, kResContent, L"楷体");

    const size_t hash = answer.find(L'#');
    for (wchar_t c : answer.substr(0, hash)) {
        std::wstring stored;
        if (!lib.GetText(kResContent, CoordsKey(c, L"楷体"), stored)) __builtin_trap();
        const std::wstring labelled = LabelledOutline(c, stored);
        if (!labelled.empty() && labelled.compare(0, 3, L"#" + std::wstring(1, c) + L"#") != 0)
            __builtin_trap();
    }
    return 0;
}
