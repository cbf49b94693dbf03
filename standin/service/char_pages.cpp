/*
 * Builds the per-character information pages: the file name from the code point, the choice of
 * characters that get a page, and the HTML itself. CharPageHtml maps each stroke letter through
 * StrokeName and escapes the character and the pinyin with Escaped before writing them into a
 * fixed template.
 */
#include "standin/service/char_pages.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "standin/service/data_files.h"

namespace kvr::standin {
namespace {

// The five kinds of the shipped stroke data: 横 (with 提), 竖, 撇, 点 (with 捺), and every turning stroke.
const char* StrokeName(const std::string& kind) {
    if (kind == "h") return "横";
    if (kind == "s") return "竖";
    if (kind == "p") return "撇";
    if (kind == "d") return "点";
    if (kind == "z") return "折";
    // Any other letter still counts as a stroke and is shown as "？".
    return "？";
}

// Works byte by byte; every byte of a multi-byte UTF-8 character is 0x80 or above, so such
// characters pass through unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string CharPageName(char32_t character) {
    char name[32];
    // %04X pads to four digits but allows more, so a code point above U+FFFF gives five or six
    // digits; 32 bytes hold any of them.
    std::snprintf(name, sizeof name, "zi_%04X.htm", static_cast<unsigned>(character));
    return name;
}

std::vector<std::string> PagedCharacters(const std::string& list) {
    std::vector<std::string> paged;
    for (std::string& character : SplitUtf8Chars(list)) {
        // The lead byte alone decides: it is 0x80 or above for every non-ASCII character.
        if (static_cast<unsigned char>(character[0]) >= 0x80) paged.push_back(std::move(character));
    }
    return paged;
}

std::string CharPageHtml(const std::string& character, const std::string& pinyin,
                         const std::string& strokeKinds) {
    std::vector<std::string> names;
    std::istringstream kinds(strokeKinds);
    // Tokens are split at blanks. The count is the number of tokens, so "h s p" gives 3 and the
    // names "横、竖、撇".
    for (std::string kind; kinds >> kind;) names.push_back(StrokeName(kind));
    std::string strokes;
    // The names come from StrokeName's fixed table, so they go into the page unescaped.
    for (const std::string& name : names) strokes += (strokes.empty() ? "" : "、") + name;

    const std::string shown = Escaped(character);
    std::ostringstream page;
    page << "<!DOCTYPE html>\n"
            "<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>"
         << shown
         << "</title></head>\n"
            "<body>\n"
            "<p align=\"center\" style=\"font-family:'楷体'; font-size:96px\">"
         << shown
         << "</p>\n"
            "<table cellpadding=\"4\" style=\"font-size:18px\">\n"
            "<tr><td>读音</td><td>"
         << Escaped(pinyin)
         << "</td></tr>\n"
            "<tr><td>笔画数</td><td>"
         << std::to_string(names.size())
         << "</td></tr>\n"
            "<tr><td>笔画</td><td>"
         << strokes
         << "</td></tr>\n"
            "</table>\n"
            "</body></html>\n";
    return page.str();
}

}  // namespace kvr::standin
