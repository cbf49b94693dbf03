// kvr-char-pages: writes the information page of every listed character, at build time, from the
// shipped readings and stroke kinds. The program ships these pages as its local copies.
//   kvr-char-pages HZPY HZBH CHARS OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/text/text_codec.h"
#include "standin/service/char_pages.h"

namespace {

bool ReadWhole(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// "character TAB value" lines; "#" starts a comment line.
bool ReadTable(const std::filesystem::path& path, std::map<std::wstring, std::string>& table) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        table[kvr::Utf8ToWide(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: kvr-char-pages HZPY HZBH CHARS OUT_DIR\n");
        return 2;
    }
    std::map<std::wstring, std::string> pinyin, strokes;
    std::string chars;
    if (!ReadTable(argv[1], pinyin) || !ReadTable(argv[2], strokes) || !ReadWhole(argv[3], chars)) {
        std::fprintf(stderr, "kvr-char-pages: an input file cannot be read\n");
        return 1;
    }
    const std::filesystem::path out = argv[4];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    int written = 0;
    for (const wchar_t c : kvr::Utf8ToWide(chars)) {
        if (c < 0x80) continue;
        const std::wstring key(1, c);
        const auto reading = pinyin.find(key);
        const auto kinds = strokes.find(key);
        if (reading == pinyin.end() || kinds == strokes.end()) {
            std::fprintf(stderr, "kvr-char-pages: no reading or strokes for %s\n",
                         kvr::WideToUtf8(key).c_str());
            return 1;
        }
        const std::string name = kvr::standin::CharPageName(static_cast<char32_t>(c));
        std::ofstream page(out / name, std::ios::binary | std::ios::trunc);
        page << kvr::standin::CharPageHtml(kvr::WideToUtf8(key), reading->second, kinds->second);
        if (!page.flush()) {
            std::fprintf(stderr, "kvr-char-pages: %s cannot be written\n", (out / name).c_str());
            return 1;
        }
        ++written;
    }
    std::printf("kvr-char-pages: %d pages\n", written);
    return 0;
}
