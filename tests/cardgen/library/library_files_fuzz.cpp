// Any bytes as the lines of each library file: record lines end in filled or empty tables whose
// lookups answer, and lines of a character table split into readings and text. The lines come from
// memory, as the file reader would give them (it has a target of its own), so that every input
// reaches the record readers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cardgen/library/library_files.h"
#include "platform/text/text_codec.h"

using namespace pelgrum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::wstring> lines;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        if (end != 0) lines.push_back(kvr::Utf8ToWide(text.substr(0, end)));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    }
    ClearLibraryTables();
    for (const std::wstring& line : lines) {
        ReadCardLine(line);
        ReadTemplateLine(line);
        ReadAttentionLine(line);
    }
    std::vector<QuestionTemplate> templates;
    AttentionItem item;
    for (const auto& [name, card] : g_cardInfoMap) {
        if (card.templateKeys.size() > size + 1) __builtin_trap();  // keys come from the line
        for (const std::wstring& key : card.templateKeys) {
            FindTemplates(key, templates);
            FindAttentionItem(key, item);
        }
    }
    for (const std::wstring& line : lines) {
        std::wstring readings;
        std::wstring characters;
        SplitReadings(line, readings, characters);
    }
    ClearLibraryTables();
    return 0;
}
