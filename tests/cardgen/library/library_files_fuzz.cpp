// Any bytes as each library file end in filled or empty tables, and as a section file in lines.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "cardgen/library/library_files.h"
#include "cardgen/tools/lib_check.h"

using namespace pelgrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    struct ScratchFolder {
        std::filesystem::path base = "/tmp/kvr-fuzz-lib-" + std::to_string(::getpid());
        ScratchFolder() { std::filesystem::create_directories(base / "lib"); }
        ~ScratchFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(base, ignored);
        }
    };
    static const ScratchFolder scratch;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"TiKaInfor.txt", "TikaLib.txt", "ConcentrationLib.txt", "TiXingShuoMing.txt"}) {
        FILE* out = std::fopen((scratch.base / "lib" / name).c_str(), "wb");
        if (!out) return 0;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    const std::wstring base = scratch.base.wstring();
    ClearLibraryTables();
    LoadTiKaInfor(base);
    LoadTikaLib(base);
    LoadConcentrationLib(base);
    for (const auto& [name, card] : g_cardInfoMap)
        if (card.templateKeys.size() > bytes.size() + 1) __builtin_trap();  // keys come from the line
    std::vector<std::wstring> lines;
    std::vector<std::wstring> readings;
    ReadKeyedSection(base, kRulesFile, L"K", lines);
    ReadCharTable(base, kRulesFile, L"K", readings, lines);
    std::vector<std::string> problems;
    CheckLibraryFolder(base, problems);
    ClearLibraryTables();
    return 0;
}
