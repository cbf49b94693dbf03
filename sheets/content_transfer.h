// Fetches several texts of one content id in one transaction, one content step per text: the sheets
// whose every page is a newly generated text (idiom fill-ins, arithmetic drills) use it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/msg_bridge.h"
#include "sheets/sheet_transfer.h"

// What the download window shows and where the steps open their sessions (the program's pool and
// library when null).
struct ContentTransfer {
    std::wstring title;     // the window's description
    std::wstring typeName;  // the steps' operation type ("PrintPuzzle", "PrintSuanShu")
    std::wstring comment;   // each step's progress text
    SheetTransfer where;
};

// Fills `texts` with `count` texts of the content id; false when the transfer failed or was
// cancelled. The parent segment and window attach the transfer to an open download window (a bound
// book); -1 and no window show the modal one.
using ContentTextsFetcher = std::function<bool(const std::wstring& resourceId, int count, int parentSegment,
                                               const MsgTarget& parent, std::vector<std::wstring>& texts)>;

// Runs the steps with CWSTransManager::Execute_PT.
ContentTextsFetcher TransactionTextsFetcher(ContentTransfer transfer);
// The same transfer with its sessions on `where`.
ContentTransfer WithSessionsOn(ContentTransfer transfer, const SheetTransfer& where);
