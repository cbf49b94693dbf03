/*
 * Holds the run-wide tracing layout settings and computes the view's scroll extent from them. It
 * also checks the settings dialog: the constructor snapshots the opening values, and Confirm
 * parses each text as a whole number in its range, stops at the first bad control, then writes
 * back only what differs. Only the font face is mutex-guarded, since other threads read it.
 */
#include "sheets/view_settings.h"

#include <charconv>
#include <string>

#include "platform/text/text_codec.h"
#include "sheets/sheet_categories.h"

ViewSettings g_viewSettings;

ViewSettings::ViewSettings() : fontFace_(L"仿宋") {
    SetDefaults();
}

void ViewSettings::SetDefaults() {
    tracingDelay = 5;
    sizeLevel = 8;
    columns = 9;
    rows = 7;
    lineSpacing = 10;
    charSpacing = 10;
    tangColumns = 8;
    tangRows = 8;
    turnAngle = 90;
    turnStep = 20;
}

std::wstring ViewSettings::GetFontFace() const {
    std::lock_guard<std::mutex> hold(faceLock_);
    return fontFace_;
}

void ViewSettings::SetFontFace(const std::wstring& face) {
    std::lock_guard<std::mutex> hold(faceLock_);
    fontFace_ = face;
}

ViewExtent GetViewExtent(const ViewSettings& s, const std::wstring& category) {
    // A size level of 0 cannot come from the dialog; guard the division all the same.
    const int level = s.sizeLevel > 0 ? s.sizeLevel : 1;
    // The poem category always uses the cell grid; any other category uses the home extent when it
    // is home or when the home picture is shown.
    if (category != kCategoryPoem && (category == kCategoryHome || s.homeShown != 0))
        return {s.originX + s.homeWidth, s.originY + s.homeHeight};
    const bool tang = category == kCategoryPoem;
    const int cols = tang ? s.tangColumns : s.columns;
    const int rows = tang ? s.tangRows : s.rows;
    // With the defaults, 768/8 gives 96-pixel cells, so the width is (96+10)*9+0+10 = 964 and the
    // height is (96+10)*7+0+10 = 752.
    return {(s.cellWidth / level + s.charSpacing) * cols + s.originX + s.charSpacing,
            (s.cellHeight / level + s.lineSpacing) * rows + s.originY + s.lineSpacing};
}

namespace {

// A whole decimal number in the range, else nothing.
bool ReadInRange(const std::wstring& text, int low, int high, int& out) {
    // Converted to UTF-8 so std::from_chars can parse it; empty text, trailing characters or an
    // int overflow all fail.
    const std::string narrow = kvr::WideToUtf8(text);
    if (narrow.empty()) return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (ec != std::errc() || end != narrow.data() + narrow.size()) return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

SettingsDialogLogic::SettingsDialogLogic(ViewSettings& settings, std::wstring category)
    : settings_(settings), category_(std::move(category)) {
    // The poem category reads, and later writes, the tang columns and rows instead of the ordinary
    // ones.
    initial_.sizeLevel = settings.sizeLevel;
    initial_.perLine = IsTang() ? settings.tangColumns : settings.columns;
    initial_.lines = IsTang() ? settings.tangRows : settings.rows;
    initial_.charSpacing = settings.charSpacing;
    initial_.lineSpacing = settings.lineSpacing;
    initial_.delay = settings.tracingDelay;
}

bool SettingsDialogLogic::IsTang() const {
    return category_ == kCategoryPoem;
}

std::wstring SettingsDialogLogic::RangePrompt(int low, int high) {
    return L"请输入一个介于 " + std::to_wstring(low) + L" 和 " + std::to_wstring(high) + L" 之间的整数。";
}

SettingsDialogLogic::Outcome SettingsDialogLogic::Confirm(const Entered& entered) {
    struct Field {
        Control control;
        const std::wstring* text;
        int low, high;
        int* out;
    };
    Values v;
    const Field fields[] = {
        {SizeList, &entered.sizeLevel, 1, 10, &v.sizeLevel},
        {PerLine, &entered.perLine, 1, 10, &v.perLine},
        {Lines, &entered.lines, 1, 8, &v.lines},
        {CharSpacing, &entered.charSpacing, 0, 50, &v.charSpacing},
        {LineSpacing, &entered.lineSpacing, 0, 50, &v.lineSpacing},
    };
    Outcome outcome;
    for (const Field& f : fields) {
        // Fields are checked in table order, so when both size and lines are bad the size list is
        // reported; nothing is written until all pass.
        if (!ReadInRange(*f.text, f.low, f.high, *f.out)) {
            outcome.badControl = f.control;
            outcome.rangePrompt = RangePrompt(f.low, f.high);
            return outcome;
        }
    }
    const bool tang = IsTang();
    // Only values that differ from the snapshot are written and set changed, so re-entering the
    // same numbers needs no relayout.
    auto apply = [&outcome](int& field, int value, int initial) {
        if (value == initial) return;
        field = value;
        outcome.changed = true;
    };
    apply(settings_.sizeLevel, v.sizeLevel, initial_.sizeLevel);
    apply(tang ? settings_.tangColumns : settings_.columns, v.perLine, initial_.perLine);
    apply(tang ? settings_.tangRows : settings_.rows, v.lines, initial_.lines);
    apply(settings_.charSpacing, v.charSpacing, initial_.charSpacing);
    apply(settings_.lineSpacing, v.lineSpacing, initial_.lineSpacing);
    // The delay is clamped to 0..20 (25 becomes 20) and always written, but it never sets changed.
    settings_.tracingDelay = entered.delay < 0 ? 0 : (entered.delay > 20 ? 20 : entered.delay);
    outcome.accepted = true;
    return outcome;
}
