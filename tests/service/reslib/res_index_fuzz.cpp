// Any bytes, read as the index file of a text resource and of a disc resource, end in entries or a
// clean stop: no crash, no hang, and what a text resource loaded it writes back unchanged.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/text/text_codec.h"
#include "service/reslib/res_kinds.h"
#include "tests/support/fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHome home("reslib");
    static ZtTextResource text(L"fuzztext");
    static ZtDiscResouce disc(L"fuzzdisc", kvr::Utf8ToWide(home.path.string()) + L"/");
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    IndexMap map;
    bool damaged = false;
    {
        std::istringstream in(bytes);
        ReadIndexMap(in, map, damaged);
    }
    // Every entry takes at least eight bytes of the file.
    if (map.size() > size / 8) __builtin_trap();

    text.Delete(L"all");
    {
        std::istringstream in(bytes);
        text.LoadIndex(in);
    }
    if (text.IsDamaged() != damaged) __builtin_trap();
    std::ostringstream saved;
    text.SaveIndex(saved);
    IndexMap again;
    bool damagedAgain = false;
    std::istringstream savedIn(saved.str());
    ReadIndexMap(savedIn, again, damagedAgain);
    if (damagedAgain || again != map) __builtin_trap();

    disc.Delete(L"all");
    disc.PutText(L"seed", L"(1,2)(3,4)");
    {
        std::istringstream in(bytes);
        disc.LoadIndex(in);
    }
    std::wstring value;
    for (const auto& [key, entry] : map) disc.GetText(key, value);
    return 0;
}
