// What the sheets need of the view and the main window: the view's surface, message targets, the
// title, cursor and scroll, and the dialogs it owns. The view implements it; tests stand in for it.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/msg_bridge.h"
#include "sheets/tracing/view_surface.h"

// What the New and Open dialogs deliver after OK.
struct ResourceChoice {
    std::wstring id;
    std::wstring category;
    std::wstring title;
    std::wstring folder;
    std::vector<std::wstring> pinyin;
    int fontChoice = 0;  // 1 "楷体", anything else "仿宋"
};

enum class SettingsResult { Cancelled, Unchanged, Changed };

class SheetViewHost : public ViewSurface {
  public:
    virtual MsgTarget ViewTarget() = 0;
    virtual MsgTarget MainTarget() = 0;
    virtual void SetMainTitle(const std::wstring& title) = 0;
    // The page must be presented again (erase and repaint).
    virtual void Invalidate() = 0;
    virtual void SetHandCursor(bool hand) = 0;
    virtual kvr::RECT ClientRect() = 0;
    virtual void SetScrollPosition(int x, int y) = 0;
    virtual void SetFontFace(const std::wstring& face) = 0;

    // OK: true and the choice; the Open dialog always reports the folder it ended in.
    virtual bool RunNewDialog(ResourceChoice& choice) = 0;
    virtual bool RunOpenDialog(const std::wstring& startFolder, ResourceChoice& choice,
                               std::wstring& endFolder) = 0;
    virtual bool RunDeleteDialog(const std::wstring& openTitle, bool& openDeleted) = 0;
    virtual SettingsResult RunSettingsDialog() = 0;
    virtual void RunAccountDialog() = 0;
    // The print preview command (57609) of the view: false when no preview was shown.
    virtual bool StartPrintPreview() = 0;
};
