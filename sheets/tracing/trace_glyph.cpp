/*
 * Holds one character's tracing data: outline polygons parsed from one coordinate text and
 * animation strips from the other, scaled down by the size level read at construction. Draw fills
 * each outline in the trace or outline colour depending on whether its stroke is done, and HitTest
 * maps a point to a stroke numbered from 1. AnimateStroke, run on the worker, fills a stroke quad
 * by quad, under g_drawLock, onto the stroke canvas, the page canvas remembered from the last
 * Draw, and the view surface. Done strokes are kept as text such as "0_3_" under doneLock_, so
 * both threads can read and mark them.
 */
#include "sheets/tracing/trace_glyph.h"

#include <cmath>

#include "platform/gdi/region.h"
#include "service/calls/service_globals.h"
#include "service/session/service_session.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/trace_settings.h"
#include "sheets/tracing/view_surface.h"

using kvr::POINT;

namespace {

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

void AddDigit(int& value, wchar_t c) {
    const int digit = c - L'0';
    // Saturates: once value*10+digit would pass kMaxCoordValue, the value sticks at
    // kMaxCoordValue, so an overlong run of digits cannot overflow int.
    value = value > (kMaxCoordValue - digit) / 10 ? kMaxCoordValue : value * 10 + digit;
}

}  // namespace

bool IsBlankCharacter(const std::wstring& character) {
    // An empty string counts as blank. So does one made only of control characters, spaces,
    // no-break or ideographic spaces, line or paragraph separators, or a byte-order mark.
    for (const wchar_t c : character) {
        const bool blank = c < 0x20 || c == 0x7F || c == L' ' || c == 0x85 || c == 0xA0 || c == 0x3000 ||
                           (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
        if (!blank) return false;
    }
    return true;
}

TraceGlyph::TraceGlyph() {
    // The delay and size level are read once, so settings changed later reach only glyphs made
    // afterwards.
    const TraceSettings settings = CurrentTraceSettings();
    delay_ = settings.delay;
    sizeLevel_ = settings.sizeLevel;
}

bool TraceGlyph::Load(ZtResLib& lib, const std::wstring& character) {
    std::vector<std::wstring> coords;
    if (character.size() == 1) GetGlyphCoords(lib, character[0], coords);
    // Resized to two so both texts exist even when no lookup ran. A string longer than one wchar_t
    // gets no coordinates and so is drawn by the font fallback.
    coords.resize(2);
    return LoadFromTexts(character, coords[0], coords[1]);
}

bool TraceGlyph::LoadFromTexts(const std::wstring& character, const std::wstring& lk,
                               const std::wstring& mh) {
    character_ = character;
    ParseOutlines(lk);
    // Quitting after the outlines are parsed skips the strips and reports failure.
    if (g_appQuitting) return false;
    ParseStrips(mh);
    return true;
}

// Each CR LF line is one stroke, with its numbers read inside parentheses and separated by commas.
// "(10,20,30,40)" pushes 10, 20 and 30 at the commas and 40 at the ")". An empty line still adds
// an empty stroke, keeping later indices in place.
void TraceGlyph::ParseOutlines(const std::wstring& text) {
    outlines_.clear();
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        if (text[pos] == L'\n') ++pos;  // the LF of the previous line's CR LF
        if (pos >= n) break;
        std::vector<int> stroke;
        while (pos < n && text[pos] != L'\r') {
            if (text[pos] != L'(') {
                ++pos;
                continue;
            }
            ++pos;
            int value = 0;
            bool any = false;
            while (pos < n && text[pos] != L'\r') {
                const wchar_t c = text[pos++];
                if (IsDigit(c)) {
                    AddDigit(value, c);
                    any = true;
                } else if (c == L',') {
                    stroke.push_back(value);
                    value = 0;
                    any = true;
                } else if (c == L')') {
                    break;
                }
            }
            // "()" adds nothing; a group cut off by the end of its line keeps what it read.
            if (any) stroke.push_back(value);
        }
        if (pos < n) ++pos;  // the CR
        outlines_.push_back(std::move(stroke));
    }
}

