/*
 * Backs the Delete dialog. Init fills rows from the user's own tables, DeleteChecked asks for
 * consent and deletes the checked ones by id, and Confirm turns the result into an Outcome. Each
 * checked row's cleaned title is compared with the title given by SetOpenTitle, so the caller can
 * learn whether the open table was among them.
 */
#include "shell/tables/delete_table_logic.h"

#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/remote/remote_tables.h"
#include "shell/app/program.h"
#include "shell/tables/zdy_store.h"

std::wstring DeleteTableLogic::CleanName(const std::wstring& title) {
    std::wstring out;
    for (size_t i = 0; i < title.size(); ++i) {
        // Drops each "(...)" that follows a character, so "春(chun)天" gives "春天".
        out += title[i];
        if (i + 1 < title.size() && title[i + 1] == L'(') {
            const size_t close = title.find(L')', i + 2);
            // An unclosed "(" keeps the rest as it is.
            if (close != std::wstring::npos) i = close;
        }
    }
    return out;
}

void DeleteTableLogic::FillList(const std::wstring& type) {
    std::wstring list;
    // The service is asked only when the local lookup returns 0 and a store with a proxy exists.
    if (ZDY_GetLocalList(type, list) == 0 && g_zdyStore != nullptr && g_zdyStore->Proxy() != nullptr &&
        Remote_GetZDYResources(type, g_zdyStore->Proxy(), list) == 1) {
        ZDY_StoreWebTables(list);
        // Now indexed: read again, so the deletion works in this type's folder.
        ZDY_GetLocalList(type, list);
    }
    // An empty list leaves rows as they were.
    if (list.empty()) return;
    rows.clear();
    size_t start = 0;
    // The list "a\nb" gives rows with ids "a" and "b". A line without the separator gives an id
    // and an empty title.
    while (start <= list.size()) {
        size_t end = list.find(L'\n', start);
        if (end == std::wstring::npos) end = list.size();
        const std::wstring line = list.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find(kZdyField);
        const size_t second =
            first == std::wstring::npos ? std::wstring::npos : line.find(kZdyField, first + 3);
        Row row;
        row.id = line.substr(0, first);
        if (first != std::wstring::npos)
            row.title = CleanName(line.substr(
                first + 3, second == std::wstring::npos ? std::wstring::npos : second - first - 3));
        rows.push_back(row);
    }
}

DeleteTableLogic::Outcome DeleteTableLogic::Init() {
    FillList(kCategoryCustomTable);
    return g_appQuitting ? Outcome::Cancel : Outcome::Stay;
}

int DeleteTableLogic::DeleteChecked() {
    std::vector<std::wstring> ids;
    std::wstring titles;
    openTableChecked_ = false;
    for (const Row& row : rows) {
        if (!row.checked) continue;
        if (!ids.empty()) titles += L"，";
        ids.push_back(row.id);
        titles += row.title;
        // An exact match against the title given by SetOpenTitle.
        if (row.title == openTitle_) openTableChecked_ = true;
    }
    if (ids.empty()) {
        KvrMessageBox(kNothingCheckedText, kAppName);
        return -1;
    }
    std::wstring question = kConfirmDeleteText;
    // The checked titles, joined with "，", replace the %s placeholder.
    question.replace(question.find(L"%s"), 2, titles);
    // No and Cancel both count as refusing consent.
    if (KvrMessageBox(question, kAppName, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return -1;
    return ZDY_DeleteResources(ids);
}

DeleteTableLogic::Outcome DeleteTableLogic::Confirm() {
    const int result = DeleteChecked();
    openTableDeleted = openTableChecked_;
    // A count of 0 from ZDY_DeleteResources is reported as a failure; -1 has already had its
    // message or was declined.
    if (result == 0) KvrMessageBox(kDeleteFailedText, kAppName);
    if (g_appQuitting) return Outcome::Cancel;
    // Quitting takes priority over the count; a positive count closes the dialog.
    return result > 0 ? Outcome::Ok : Outcome::Stay;
}
