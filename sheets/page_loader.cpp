/*
 * Runs the tracing page's Load on a background thread and turns the result into a posted message,
 * which the view's handlers then process. StartPageLoader fills the shared load parameters in the
 * global print state and starts a thread only when none is held. That thread loads, posts the
 * result, sets the finished flag and wakes the GUI waiters. Both handlers join the thread before
 * touching the page, and FinishPageLoad renders under g_drawLock.
 */
#include "sheets/page_loader.h"

#include "platform/ui/msg_bridge.h"
#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "sheets/command_helpers.h"
#include "sheets/print_state.h"
#include "sheets/sheet_view_host.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/trace_page.h"

namespace {

void PageLoaderThread(PageLoadParam param, std::atomic<bool>& finished) {
    const bool loaded = param.page->Load(param.resourceId);
    // The message is posted before the finished flag is set.
    PostMsg(param.view, loaded ? ZTM_PAGE_LOADED : ZTM_PAGE_LOAD_FAILED, 0, 0);
    finished = true;
    NotifyGuiWaiters();
}

}  // namespace

void StartPageLoader(SheetViewHost& view, const std::wstring& resourceId) {
    CBookMsgHandler& state = *g_printState;
    g_pageLoading = true;
    state.loadParam->view = view.ViewTarget();
    state.loadParam->page = &state.Page();
    state.loadParam->resourceId = resourceId;
    // When a loader is already held, the parameters are updated but no second thread is started.
    if (state.HasLoader()) return;
    state.loaderFinished_ = false;
    // The thread gets a copy of the parameters; the finished flag is shared by reference with the
    // global state.
    state.loader_ = std::thread(PageLoaderThread, *state.loadParam, std::ref(state.loaderFinished_));
}

void FinishPageLoad(SheetViewHost& view) {
    CBookMsgHandler& state = *g_printState;
    state.JoinLoader(false);
    state.Page().SetHomeFlag(false);
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        state.Page().Render();
    }
    g_pageRedraw = false;
    g_pageLoading = false;
    view.Invalidate();
    // Text categories stay on screen; all others open print preview.
    if (!g_isTextType) Cmd_PrintPreview(view);
}

void CleanupFailedLoad(SheetViewHost& view) {
    g_printState->JoinLoader(true);
    g_pageLoading = false;
    // The page never changed: it shows again under its own title, with its own commands.
    RestoreShownResource(view);
    g_pageRedraw = true;
    view.Invalidate();
    // No message box is shown while the program is quitting.
    if (!g_appQuitting) KvrMessageBox(kPageLoadFailedText, kProgramName, MB_OK | MB_ICONWARNING);
}
