// The page loader: one thread at a time that loads the open resource into the tracing page and
// posts ZTM_PAGE_LOADED or ZTM_PAGE_LOAD_FAILED to the view, and the view's two handlers of them.
#pragma once

#include <string>

class SheetViewHost;

void StartPageLoader(SheetViewHost& view, const std::wstring& resourceId);
// ZTM_PAGE_LOADED: joins the loader, renders the page, ends the loading state; a category that is
// not traced on screen goes to print preview.
void FinishPageLoad(SheetViewHost& view);
inline constexpr wchar_t kPageLoadFailedText[] = L"无法打开所选的资源，请稍后再试！";

// ZTM_PAGE_LOAD_FAILED: joins the loader and ends the loading state; the last page shows again
// under its own title, and the user is told.
void CleanupFailedLoad(SheetViewHost& view);
