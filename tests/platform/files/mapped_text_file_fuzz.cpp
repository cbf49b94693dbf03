// Any bytes, read as a text file in every encoding, end in lines or a clean false.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/files/mapped_text_file.h"
#include "platform/text/desc_text.h"
#include "platform/text/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    struct ScratchFile {
        std::string path = "/tmp/kvr-fuzz-mapped-" + std::to_string(::getpid());
        ~ScratchFile() { ::unlink(path.c_str()); }
    };
    static const ScratchFile scratch;
    const std::string& path = scratch.path;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    std::wstring widePath = kvr::Utf8ToWide(path);
    for (int encoding : {0, 1, 2, 3, 4}) {
        MappedTextFile file;
        if (!file.Open(MappedTextFile::kRead, widePath, encoding)) continue;
        std::wstring line;
        size_t lines = 0;
        while (file.ReadLine(line)) {
            // The description parser reads lines of the same files.
            ParseDescText(line);
            if (++lines > size + 1) __builtin_trap();  // every line consumes at least one byte
        }
        file.Close();
    }
    return 0;
}
