// Window-message numbers and parameter types shared by the windows and the threads that talk to
// them through the message bridge. Numbers keep the program's WM_USER-based values.
#pragma once

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_TIMER = 0x0113;
inline constexpr unsigned WM_USER = 0x0400;

// Tracing view, page loader and main window.
inline constexpr unsigned ZTM_SHOW_CHAR_INFO = WM_USER + 101;  // lParam: heap std::wstring, receiver deletes
inline constexpr unsigned ZTM_PAGE_BUTTONS = WM_USER + 102;
inline constexpr unsigned ZTM_TRACE_STOP = WM_USER + 103;
inline constexpr unsigned ZTM_TRACE_RESUME = WM_USER + 104;
inline constexpr unsigned ZTM_PAGE_LOADED = WM_USER + 105;
inline constexpr unsigned ZTM_PAGE_LOAD_FAILED = WM_USER + 205;

// Update worker to update window.
inline constexpr unsigned ZTM_UPDATE_PROGRESS = WM_USER + 109;
inline constexpr unsigned ZTM_UPDATE_RESULT = WM_USER + 110;

// Login prefetch thread to login dialog.
inline constexpr unsigned ZTM_PREPARE_DONE = WM_USER + 111;
inline constexpr unsigned ZTM_PREPARING = WM_USER + 112;
inline constexpr unsigned ZTM_PREPARE_FAIL = WM_USER + 113;
inline constexpr unsigned ZTM_PREPARE_CANCEL = WM_USER + 114;
inline constexpr unsigned ZTM_LOGIN_STEP = WM_USER + 122;

// Transfer threads to download window.
inline constexpr unsigned KVR_DOWNLOAD_PROGRESS = WM_USER + 115;
inline constexpr unsigned KVR_DOWNLOAD_DONE = WM_USER + 116;
inline constexpr unsigned KVR_DOWNLOAD_CANCEL = WM_USER + 117;
inline constexpr unsigned KVR_DOWNLOAD_FAIL = WM_USER + 118;
inline constexpr unsigned KVR_CPY_WND = WM_USER + 119;
inline constexpr unsigned KVR_DOWNLOAD_ALLDONE = WM_USER + 120;
inline constexpr unsigned KVR_OPERATION_FAIL = WM_USER + 121;

// A print preview's advertising line has come.
inline constexpr unsigned ZTM_ADVERT_ARRIVED = WM_USER + 123;
