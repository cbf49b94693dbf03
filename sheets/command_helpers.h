// The bodies of the view's commands that change what is open or how it shows (New, Delete, Open,
// Settings, Account, previous and next page, the home page), the two handlers that finish a page
// load, and the drawing helpers of the view's paint. All run on the user-interface thread.
#pragma once

#include <string>

#include "platform/gdi/device_context.h"

class CMiaoHongHandler;
class PageTurner;
class SheetViewHost;

inline constexpr unsigned kCmdPrintPreview = 57609;
inline constexpr wchar_t kFetchFailedText[] = L"无法获取您需要的资源，请稍后再试！";

// The application title, first part of every window title.
void SetApplicationTitle(const std::wstring& title);
std::wstring ApplicationTitle();

// The connection check of the print state's session, then, when the program is quitting, WM_CLOSE
// to the main window and false.
bool RunCommandCheck(SheetViewHost& view);

// ZTM_TRACE_STOP and ZTM_TRACE_RESUME sent to the view (straight to the handler when the view
// takes no messages).
void SendTraceStop(SheetViewHost& view);
void SendTraceResume(SheetViewHost& view);

// After a failed load: the resource, title and commands of the page still shown come back.
void RestoreShownResource(SheetViewHost& view);

bool Cmd_NewTable(SheetViewHost& view);
bool Cmd_DeleteTables(SheetViewHost& view);
bool Cmd_OpenResource(SheetViewHost& view);
void Cmd_ShowHome(SheetViewHost& view);
bool Cmd_Settings(SheetViewHost& view);
bool Cmd_Account(SheetViewHost& view);
// The print preview command (57609). When it could not fetch what it prints the user is told, and
// a category shown only in preview leaves the home page under the home page's title.
void Cmd_PrintPreview(SheetViewHost& view);
// The page turn plays on from the turner's timer; the page buttons follow when it has ended.
bool Cmd_PrevPage(SheetViewHost& view, PageTurner& turner);
bool Cmd_NextPage(SheetViewHost& view, PageTurner& turner);
// What the view does before the two page commands: practice off, scroll to 0, the worker stopped.
void PrepareForPageTurn(SheetViewHost& view, CMiaoHongHandler& handler);

// The view's paint body, with g_drawLock held, into the view's back buffer.
void PaintView(SheetViewHost& view, kvr::DeviceContext& dc, int scrollX, int scrollY);
void RedrawPage();
void PresentPage(SheetViewHost& view, kvr::DeviceContext& dc);
// ZTM_PAGE_BUTTONS twice to the main window: previous, then next page enabled.
void PostPageButtons(SheetViewHost& view);
