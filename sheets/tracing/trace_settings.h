// What the tracing page reads from the view settings and writes back to them. The view settings
// live with the view; it installs hooks here so that the page stays free of the view's types.
#pragma once

#include <functional>

struct TraceSettings {
    int delay = 5;  // ms between two quads
    int sizeLevel = 8;
    int columns = 9;
    int rows = 7;
    int lineSpacing = 10;
    int charSpacing = 10;
    int tangColumns = 8;  // used instead of columns and rows for "唐诗"
    int tangRows = 8;
    int turnAngle = 90;  // page-turn degrees
    int turnStep = 20;   // page-turn percent per frame
};

struct TraceSettingsHooks {
    // Empty: the defaults above.
    std::function<TraceSettings()> read;
    // The home picture's size once drawn, and whether the page shows it because its text is empty.
    std::function<void(int width, int height)> homePictureSize;
    std::function<void(bool shown)> homePictureShown;
};

// Installs the hooks and returns the previous ones.
TraceSettingsHooks SetTraceSettingsHooks(TraceSettingsHooks hooks);
TraceSettings CurrentTraceSettings();
void ReportHomePictureSize(int width, int height);
void ReportHomePictureShown(bool shown);
