/*
 * The bodies of the view's commands and the helpers of its paint, sharing the print state, the
 * quitting flag and the redraw and loading flags. Most commands open with RunCommandCheck, so a
 * quitting program closes the main window instead of running them. New and Open save the page
 * still shown with RememberShownResource, then overwrite the resource fields, font face and window
 * title before StartPageLoader gets the new id; RestoreShownResource puts the saved fields back. A
 * cancelled dialog resumes the trace, an accepted one stops it. PaintView renders only when a
 * redraw flag was raised, then blits and posts the page buttons.
 */
#include "sheets/command_helpers.h"

#include <mutex>

#include "platform/ui/msg_bridge.h"
#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/session/service_session.h"
#include "service/transfer/download_wnd.h"
#include "sheets/page_loader.h"
#include "sheets/print_state.h"
#include "sheets/sheet_categories.h"
#include "sheets/sheet_view_host.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/miao_hong_handler.h"
#include "sheets/tracing/page_turner.h"
#include "sheets/tracing/trace_page.h"
#include "sheets/view_settings.h"

namespace {

// A function-local static, so the lock exists on first use whatever the order of static
// initialization.
std::mutex& TitleLock() {
    static std::mutex lock;
    return lock;
}

// The default title until SetApplicationTitle replaces it; read and written only under TitleLock.
std::wstring& TitleText() {
    static std::wstring title = L"凯瓦隆2011正式版";
    return title;
}

void CloseMainWindow(SheetViewHost& view) {
    SendMsg(view.MainTarget(), WM_CLOSE, 0, 0);
}

// After a dialog command: a password change inside it may have set the quitting flag.
void ClosingCheck(SheetViewHost& view) {
    if (g_appQuitting) CloseMainWindow(view);
}

// Choice 1 gives 楷体; every other value, 0 or out of range included, gives 仿宋.
std::wstring FontFaceFor(int choice) {
    return choice == 1 ? L"楷体" : L"仿宋";
}

// The title is kept in the print state as well as shown, so PresentPage and RestoreShownResource
// can show it again; folder "a" and title "b" give the application title followed by "--a/b".
void PutResourceTitle(SheetViewHost& view, const std::wstring& folder, const std::wstring& title) {
    g_printState->windowTitle = ApplicationTitle() + L"--" + folder + L"/" + title;
    view.SetMainTitle(g_printState->windowTitle);
}

// Before Open or New change the open resource: what the page still shown belongs to.
void RememberShownResource() {
    // Must run before the caller overwrites these fields: called after, it would save the new
    // resource as the one still shown.
    CBookMsgHandler& state = *g_printState;
    TracePage& page = state.Page();
    state.shown = {state.resourceId,  GetResourceType(), GetResourceTitle(),
                   state.folder,      state.pinyinList,  g_viewSettings.GetFontFace(),
                   state.windowTitle, g_isTextType,      page.CustomTableFlag(),
                   page.TextFlag()};
}

// Direction 0 is the previous page, 1 the next; false only when the command check stops the
// command.
bool TurnPage(SheetViewHost& view, PageTurner& turner, int direction) {
    if (!RunCommandCheck(view)) return false;
    // A turn posts the buttons when it has shown its page; without one they are posted unchanged.
    if (!turner.Start(direction, view.ClientRect())) PostPageButtons(view);
    return true;
}

}  // namespace

void SetApplicationTitle(const std::wstring& title) {
    std::lock_guard<std::mutex> hold(TitleLock());
    TitleText() = title;
}

std::wstring ApplicationTitle() {
    std::lock_guard<std::mutex> hold(TitleLock());
    // Returns a copy, so no caller keeps a reference into the shared string once the lock is
    // released.
    return TitleText();
}

bool RunCommandCheck(SheetViewHost& view) {
    // The proxy's context check is skipped when there is no print state, session or proxy.
    if (g_printState != nullptr && g_printState->Session() != nullptr) {
        if (ServiceProxy* proxy = g_printState->Session()->Proxy()) proxy->CheckContext();
    }
    // True lets the command go on; when quitting, the main window is closed and false ends the
    // command.
    if (!g_appQuitting) return true;
    CloseMainWindow(view);
    return false;
}

