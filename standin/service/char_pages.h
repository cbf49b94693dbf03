// The service's information page of one character: its file name and its text. The service names
// the page in its address answers; the program ships a copy of every page, made by the same code.
#pragma once

#include <string>
#include <vector>

namespace kvr::standin {

// "zi_" + the code point in upper-case hexadecimal (at least four digits) + ".htm", e.g. "zi_5929.htm".
std::string CharPageName(char32_t character);

// The characters of a list (UTF-8) that get a page of their own: every one outside ASCII, in the
// list's order. The others share the "*char*" page.
std::vector<std::string> PagedCharacters(const std::string& list);

// The page: the character large, its pinyin, its stroke count and the names of its strokes in order.
// character, pinyin: UTF-8; strokeKinds: one letter per stroke ("h s p d z") as the shipped stroke
// kinds hold them, separated by blanks.
std::string CharPageHtml(const std::string& character, const std::string& pinyin,
                         const std::string& strokeKinds);

}  // namespace kvr::standin