// Each line is "label:strip;strip", with a strip's numbers separated by spaces. "a:1 2 3;4 5"
// gives the strips [1,2,3] and [4,5]; a ";" just before the CR adds no empty strip.
void TraceGlyph::ParseStrips(const std::wstring& text) {
    strips_.clear();
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        if (text[pos] == L'\n') ++pos;
        if (pos >= n) break;
        std::vector<std::vector<int>> stroke;
        // The label up to and including ":"; a line without one holds no strips.
        while (pos < n && text[pos] != L':' && text[pos] != L'\r') ++pos;
        if (pos < n && text[pos] == L':') ++pos;
        while (pos < n && text[pos] != L'\r') {
            std::vector<int> strip;
            int value = 0;
            bool digits = false;
            while (pos < n && text[pos] != L'\r') {
                const wchar_t c = text[pos++];
                if (IsDigit(c)) {
                    AddDigit(value, c);
                    digits = true;
                    continue;
                }
                if (c == L' ') {
                    strip.push_back(value);  // a space where a number starts reads as 0
                } else if (c == L';') {
                    if (digits) strip.push_back(value);
                    digits = false;
                    break;
                } else {
                    continue;  // not part of the format: skipped
                }
                value = 0;
                digits = false;
            }
            if (digits) strip.push_back(value);
            stroke.push_back(std::move(strip));
        }
        if (pos < n) ++pos;
        strips_.push_back(std::move(stroke));
    }
}

bool TraceGlyph::IsStrokeDone(int stroke) const {
    const std::wstring number = std::to_wstring(stroke) + L"_";
    std::lock_guard<std::mutex> hold(doneLock_);
    // The number is matched at the start or after "_", so with "13_" marked, stroke 3 is not taken
    // as done.
    return done_.starts_with(number) || done_.find(L"_" + number) != std::wstring::npos;
}

void TraceGlyph::MarkStrokeDone(int stroke) {
    std::lock_guard<std::mutex> hold(doneLock_);
    done_ += std::to_wstring(stroke) + L"_";
}

std::wstring TraceGlyph::DoneList() const {
    std::lock_guard<std::mutex> hold(doneLock_);
    return done_;
}

void TraceGlyph::ClearDone() {
    std::lock_guard<std::mutex> hold(doneLock_);
    done_.clear();
}

std::vector<POINT> TraceGlyph::StrokePolygon(int stroke, int x, int y) const {
    std::vector<POINT> points;
    if (stroke < 0 || stroke >= StrokeCount()) return points;
    const std::vector<int>& line = outlines_[static_cast<size_t>(stroke)];
    // Fewer than three points (six values) make no polygon, and an odd last value is dropped.
    // Division is integer: a value of 101 at level 2 gives 50 plus the offset.
    if (line.size() < 6) return points;
    const int level = sizeLevel_;
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
        points.push_back({x + line[i] / level, y + line[i + 1] / level});
    }
    return points;
}

void TraceGlyph::Draw(kvr::DeviceContext& dc, int x, int y) {
    // Kept so the worker's quad fills also reach this surface at the cell offsets.
    pageCanvas_ = &dc;
    if (outlines_.empty()) {
        // A glyph with no outlines is drawn as plain text in the fallback colour; a blank one is
        // not drawn at all.
        if (IsBlankCharacter(character_)) return;
        kvr::LogFont font;
        font.height = kGlyphBox / sizeLevel_;
        font.weight = kvr::FW_NORMAL;
        font.charSet = kvr::GB2312_CHARSET;
        font.faceName = L"仿宋";
        const kvr::LogFont oldFont = dc.SelectFont(font);
        const kvr::COLORREF oldColor = dc.SetTextColor(kFallbackTextColor);
        const int oldMode = dc.SetBkMode(kvr::TRANSPARENT);
        dc.TextOut(x, y, character_);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColor);
        dc.SelectFont(oldFont);
        return;
    }
    for (int i = 0; i < StrokeCount(); ++i) {
        const std::vector<POINT> polygon = StrokePolygon(i, x, y);
        if (polygon.empty()) continue;
        dc.FillRgn(kvr::Region::FromPolygon(polygon), IsStrokeDone(i) ? kTraceColor : kOutlineColor);
    }
}