void SendTraceStop(SheetViewHost& view) {
    bool delivered = false;
    // Delivered stays false when the view took no message; the handler is then stopped directly so
    // tracing still ends.
    SendMsg(view.ViewTarget(), ZTM_TRACE_STOP, 0, 0, &delivered);
    if (!delivered && g_miaoHongHandler != nullptr) g_miaoHongHandler->StopTracing();
}

void SendTraceResume(SheetViewHost& view) {
    bool delivered = false;
    SendMsg(view.ViewTarget(), ZTM_TRACE_RESUME, 0, 0, &delivered);
    if (!delivered && g_miaoHongHandler != nullptr) g_miaoHongHandler->Resume();
}

bool Cmd_NewTable(SheetViewHost& view) {
    if (!RunCommandCheck(view)) return false;
    ResourceChoice choice;
    if (!view.RunNewDialog(choice)) {
        SendTraceResume(view);
        return false;
    }
    // A new resource is always a custom table with the text flag set, unlike Open, which derives
    // both from the category.
    SendTraceStop(view);
    RememberShownResource();
    CBookMsgHandler& state = *g_printState;
    state.resourceId = choice.id;
    SetResourceType(kCategoryCustomTable);
    state.pinyinList = choice.pinyin;
    state.folder = choice.folder;
    SetResourceTitle(choice.title);
    view.SetFontFace(FontFaceFor(choice.fontChoice));
    PutResourceTitle(view, state.folder, choice.title);
    state.Page().SetCustomTableFlag(true);
    state.Page().SetTextFlag(true);
    g_isTextType = true;
    StartPageLoader(view, state.resourceId);
    ClosingCheck(view);
    return true;
}

bool Cmd_DeleteTables(SheetViewHost& view) {
    if (!RunCommandCheck(view)) return false;
    bool openDeleted = false;
    if (!view.RunDeleteDialog(GetResourceTitle(), openDeleted)) {
        SendTraceResume(view);
        return false;
    }
    SendTraceStop(view);
    // When the open resource was among the deleted ones, the home page replaces it so the view no
    // longer shows it.
    if (openDeleted) Cmd_ShowHome(view);
    ClosingCheck(view);
    return true;
}

bool Cmd_OpenResource(SheetViewHost& view) {
    if (!RunCommandCheck(view)) return false;
    CBookMsgHandler& state = *g_printState;
    ResourceChoice choice;
    // Starts as the current folder; the dialog's last folder is kept even when it is cancelled.
    std::wstring endFolder = state.folder;
    if (!view.RunOpenDialog(state.folder, choice, endFolder)) {
        state.folder = endFolder;
        SendTraceResume(view);
        return false;
    }
    SendTraceStop(view);
    RememberShownResource();
    state.resourceId = choice.id;
    SetResourceType(choice.category);
    state.pinyinList = choice.pinyin;
    state.folder = choice.folder;
    SetResourceTitle(choice.title);
    view.SetFontFace(FontFaceFor(choice.fontChoice));
    PutResourceTitle(view, state.folder, choice.title);
    g_isTextType = IsTextCategory(choice.category);
    // The custom-table flag is set only for kCategoryCustomTable; the text flag follows
    // IsTextCategory.
    state.Page().SetCustomTableFlag(choice.category == kCategoryCustomTable);
    state.Page().SetTextFlag(g_isTextType);
    StartPageLoader(view, state.resourceId);
    ClosingCheck(view);
    return true;
}

void RestoreShownResource(SheetViewHost& view) {
    CBookMsgHandler& state = *g_printState;
    const ShownResource& shown = state.shown;
    state.resourceId = shown.id;
    SetResourceType(shown.type);
    SetResourceTitle(shown.title);
    state.folder = shown.folder;
    state.pinyinList = shown.pinyin;
    view.SetFontFace(shown.fontFace);
    g_isTextType = shown.isText;
    state.Page().SetCustomTableFlag(shown.customTable);
    state.Page().SetTextFlag(shown.textFlag);
    state.windowTitle = shown.windowTitle;
    // The saved window title is shown as it was, not rebuilt from folder and title.
    view.SetMainTitle(state.windowTitle);
}

