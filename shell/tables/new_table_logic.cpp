#include "shell/tables/new_table_logic.h"

#include <cwctype>

#include "platform/text/text_codec.h"
#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "shell/app/program.h"

namespace {

std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The class library's length message, %1 filled with the limit.
bool RefuseTooLong(size_t limit) {
    std::wstring text = kTooLongText;
    text.replace(text.find(L"%1"), 2, std::to_wstring(limit));
    KvrMessageBox(text, kAppName);
    return false;
}

}  // namespace

std::wstring NewTableLogic::FilterContent(const std::wstring& text) {
    std::wstring out;
    for (const wchar_t c : text)
        if (c != L'\'' && c != L'#') out += c;
    return out;
}

NewTableLogic::Outcome NewTableLogic::Confirm(const std::wstring& pageTitle, const std::wstring& pageContent,
                                              int pageFont) {
    if (kvr::Utf16Length(pageTitle) > kTitleLimit) {
        focusEdit = 0;
        RefuseTooLong(kTitleLimit);
        return Outcome::Stay;
    }
    // The content edit stops typing at its limit; a longer paste is refused here.
    if (kvr::Utf16Length(pageContent) > kContentLimit) {
        focusEdit = 1;
        RefuseTooLong(kContentLimit);
        return Outcome::Stay;
    }
    title = Trimmed(pageTitle);
    content = Trimmed(pageContent);
    if (title.empty() || content.empty()) {
        KvrMessageBox(kEmptyTableText, kAppName);
        return Outcome::Stay;
    }
    content = Trimmed(FilterContent(pageContent));
    fontIndex = pageFont;
    if (content.empty()) {
        KvrMessageBox(kIllegalCharsText, kAppName);
        return Outcome::Stay;
    }
    // The title names the table's file while the service does not know it: refused before
    // anything is saved anywhere.
    if (!ZDY_IsValidName(title) || !ZDY_IsValidName(kZdyLocalPrefix + title)) {
        focusEdit = 0;
        KvrMessageBox(kZdyRefusedNameText, kAppName);
        return Outcome::Stay;
    }
    std::wstring reply;
    // The service's failure is logged only once the table's own file holds it: a refused or
    // unwritten table leaves no record that a later login could save.
    const int web = ZDY_SaveResourceToWeb(title, content, type, reply, false);
    const int result = ZDY_SaveResourceToLocal(title, content, type, reply, true);
    if (result == 1 && web != kCallSucceeded) ZDY_LogFailedWebSave(title, content, type, web);
    if (result == kZdyDuplicateTitle) {
        KvrMessageBox(kDuplicateTitleText, kAppName);
        return Outcome::Stay;
    }
    if (result == kZdyRefusedName) {
        KvrMessageBox(kZdyRefusedNameText, kAppName);
        return Outcome::Stay;
    }
    if (reply.empty()) {
        KvrMessageBox(kSaveFailedText, kAppName);
        return Outcome::Stay;
    }
    // The service holds it and the next login brings its file back; till then the user knows.
    if (result == kZdyNotWritten) KvrMessageBox(kLocalCopyNotWrittenText, kAppName);
    const size_t split = reply.find(kZdyField);
    id = reply.substr(0, split);
    title = split == std::wstring::npos ? title : Trimmed(reply.substr(split + 3));
    return g_appQuitting ? Outcome::Cancel : Outcome::Ok;
}
