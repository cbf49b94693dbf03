/*
 * Installs a glyph step runner that turns each plan step into a coordinate operation on a local
 * manager and runs them through Execute_PT, returning 1 on success and 0 otherwise.
 */
#include "service/transfer/glyph_transaction.h"

#include "service/session/glyph_coords.h"
#include "service/transfer/trans_manager.h"
#include "service/transfer/trans_operation.h"

void InstallGlyphTransactionRunner() {
    SetGlyphStepRunner([](QWidget*, const GlyphCoordPlan& plan, int) {
        CWSTransManager manager;
        manager.title = plan.title;
        manager.twoRows = plan.twoRows;
        for (const GlyphCoordStep& step : plan.steps) {
            auto* op = new WSTO_GetCoordsByWS(step.name, step.comment, &manager);
            op->chars = step.characters;
            manager.operations.push_back(op);
        }
        return CWSTransManager::Execute_PT(MsgTarget(), &manager, false, 0) ? 1 : 0;
    });
}
