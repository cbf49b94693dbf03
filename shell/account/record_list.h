// The record lists of the account pages: a service text of records ("\n") and fields ("\t") laid
// out as numbered rows under the page's columns.
#pragma once

#include <string>
#include <vector>

struct RecordColumn {
    std::wstring heading;
    int width = 0;
};

struct RecordList {
    // Column 0 is "序号", then the page's columns.
    std::vector<RecordColumn> columns;
    // Each row has one cell per column; the first holds the row's number.
    std::vector<std::vector<std::wstring>> rows;
};

// Replaces the list's columns and rows. A text ending in "\n" leaves a last row holding only its
// number; two tabs in a row give an empty cell; cells beyond the last column are not kept; a cell
// is kept whole, however long.
void FillRecordList(RecordList& list, const std::vector<RecordColumn>& columns, const std::wstring& text,
                    const std::wstring& numberFormat);
