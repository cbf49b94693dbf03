// How the tracing view lays out and animates characters (one instance for the run, never stored),
// and the logic of the settings dialog that changes the layout and the tracing speed.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

class ViewSettings {
  public:
    ViewSettings();

    // Delay, size level, columns and rows (ordinary and "唐诗"), spacings and page-turn values.
    void SetDefaults();

    // Read by other threads (glyph cache keys, sheet items): a copy under the lock.
    std::wstring GetFontFace() const;
    void SetFontFace(const std::wstring& face);

    std::atomic<int> tracingDelay{5};  // ms between two quads of a stroke animation
    int sizeLevel = 8;                 // a cell is cellWidth / sizeLevel pixels
    int columns = 9;
    int rows = 7;
    int lineSpacing = 10;
    int charSpacing = 10;
    int tangColumns = 8;
    int tangRows = 8;
    int turnAngle = 90;
    int turnStep = 20;
    int cellWidth = 768;
    int cellHeight = 768;
    int originX = 0;
    int originY = 0;
    int homeWidth = 0;
    int homeHeight = 0;
    int homeShown = 0;

  private:
    mutable std::mutex faceLock_;
    std::wstring fontFace_;
};

extern ViewSettings g_viewSettings;

struct ViewExtent {
    int width = 0;
    int height = 0;
};

// The scroll size of the view for the sheet category.
ViewExtent GetViewExtent(const ViewSettings& settings, const std::wstring& category);

// The settings dialog's rules: the values it opens with, the range check and what confirming applies.
class SettingsDialogLogic {
  public:
    // The controls by their numbers, in the order the range check visits them.
    enum Control { SizeList = 1021, PerLine = 1015, Lines = 1016, CharSpacing = 1017, LineSpacing = 1018 };

    struct Values {
        int sizeLevel = 0;  // 1-10
        int perLine = 0;    // 1-10
        int lines = 0;      // 1-8
        int charSpacing = 0;
        int lineSpacing = 0;
        int delay = 0;  // slider 0-20
    };
    // The texts of the controls as the user left them (the edits accept digits only, but may be empty).
    struct Entered {
        std::wstring sizeLevel, perLine, lines, charSpacing, lineSpacing;
        int delay = 0;
    };
    struct Outcome {
        bool accepted = false;
        int badControl = 0;        // the first control out of range
        std::wstring rangePrompt;  // shown for it
        bool changed = false;      // a layout value changed (the page must be laid out again)
    };

    SettingsDialogLogic(ViewSettings& settings, std::wstring category);

    // What the controls show when the dialog opens.
    const Values& Initial() const { return initial_; }
    // Checks the ranges; on success applies what differs and the delay (always), and accepts.
    Outcome Confirm(const Entered& entered);

    static std::wstring RangePrompt(int low, int high);

  private:
    bool IsTang() const;

    ViewSettings& settings_;
    std::wstring category_;
    Values initial_;
};
