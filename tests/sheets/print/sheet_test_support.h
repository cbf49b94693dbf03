// Helpers of the sheet tests: printer pages at two resolutions, outlines made to order and lookups
// in a recorded display list.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/recording_dc.h"
#include "sheets/print/page_frame.h"

// An A4 printer page: 600 dpi with a physical offset of 100, or 300 dpi with 50.
inline kvr::DeviceFacts PrinterPage(int dpi) {
    const int offset = dpi / 6;
    return kvr::DeviceFacts::Page(dpi, 4961 * dpi / 600, 7016 * dpi / 600, offset, offset, 4760 * dpi / 600,
                                  6814 * dpi / 600);
}

// An outline text of `strokes` triangles, the first spanning the whole design square.
inline std::wstring OutlineText(int strokes) {
    std::wstring text;
    for (int i = 0; i < strokes; ++i) {
        text += i == 0 ? L"0:(0,0) (768,0) (768,768)\r\n"
                       : std::to_wstring(i) + L":(10,10) (20," + std::to_wstring(10 + i) + L") (20,20)\r\n";
    }
    return text;
}

// Outlines by character: the number of strokes each one has; others are not stored.
inline OutlineReader OutlinesOf(std::map<wchar_t, int> strokes) {
    return [strokes](wchar_t ch) {
        const auto found = strokes.find(ch);
        return found == strokes.end() ? std::wstring() : OutlineText(found->second);
    };
}

inline std::vector<const kvr::DrawCall*> TextsOf(const kvr::RecordingDC& dc, const std::wstring& text) {
    std::vector<const kvr::DrawCall*> found;
    for (const kvr::DrawCall& c : dc.Calls()) {
        if (c.kind == kvr::DrawCall::Kind::Text && c.text.text == text) found.push_back(&c);
    }
    return found;
}

inline std::optional<kvr::RECT> ClipOf(const kvr::RecordingDC& dc, const std::wstring& text) {
    const auto found = TextsOf(dc, text);
    if (found.empty() || !found.front()->text.clip) return std::nullopt;
    return found.front()->text.clip;
}

inline std::vector<const kvr::DrawCall*> FillsOf(const kvr::RecordingDC& dc) {
    std::vector<const kvr::DrawCall*> found;
    for (const kvr::DrawCall& c : dc.Calls()) {
        if (c.kind == kvr::DrawCall::Kind::Polygons) found.push_back(&c);
    }
    return found;
}

// Top-left corners of the solid black cell outlines (each starts with its left edge going down).
inline std::vector<kvr::POINT> CellOrigins(const kvr::RecordingDC& dc, int side) {
    std::vector<kvr::POINT> found;
    for (const kvr::DrawCall& c : dc.Calls()) {
        if (c.kind != kvr::DrawCall::Kind::Polyline || c.pen.style != kvr::PS_SOLID || c.points.empty())
            continue;
        const auto& p = c.points.front();
        if (p.size() == 2 && p[0].x == p[1].x && p[1].y - p[0].y == side) found.push_back(p[0]);
    }
    return found;
}

inline std::ostream& operator<<(std::ostream& os, const kvr::RECT& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
namespace kvr {
inline std::ostream& operator<<(std::ostream& os, const POINT& p) {
    return os << "(" << p.x << "," << p.y << ")";
}
inline void PrintTo(const RECT& r, std::ostream* os) {
    ::operator<<(*os, r);
}
}  // namespace kvr
