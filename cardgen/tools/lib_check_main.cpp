// pelgrum-lib-check FOLDER: checks the library files under FOLDER/lib; exit status 1 on problems.
#include <cstdio>

#include "cardgen/tools/lib_check.h"
#include "platform/text/text_codec.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelgrum-lib-check FOLDER   (checks FOLDER/lib)\n");
        return 2;
    }
    std::vector<std::string> problems;
    bool ok = pelgrum::CheckLibraryFolder(kvr::Utf8ToWide(argv[1]), problems);
    for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
    return ok ? 0 : 1;
}
