/*
 * Passes a sheet item's pool, library and row gap to a transfer manager, opens sessions on them,
 * and wraps session reads as a content reader.
 */
#include "sheets/sheet_transfer.h"

#include <vector>

#include "service/calls/soap_pool.h"
#include "service/reslib/res_lib.h"
#include "service/session/service_session.h"
#include "service/transfer/trans_manager.h"

void SheetTransfer::Apply(CWSTransManager& manager) const {
    manager.pool = pool;
    manager.library = library;
    manager.rowStartGap = rowStartGap;
}

std::unique_ptr<ServiceSession> SheetTransfer::OpenSession() const {
    // With neither set the session is default-built; with one set, the global pool or library
    // stands in for the other.
    if (pool == nullptr && library == nullptr) return std::make_unique<ServiceSession>();
    return std::make_unique<ServiceSession>(pool ? *pool : GlobalSoapPool(),
                                            library ? *library : GlobalResLib());
}

ContentReader SessionContentReader(const SheetTransfer& where, bool split) {
    // Each read opens its own session, drops the annotations and maps any result but 1 to 0.
    return [where, split](const std::wstring& id, std::wstring& text) {
        std::vector<std::wstring> annotations;
        return where.OpenSession()->GetContent(id, split, text, annotations) == 1 ? 1 : 0;
    };
}