int TraceGlyph::HitTest(int x, int y) const {
    // Coordinates are relative to the glyph's origin. A point inside any outline, done or not,
    // wins at once.
    for (int i = 0; i < StrokeCount(); ++i) {
        const std::vector<POINT> polygon = StrokePolygon(i, 0, 0);
        if (!polygon.empty() && kvr::Region::FromPolygon(polygon).Contains(x, y)) return i + 1;
    }
    // Otherwise the nearest stroke not yet done that is strictly under 5 units away is chosen; -1
    // when there is none.
    double best = 5.0;
    int result = -1;
    for (int j = 0; j < StrokeCount(); ++j) {
        if (IsStrokeDone(j)) continue;
        const double d = DistanceToOutline(j, x, y);
        if (d < 5.0 && d < best) {
            best = d;
            result = j + 1;
        }
    }
    return result;
}

double TraceGlyph::DistanceToOutline(int stroke, int x, int y) const {
    const std::vector<POINT> polygon = StrokePolygon(stroke, 0, 0);
    // An empty polygon leaves 100, which never passes HitTest's 5-unit test.
    double best = 100.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const POINT a = polygon[i];
        const POINT b = polygon[(i + 1) % polygon.size()];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double px = x - a.x;
        const double py = y - a.y;
        // t is the projection onto the edge, scaled by the edge's squared length. With a at (0,0),
        // b at (10,0) and the point (4,3), t is 40 of 100, the foot is (4,0) and the distance is
        // 3. A zero-length edge gives t 0 and takes the first branch, so len2 is never divided by.
        const double t = px * dx + py * dy;
        const double len2 = dx * dx + dy * dy;
        double d = 0;
        if (t <= 0) {
            d = std::hypot(px, py);
        } else if (t > len2) {
            d = std::hypot(x - b.x, y - b.y);
        } else {
            const int fx = static_cast<int>(a.x + dx * t / len2);
            const int fy = static_cast<int>(a.y + dy * t / len2);
            d = std::hypot(x - fx, y - fy);
        }
        if (d < best) best = d;
    }
    return best;
}

void TraceGlyph::AnimateStroke(int strokeNumber, const AnimationContext& context) {
    const int s = strokeNumber - 1;
    // strokeNumber counts from 1. A stroke with no strips, or one already done, is skipped.
    if (s < 0 || s >= static_cast<int>(strips_.size()) || strips_[static_cast<size_t>(s)].empty()) return;
    if (IsStrokeDone(s)) return;
    currentStroke_ = s;
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        if (kvr::DeviceContext* canvas = strokeCanvas_)
            canvas->FillRect({0, 0, kGlyphBox, kGlyphBox}, 0xFFFFFF);
    }
    for (const std::vector<int>& strip : strips_[static_cast<size_t>(s)]) {
        const size_t n = strip.size();
        // Each quad takes eight values (four points), and the next quad starts four values on, so
        // neighbouring quads share an edge. A 12-value strip gives quads at 0 and 4, with no sleep
        // after the last; fewer than eight values give none.
        for (size_t offset = 0; offset + 8 <= n; offset += 4) {
            if (context.gate) context.gate();
            // The stop check follows the gate, so a stop during a pause returns at once and leaves
            // the stroke unmarked for CompleteCurrentStroke.
            if (stop_) return;
            FillQuad(strip, offset, context.view);
            if (offset + 8 == n) break;
            if (context.sleep) context.sleep(delay_);
        }
    }
    MarkStrokeDone(s);
    if (context.sleep) context.sleep(kStrokePauseMs);
}

