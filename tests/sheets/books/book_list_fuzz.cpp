// Any book list, card set list or annotated title, as the service could hand them over: the parsers
// neither crash nor hang, and what they give back keeps its promises.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/text_codec.h"
#include "sheets/book_item.h"
#include "sheets/tika_item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = kvr::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    for (const BookLine& line : ParseBookList(text)) {
        if (line.key.find(L'\t') != std::wstring::npos || line.key.find(L'\n') != std::wstring::npos)
            std::abort();
    }
    for (const std::wstring& card : ParseCardSetList(text)) {
        if (card.empty() || card.find(L'\t') != std::wstring::npos) std::abort();
    }
    std::wstring title;
    std::vector<std::wstring> pinyin;
    SplitCharPinyin(text, title, pinyin);
    if (pinyin.size() != title.size()) std::abort();
    return 0;
}
