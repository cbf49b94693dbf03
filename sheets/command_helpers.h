// The bodies of the view's commands that change what is open or how it shows (New, Delete, Open,
// Settings, Account, previous and next page, the home page), the two handlers that finish a page
// load, and the drawing helpers of the view's paint. All run on the user-interface thread.
#pragma once

#include <functional>
#include <string>

#include "platform/gdi/device_context.h"

class CMiaoHongHandler;
class SheetViewHost;

inline constexpr unsigned kCmdPrintPreview = 57609;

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

bool Cmd_NewTable(SheetViewHost& view);
bool Cmd_DeleteTables(SheetViewHost& view);
bool Cmd_OpenResource(SheetViewHost& view);
void Cmd_ShowHome(SheetViewHost& view);
bool Cmd_Settings(SheetViewHost& view);
bool Cmd_Account(SheetViewHost& view);
// sleep is called between the frames of the page turn (empty: a real sleep).
using FrameSleep = std::function<void(int ms)>;
bool Cmd_PrevPage(SheetViewHost& view, const FrameSleep& sleep = {});
bool Cmd_NextPage(SheetViewHost& view, const FrameSleep& sleep = {});
// What the view does before the two page commands: practice off, scroll to 0, the worker stopped.
void PrepareForPageTurn(SheetViewHost& view, CMiaoHongHandler& handler);

// The view's paint body, with g_drawLock held, into the view's back buffer.
void PaintView(SheetViewHost& view, kvr::DeviceContext& dc, int scrollX, int scrollY);
void RedrawPage();
void PresentPage(SheetViewHost& view, kvr::DeviceContext& dc);
