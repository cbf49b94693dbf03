// What transaction steps tell the download window: the progress record every progress message
// carries, the weight and preview kind of each operation type name, and the writers of the
// progress description text (groups of weighted segments) that the progress model reads.
#pragma once

#include <string>
#include <vector>

class ZtDownloadWnd;
struct WSTransOperation;

// The progress of one item. The data pointer stays the operation caller's; the window copies the
// item and never keeps the pointer.
struct ProgressItem {
    int segId = -1;
    int groupId = -1;
    int totalBytes = 0;
    int blockBytes = 0;
    double ratio = 0.0;
    int dataSize = 0;
    const unsigned char* data = nullptr;
    std::wstring text;
    int typeCode = 0;
    std::wstring previewText;
};

// Lives on the sender's stack, valid only while the synchronous send lasts.
struct ProgressInfo {
    unsigned message = 0;
    ZtDownloadWnd* window = nullptr;  // filled by the window in answer to KVR_CPY_WND
    ProgressItem item;
};

int GetOperationWeight(const std::wstring& typeName);
int SumOperationWeights(const std::vector<WSTransOperation*>& operations);
// The preview kind of the download window's preview pane; 0 for names it does not know.
int GetOperationTypeCode(const std::wstring& typeName);

// The comment as a quoted description value: characters that would end the value or unbalance the
// group (",", "=", brackets, quotes, backslash) become their full-width forms.
std::wstring QuoteProgressComment(const std::wstring& comment);

// "progress=((level=..,id=..,parentPgID=..,parentSegID=..,comment=..,seg=(id=(..),ratio=(..))))"
// for the operations, one weighted segment each; stores the group values into every operation. The
// comment is written as given (callers quote it). An empty list gives an empty text.
void BuildGroupProgressText(std::wstring& out, int groupId, int level, int parentPgId, int parentSegId,
                            const std::vector<WSTransOperation*>& operations, const std::wstring& comment);
