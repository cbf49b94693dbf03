// A view stand-in without a window: a back buffer the page and the worker draw into, counters of
// what the sheets asked of the view, and scripted dialog answers.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/gdi/bitmap.h"
#include "sheets/sheet_view_host.h"

// Each override either records what the sheets asked in a public field or answers from one. Tests
// set the answer fields before acting and read the counters afterwards. repaints and framesShown
// are atomic because the test thread can read them while another thread counts them.
class FakeView : public SheetViewHost {
  public:
    // The back buffer gets the same size as ClientRect reports, so pixels read back from it line
    // up with view coordinates.
    FakeView(int width, int height) : width_(width), height_(height) { ResizeBackBuffer(width, height); }

    void RequestRepaint() override { ++repaints; }
    void RepaintNow() override { ++framesShown; }
    MsgTarget ViewTarget() override { return {}; }
    MsgTarget MainTarget() override { return {}; }
    void SetMainTitle(const std::wstring& text) override { title = text; }
    void Invalidate() override { ++invalidations; }
    void SetHandCursor(bool hand) override { handCursor = hand; }
    kvr::RECT ClientRect() override { return {0, 0, width_, height_}; }
    void SetScrollPosition(int, int) override {}
    void SetFontFace(const std::wstring& face) override { fontFace = face; }
    // Both the new and open dialogs hand back whatever `next` holds and report `accept`. The open
    // dialog also records the folder it was started in and returns dialogEndFolder.
    bool RunNewDialog(ResourceChoice& choice) override {
        choice = next;
        return accept;
    }
    bool RunOpenDialog(const std::wstring& start, ResourceChoice& choice, std::wstring& endFolder) override {
        startFolder = start;
        choice = next;
        endFolder = dialogEndFolder;
        return accept;
    }
    bool RunDeleteDialog(const std::wstring&, bool& openDeleted) override {
        openDeleted = deleteOpen;
        return accept;
    }
    SettingsResult RunSettingsDialog() override { return settingsResult; }
    void RunAccountDialog() override {}
    bool StartPrintPreview() override {
        ++previews;
        // When no preview function is set, the preview counts as shown and returns true.
        return preview ? preview() : true;
    }

    std::atomic<int> repaints{0};
    std::atomic<int> framesShown{0};
    int invalidations = 0;
    int previews = 0;
    bool handCursor = false;
    std::wstring title;
    std::wstring fontFace;
    std::wstring startFolder;
    std::wstring dialogEndFolder;
    ResourceChoice next;
    bool accept = true;
    bool deleteOpen = false;
    SettingsResult settingsResult = SettingsResult::Unchanged;
    // What the print preview does; none: it is shown.
    std::function<bool()> preview;

  private:
    int width_;
    int height_;
};