void TraceGlyph::FillQuad(const std::vector<int>& strip, size_t offset, ViewSurface* view) {
    if (offset + 8 > strip.size()) return;
    const int level = sizeLevel_;
    std::vector<POINT> quad(4);
    for (size_t j = 0; j < 4; ++j) {
        quad[j] = {strip[offset + 2 * j] / level, strip[offset + 2 * j + 1] / level};
    }
    // The quad is drawn at the glyph origin on the stroke canvas, and offset by the cell and
    // screen positions on the page and view. All three fills happen inside one lock; the repaint
    // request comes after the lock is released.
    const kvr::Region region = kvr::Region::FromPolygon(quad);
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        if (kvr::DeviceContext* canvas = strokeCanvas_) canvas->FillRgn(region, kTraceColor);
        if (kvr::DeviceContext* canvas = pageCanvas_)
            canvas->FillRgn(region.Offsetted(cellX_, cellY_), kTraceColor);
        if (view != nullptr) {
            kvr::DeviceContext& dc = view->SurfaceContext();
            dc.FillRgn(region.Offsetted(screenX_, screenY_), kTraceColor);
        }
    }
    if (view != nullptr) view->RequestRepaint();
}

void TraceGlyph::CompleteCurrentStroke(ViewSurface* view) {
    // Fills the whole outline of the stroke an interrupted animation left, so a click finishes it
    // at once. A negative index or a done stroke does nothing.
    const int s = currentStroke_;
    if (s < 0 || IsStrokeDone(s)) return;
    const std::vector<POINT> polygon = StrokePolygon(s, 0, 0);
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        if (!polygon.empty()) {
            const kvr::Region region = kvr::Region::FromPolygon(polygon);
            if (view != nullptr) {
                kvr::DeviceContext& dc = view->SurfaceContext();
                dc.FillRgn(region.Offsetted(screenX_, screenY_), kTraceColor);
            }
            if (kvr::DeviceContext* canvas = strokeCanvas_) {
                canvas->FillRect({0, 0, kGlyphBox, kGlyphBox}, 0xFFFFFF);
                canvas->FillRgn(region, kTraceColor);
            }
            if (kvr::DeviceContext* canvas = pageCanvas_) {
                canvas->FillRgn(region.Offsetted(cellX_, cellY_), kTraceColor);
            }
        }
        MarkStrokeDone(s);
    }
    if (view != nullptr) view->RequestRepaint();
}

void TraceGlyph::DrawExpectedOutline(kvr::DeviceContext& dc, int x, int y, kvr::COLORREF pen) {
    const std::vector<POINT> polygon = StrokePolygon(nextExpected_, x, y);
    if (polygon.empty()) return;
    // R2_NOT inverts the pixels the outline covers, so drawing the same outline twice restores
    // them. Show and Hide depend on this, with the stroke and position unchanged between them.
    const int oldRop = dc.SetROP2(kvr::R2_NOT);
    const kvr::LogPen oldPen = dc.SelectPen(kvr::LogPen{kvr::PS_SOLID, 1, pen});
    const kvr::LogBrush oldBrush = dc.SelectBrush(kvr::LogBrush{kvr::BS_NULL, 0});
    dc.Polygon(polygon);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    dc.SetROP2(oldRop);
}

void TraceGlyph::ShowExpectedStroke(kvr::DeviceContext& dc, int x, int y) {
    // With no stroke done, the expected stroke starts again at the first.
    if (DoneList().empty()) nextExpected_ = 0;
    DrawExpectedOutline(dc, x, y, kTraceColor);
}

void TraceGlyph::HideExpectedStroke(kvr::DeviceContext& dc, int x, int y) {
    DrawExpectedOutline(dc, x, y, kOutlineColor);
}