void Cmd_ShowHome(SheetViewHost& view) {
    CBookMsgHandler& state = *g_printState;
    SetResourceType(kCategoryHome);
    SetResourceTitle(kCategoryHome);
    TracePage& page = state.Page();
    // The home picture is loaded only once and only when a session exists.
    if (!page.HasHomePicture() && state.Session() != nullptr)
        page.LoadHomePicture(state.Session()->Library());
    page.SetHomeFlag(true);
    {
        // Rendering under g_drawLock keeps a paint from drawing a half-rendered page.
        std::lock_guard<std::mutex> hold(g_drawLock);
        page.Render();
    }
    // Cleared so the next paint neither renders again nor fills the view white as if loading.
    g_pageRedraw = false;
    g_pageLoading = false;
    view.Invalidate();
    state.windowTitle = ApplicationTitle() + L"--首页";
    view.SetMainTitle(state.windowTitle);
    ClosingCheck(view);
}

void Cmd_PrintPreview(SheetViewHost& view) {
    const unsigned failures = FailedTransferCount();
    // A failure is told only when the count of failed transfers grew during the preview, e.g. 3
    // before and 4 after; a preview that failed without a failed transfer shows nothing.
    if (view.StartPrintPreview() || FailedTransferCount() == failures) return;
    KvrMessageBox(kFetchFailedText, kProgramName, MB_OK | MB_ICONWARNING);
    if (!g_isTextType) Cmd_ShowHome(view);
}

bool Cmd_Settings(SheetViewHost& view) {
    if (!RunCommandCheck(view)) return false;
    const SettingsResult result = view.RunSettingsDialog();
    if (result == SettingsResult::Cancelled) {
        SendTraceResume(view);
        return false;
    }
    // Changed stops the trace and lays the page out again; any other result resumes it. A redraw
    // is flagged in both cases.
    if (result == SettingsResult::Changed) {
        SendTraceStop(view);
        g_printState->Page().Relayout();
    } else {
        SendTraceResume(view);
    }
    g_pageRedraw = true;
    view.Invalidate();
    // The check runs again since the dialog may have left the program quitting.
    return RunCommandCheck(view);
}

bool Cmd_Account(SheetViewHost& view) {
    if (!RunCommandCheck(view)) return false;
    view.RunAccountDialog();
    SendTraceResume(view);
    ClosingCheck(view);
    return true;
}

void PrepareForPageTurn(SheetViewHost& view, CMiaoHongHandler& handler) {
    TracePage& page = g_printState->Page();
    page.SetPractice(false);
    // The view's and the page's scroll are both reset so they stay in step.
    view.SetScrollPosition(0, 0);
    page.SetScroll(0, 0);
    handler.StopTracing();
}

bool Cmd_PrevPage(SheetViewHost& view, PageTurner& turner) {
    return TurnPage(view, turner, 0);
}

bool Cmd_NextPage(SheetViewHost& view, PageTurner& turner) {
    return TurnPage(view, turner, 1);
}

void PaintView(SheetViewHost& view, kvr::DeviceContext& dc, int scrollX, int scrollY) {
    const kvr::RECT client = view.ClientRect();
    if (g_pageLoading) {
        // While loading, the client area is filled white and nothing is rendered or blitted.
        dc.FillRect(client, 0xFFFFFF);
        return;
    }
    TracePage& page = g_printState->Page();
    page.SetScroll(scrollX, scrollY);
    page.UpdateCellOffset();
    page.UpdateScreenOffset();
    // The handler's flag is exchanged first, so it is cleared even when g_pageRedraw already asks
    // for a render; each request renders once.
    const bool handlerRedraw = g_miaoHongHandler != nullptr && g_miaoHongHandler->redraw.exchange(false);
    if (g_pageRedraw.exchange(false) || handlerRedraw) RedrawPage();
    PresentPage(view, dc);
}

void RedrawPage() {
    g_printState->Page().Render();
}

void PresentPage(SheetViewHost& view, kvr::DeviceContext& dc) {
    view.SetMainTitle(g_printState->windowTitle);
    g_printState->Page().Blit(view.ClientRect(), dc);
    PostPageButtons(view);
}

void PostPageButtons(SheetViewHost& view) {
    const TracePage& page = g_printState->Page();
    // wParam 1 enables, 0 disables; lParam 0 is the previous-page button, 1 the next. On page 1 of
    // 3: previous 0, next 1.
    PostMsg(view.MainTarget(), ZTM_PAGE_BUTTONS, page.CurrentPage() > 1 ? 1 : 0, 0);
    PostMsg(view.MainTarget(), ZTM_PAGE_BUTTONS, page.CurrentPage() < page.PageCount() ? 1 : 0, 1);
}
