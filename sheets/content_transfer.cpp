/*
 * Makes content fetchers that read one resource's text count times in a single transaction, one
 * WSTO_GetContent step per output text, under the transfer's title and sessions, attached to a
 * parent window's segment.
 */
#include "sheets/content_transfer.h"

#include "service/transfer/trans_manager.h"

ContentTextsFetcher TransactionTextsFetcher(ContentTransfer transfer) {
    return [transfer](const std::wstring& resourceId, int count, int parentSegment, const MsgTarget& parent,
                      std::vector<std::wstring>& texts) {
        // A count of 0 or less leaves texts empty and runs a transaction with no steps.
        texts.assign(count > 0 ? static_cast<size_t>(count) : 0, std::wstring());
        // The steps keep pointers to the id and the outputs until the transaction has returned.
        std::wstring id = resourceId;
        CWSTransManager manager;
        manager.title = transfer.title;
        transfer.where.Apply(manager);
        for (std::wstring& text : texts) {
            auto* step = new WSTO_GetContent(transfer.typeName, transfer.comment, &manager);
            step->resId = &id;
            step->text = &text;
            step->split = false;
            manager.operations.push_back(step);
        }
        return CWSTransManager::Execute_PT(parent, &manager, false, parentSegment);
    };
}

// Only the copy is changed; the caller's transfer keeps its sessions.
ContentTransfer WithSessionsOn(ContentTransfer transfer, const SheetTransfer& where) {
    transfer.where = where;
    return transfer;
}
