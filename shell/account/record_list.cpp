/*
 * Turns tab- and newline-separated service text into numbered rows under a fixed leading serial
 * column.
 */
#include "shell/account/record_list.h"

#include "shell/account/account_common.h"

void FillRecordList(RecordList& list, const std::vector<RecordColumn>& columns, const std::wstring& text,
                    const std::wstring& numberFormat) {
    list.columns.clear();
    list.rows.clear();
    list.columns.push_back({L"序号", 50});
    list.columns.insert(list.columns.end(), columns.begin(), columns.end());
    if (text.empty()) return;
    const size_t width = list.columns.size();
    // Each row gets one cell per column, and its first cell holds the row's number formatted
    // through numberFormat.
    auto newRow = [&] {
        list.rows.emplace_back(width);
        list.rows.back()[0] = FormatNumber(numberFormat, static_cast<int>(list.rows.size()));
    };
    newRow();
    size_t column = 1;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == L'\n') {
            newRow();
            column = 1;
            ++at;
            continue;
        }
        const size_t end = text.find_first_of(L"\t\n", at);
        const size_t stop = end == std::wstring::npos ? text.size() : end;
        // Cells beyond the columns are dropped. For "a\tb\nc" with two columns and format "%d",
        // the rows are {1, a, b} and {2, c, empty}.
        if (column < width) list.rows.back()[column] = text.substr(at, stop - at);
        ++column;
        at = stop;
        // The tab that ends a cell belongs to it; a line break starts the next row.
        if (at < text.size() && text[at] == L'\t') ++at;
    }
}
