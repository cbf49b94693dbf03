// Writes the head and bottom pictures of mathematics cards into <folder>/lib/pictureFile/.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cardgen/tools/card_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelgrum-make-pictures <data folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "lib" / "pictureFile";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } pictures[] = {{"head.wmf", pelgrum::DrawHeadPicture()}, {"bottom.wmf", pelgrum::DrawBottomPicture()}};
    for (const auto& picture : pictures) {
        std::ofstream out(folder / picture.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(picture.bytes.data()),
                  static_cast<std::streamsize>(picture.bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", (folder / picture.name).c_str());
            return 1;
        }
    }
    return 0;
}
