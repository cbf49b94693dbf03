/*
 * Keeps the hooks the view installs behind one mutex. Each reader copies the hook it needs under
 * the lock and calls it after releasing it, so a hook may itself call SetTraceSettingsHooks.
 * Settings come back clamped so that divisors and counts are at least 1.
 */
#include "sheets/tracing/trace_settings.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& HooksLock() {
    static std::mutex lock;
    return lock;
}

TraceSettingsHooks& Hooks() {
    static TraceSettingsHooks hooks;
    return hooks;
}

}  // namespace

TraceSettingsHooks SetTraceSettingsHooks(TraceSettingsHooks hooks) {
    std::lock_guard<std::mutex> hold(HooksLock());
    // std::exchange stores the new hooks and hands back the old ones, so a caller can restore them
    // later.
    return std::exchange(Hooks(), std::move(hooks));
}

TraceSettings CurrentTraceSettings() {
    std::function<TraceSettings()> read;
    {
        std::lock_guard<std::mutex> hold(HooksLock());
        read = Hooks().read;
    }
    // With no read hook the struct defaults apply: size level 8, 9 columns by 7 rows.
    TraceSettings settings = read ? read() : TraceSettings{};
    // A size level of 0 would divide by zero everywhere; the settings dialog allows 1 to 10.
    if (settings.sizeLevel < 1) settings.sizeLevel = 1;
    if (settings.columns < 1) settings.columns = 1;
    if (settings.rows < 1) settings.rows = 1;
    if (settings.tangColumns < 1) settings.tangColumns = 1;
    if (settings.tangRows < 1) settings.tangRows = 1;
    if (settings.turnStep < 1) settings.turnStep = 1;
    return settings;
}

void ReportHomePictureSize(int width, int height) {
    std::function<void(int, int)> sink;
    {
        std::lock_guard<std::mutex> hold(HooksLock());
        sink = Hooks().homePictureSize;
    }
    if (sink) sink(width, height);
}

void ReportHomePictureShown(bool shown) {
    std::function<void(bool)> sink;
    {
        std::lock_guard<std::mutex> hold(HooksLock());
        sink = Hooks().homePictureShown;
    }
    if (sink) sink(shown);
}
