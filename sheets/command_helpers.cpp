#include "sheets/command_helpers.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/ui/msg_bridge.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/session/service_session.h"
#include "sheets/page_loader.h"
#include "sheets/print_state.h"
#include "sheets/sheet_view_host.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/miao_hong_handler.h"
#include "sheets/tracing/trace_page.h"

namespace {

std::mutex& TitleLock() {
    static std::mutex lock;
    return lock;
}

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

std::wstring FontFaceFor(int choice) {
    return choice == 1 ? L"楷体" : L"仿宋";
}

void PutResourceTitle(SheetViewHost& view, const std::wstring& folder, const std::wstring& title) {
    g_printState->windowTitle = ApplicationTitle() + L"--" + folder + L"/" + title;
    view.SetMainTitle(g_printState->windowTitle);
}

bool TurnPage(SheetViewHost& view, int direction, const FrameSleep& sleep) {
    if (!RunCommandCheck(view)) return false;
    TracePage& page = g_printState->Page();
    const FrameSleep pause =
        sleep ? sleep : [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    page.AnimatePageTurn(view.ClientRect(), view, direction, pause);
    PostMsg(view.MainTarget(), ZTM_PAGE_BUTTONS, page.CurrentPage() > 1 ? 1 : 0, 0);
    PostMsg(view.MainTarget(), ZTM_PAGE_BUTTONS, page.CurrentPage() < page.PageCount() ? 1 : 0, 1);
    return true;
}

}  // namespace

void SetApplicationTitle(const std::wstring& title) {
    std::lock_guard<std::mutex> hold(TitleLock());
    TitleText() = title;
}

std::wstring ApplicationTitle() {
    std::lock_guard<std::mutex> hold(TitleLock());
    return TitleText();
}

bool RunCommandCheck(SheetViewHost& view) {
    if (g_printState != nullptr && g_printState->Session() != nullptr) {
        if (ServiceProxy* proxy = g_printState->Session()->Proxy()) proxy->CheckContext();
    }
    if (!g_appQuitting) return true;
    CloseMainWindow(view);
    return false;
}

void SendTraceStop(SheetViewHost& view) {
    bool delivered = false;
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
    SendTraceStop(view);
    CBookMsgHandler& state = *g_printState;
    state.resourceId = choice.id;
    SetResourceType(L"自定义生字表");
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
    if (openDeleted) Cmd_ShowHome(view);
    ClosingCheck(view);
    return true;
}

bool Cmd_OpenResource(SheetViewHost& view) {
    if (!RunCommandCheck(view)) return false;
    CBookMsgHandler& state = *g_printState;
    ResourceChoice choice;
    std::wstring endFolder = state.folder;
    if (!view.RunOpenDialog(state.folder, choice, endFolder)) {
        state.folder = endFolder;
        SendTraceResume(view);
        return false;
    }
    SendTraceStop(view);
    state.resourceId = choice.id;
    SetResourceType(choice.category);
    state.pinyinList = choice.pinyin;
    state.folder = choice.folder;
    SetResourceTitle(choice.title);
    view.SetFontFace(FontFaceFor(choice.fontChoice));
    PutResourceTitle(view, state.folder, choice.title);
    g_isTextType = IsTextCategory(choice.category);
    state.Page().SetCustomTableFlag(choice.category == L"自定义生字表");
    state.Page().SetTextFlag(g_isTextType);
    StartPageLoader(view, state.resourceId);
    ClosingCheck(view);
    return true;
}

void Cmd_ShowHome(SheetViewHost& view) {
    CBookMsgHandler& state = *g_printState;
    SetResourceType(L"首页");
    SetResourceTitle(L"首页");
    TracePage& page = state.Page();
    if (!page.HasHomePicture() && state.Session() != nullptr)
        page.LoadHomePicture(state.Session()->Library());
    page.SetHomeFlag(true);
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        page.Render();
    }
    g_pageRedraw = false;
    g_pageLoading = false;
    view.Invalidate();
    state.windowTitle = ApplicationTitle() + L"--首页";
    view.SetMainTitle(state.windowTitle);
    ClosingCheck(view);
}

bool Cmd_Settings(SheetViewHost& view) {
    if (!RunCommandCheck(view)) return false;
    const SettingsResult result = view.RunSettingsDialog();
    if (result == SettingsResult::Cancelled) {
        SendTraceResume(view);
        return false;
    }
    if (result == SettingsResult::Changed) {
        SendTraceStop(view);
        g_printState->Page().Relayout();
    } else {
        SendTraceResume(view);
    }
    g_pageRedraw = true;
    view.Invalidate();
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
    view.SetScrollPosition(0, 0);
    page.SetScroll(0, 0);
    handler.StopTracing();
}

bool Cmd_PrevPage(SheetViewHost& view, const FrameSleep& sleep) {
    return TurnPage(view, 0, sleep);
}

bool Cmd_NextPage(SheetViewHost& view, const FrameSleep& sleep) {
    return TurnPage(view, 1, sleep);
}

void PaintView(SheetViewHost& view, kvr::DeviceContext& dc, int scrollX, int scrollY) {
    const kvr::RECT client = view.ClientRect();
    if (g_pageLoading) {
        dc.FillRect(client, 0xFFFFFF);
        return;
    }
    TracePage& page = g_printState->Page();
    page.SetScroll(scrollX, scrollY);
    page.UpdateCellOffset();
    page.UpdateScreenOffset();
    const bool handlerRedraw = g_miaoHongHandler != nullptr && g_miaoHongHandler->redraw.exchange(false);
    if (g_pageRedraw.exchange(false) || handlerRedraw) RedrawPage();
    PresentPage(view, dc);
}

void RedrawPage() {
    g_printState->Page().Render();
}

void PresentPage(SheetViewHost& view, kvr::DeviceContext& dc) {
    view.SetMainTitle(g_printState->windowTitle);
    TracePage& page = g_printState->Page();
    page.Blit(view.ClientRect(), dc);
    PostMsg(view.MainTarget(), ZTM_PAGE_BUTTONS, page.CurrentPage() > 1 ? 1 : 0, 0);
    PostMsg(view.MainTarget(), ZTM_PAGE_BUTTONS, page.CurrentPage() < page.PageCount() ? 1 : 0, 1);
}
