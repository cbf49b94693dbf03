// kvr-char-pages: writes the information page of every listed character, at build time, from the
// shipped readings and stroke kinds. The program ships these pages as its local copies.
//   kvr-char-pages HZPY HZBH CHARS OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/text/text_codec.h"
#include "standin/service/char_pages.h"
#include "standin/service/data_files.h"

namespace {

// "character TAB value" lines; "#" starts a comment line.
bool ReadTable(const std::filesystem::path& path, std::map<std::string, std::string>& table) {
    std::string text;
    if (!kvr::standin::ReadFile(path, text)) return false;
    for (const auto& row : kvr::standin::TsvRows(text)) {
        if (row.size() < 2) continue;
        std::string& value = table[row[0]];
        value = row[1];
        for (size_t i = 2; i < row.size(); ++i) value += '\t' + row[i];
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: kvr-char-pages HZPY HZBH CHARS OUT_DIR\n");
        return 2;
    }
    std::map<std::string, std::string> pinyin, strokes;
    std::string chars;
    if (!ReadTable(argv[1], pinyin) || !ReadTable(argv[2], strokes) ||
        !kvr::standin::ReadFile(argv[3], chars)) {
        std::fprintf(stderr, "kvr-char-pages: an input file cannot be read\n");
        return 1;
    }
    const std::filesystem::path out = argv[4];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    int written = 0;
    for (const std::string& character : kvr::standin::PagedCharacters(chars)) {
        const auto reading = pinyin.find(character);
        const auto kinds = strokes.find(character);
        if (reading == pinyin.end() || kinds == strokes.end()) {
            std::fprintf(stderr, "kvr-char-pages: no reading or strokes for %s\n", character.c_str());
            return 1;
        }
        const std::string name =
            kvr::standin::CharPageName(static_cast<char32_t>(kvr::Utf8ToWide(character)[0]));
        std::ofstream page(out / name, std::ios::binary | std::ios::trunc);
        page << kvr::standin::CharPageHtml(character, reading->second, kinds->second);
        if (!page.flush()) {
            std::fprintf(stderr, "kvr-char-pages: %s cannot be written\n", (out / name).c_str());
            return 1;
        }
        ++written;
    }
    std::printf("kvr-char-pages: %d pages\n", written);
    return 0;
}
