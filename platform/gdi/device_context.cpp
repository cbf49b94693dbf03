#include "platform/gdi/device_context.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace kvr {

namespace {

bool IsWideChar(wchar_t ch) {
    return (ch >= 0x2E80 && ch <= 0xA4CF) || (ch >= 0xAC00 && ch <= 0xD7A3) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) ||
           (ch >= 0xFF00 && ch <= 0xFF60) || (ch >= 0xFFE0 && ch <= 0xFFE6) ||
           (ch >= 0x20000 && ch <= 0x3FFFD);
}

struct Line {
    std::wstring text;
    std::vector<int32_t> dx;
    int32_t width = 0;

    void Append(wchar_t ch, int32_t w) {
        text.push_back(ch);
        dx.push_back(w);
        width += w;
    }
    void TrimTrailingSpaces() {
        while (!text.empty() && text.back() == L' ') {
            width -= dx.back();
            text.pop_back();
            dx.pop_back();
        }
    }
};

// May a line end before position p (0 < p < size)? After a space, and on either side of a wide
// character: Chinese text breaks between any two characters.
bool CanBreakBefore(const Line& line, size_t p, wchar_t next) {
    wchar_t prev = line.text[p - 1];
    return prev == L' ' || IsWideChar(prev) || IsWideChar(next);
}

void WrapParagraph(const Line& paragraph, int32_t maxWidth, std::vector<Line>& out) {
    Line cur;
    size_t breakPos = 0;
    for (size_t i = 0; i < paragraph.text.size(); ++i) {
        const wchar_t ch = paragraph.text[i];
        const int32_t w = paragraph.dx[i];
        const size_t len = cur.text.size();
        const bool breakHere = len > 0 && CanBreakBefore(cur, len, ch);
        if (ch != L' ' && len > 0 && cur.width + w > maxWidth && (breakHere || breakPos > 0)) {
            size_t p = breakHere ? len : breakPos;
            Line rest;
            size_t start = p;
            while (start < len && cur.text[start] == L' ') ++start;
            for (size_t k = start; k < len; ++k) rest.Append(cur.text[k], cur.dx[k]);
            cur.text.resize(p);
            cur.dx.resize(p);
            cur.width = 0;
            for (int32_t d : cur.dx) cur.width += d;
            cur.TrimTrailingSpaces();
            out.push_back(std::move(cur));
            cur = std::move(rest);
            breakPos = 0;
            for (size_t k = 1; k < cur.text.size(); ++k) {
                if (CanBreakBefore(cur, k, cur.text[k])) breakPos = k;
            }
        } else if (breakHere) {
            breakPos = len;
        }
        if (cur.text.empty() && ch == L' ' && !out.empty()) continue;  // no leading blank on a wrapped line
        cur.Append(ch, w);
    }
    cur.TrimTrailingSpaces();
    out.push_back(std::move(cur));
}

// Null pens and brushes carry no width or colour, whatever they were created with.
LogPen Resolved(const LogPen& pen) {
    return pen.style == PS_NULL ? LogPen{PS_NULL, 0, 0} : pen;
}
LogBrush Resolved(const LogBrush& brush) {
    return brush.style != BS_SOLID ? LogBrush{BS_NULL, 0} : brush;
}

}  // namespace

int DeviceFacts::Get(int index) const {
    switch (index) {
        case HORZSIZE:
            return horzSizeMm;
        case VERTSIZE:
            return vertSizeMm;
        case HORZRES:
            return horzRes;
        case VERTRES:
            return vertRes;
        case LOGPIXELSX:
            return logPixelsX;
        case LOGPIXELSY:
            return logPixelsY;
        case PHYSICALWIDTH:
            return physicalWidth;
        case PHYSICALHEIGHT:
            return physicalHeight;
        case PHYSICALOFFSETX:
            return physicalOffsetX;
        case PHYSICALOFFSETY:
            return physicalOffsetY;
        default:
            return 0;
    }
}

DeviceFacts DeviceFacts::Screen(int width, int height, int dpi) {
    return Page(dpi, width, height, 0, 0, width, height);
}

DeviceFacts DeviceFacts::Page(int dpi, int physicalWidth, int physicalHeight, int offsetX, int offsetY,
                              int horzRes, int vertRes) {
    DeviceFacts f;
    f.logPixelsX = f.logPixelsY = dpi;
    f.physicalWidth = physicalWidth;
    f.physicalHeight = physicalHeight;
    f.physicalOffsetX = offsetX;
    f.physicalOffsetY = offsetY;
    f.horzRes = horzRes;
    f.vertRes = vertRes;
    if (dpi > 0) {
        f.horzSizeMm = static_cast<int>(std::lround(horzRes * 25.4 / dpi));
        f.vertSizeMm = static_cast<int>(std::lround(vertRes * 25.4 / dpi));
    }
    return f;
}

DeviceContext::DeviceContext(const DeviceFacts& facts, FontMetricsProvider* metrics)
    : facts_(facts), metrics_(metrics != nullptr ? metrics : &DefaultFontMetrics()) {
    state_.font.faceName = L"宋体";
    state_.font.charSet = GB2312_CHARSET;
}

LogPen DeviceContext::SelectPen(const LogPen& pen) {
    return std::exchange(state_.pen, pen);
}
LogBrush DeviceContext::SelectBrush(const LogBrush& brush) {
    return std::exchange(state_.brush, brush);
}
LogFont DeviceContext::SelectFont(const LogFont& font) {
    return std::exchange(state_.font, font);
}
LogFont DeviceContext::SelectFont(const Font* font) {
    return font != nullptr ? SelectFont(font->GetLogFont()) : state_.font;
}
COLORREF DeviceContext::SetTextColor(COLORREF color) {
    return std::exchange(state_.textColor, color & 0xFFFFFF);
}
COLORREF DeviceContext::SetBkColor(COLORREF color) {
    return std::exchange(state_.bkColor, color & 0xFFFFFF);
}
int DeviceContext::SetBkMode(int mode) {
    return std::exchange(state_.bkMode, mode == TRANSPARENT ? TRANSPARENT : OPAQUE);
}
int DeviceContext::SetROP2(int rop) {
    return std::exchange(state_.rop2, rop == R2_NOT ? R2_NOT : R2_COPYPEN);
}
unsigned DeviceContext::SetTextAlign(unsigned align) {
    return std::exchange(state_.textAlign, align);
}
int DeviceContext::SetPolyFillMode(int mode) {
    return std::exchange(state_.polyFillMode, mode == WINDING ? WINDING : ALTERNATE);
}
int DeviceContext::SetStretchBltMode(int mode) {
    return std::exchange(state_.stretchMode, mode);
}
POINT DeviceContext::SetViewportOrg(int x, int y) {
    return std::exchange(state_.viewportOrg, POINT{x, y});
}

void DeviceContext::SelectClipRgn(const Region* region) {
    DoSetClip(region);
}

std::vector<POINT> DeviceContext::ToDevice(std::span<const POINT> points) const {
    std::vector<POINT> out(points.begin(), points.end());
    for (POINT& p : out) {
        p.x += state_.viewportOrg.x;
        p.y += state_.viewportOrg.y;
    }
    return out;
}

POINT DeviceContext::MoveTo(int x, int y) {
    return std::exchange(state_.current, POINT{x, y});
}

void DeviceContext::LineTo(int x, int y) {
    POINT pts[2] = {state_.current, {x, y}};
    DoPolyline(ToDevice(pts), Resolved(state_.pen), state_.rop2);
    state_.current = {x, y};
}

void DeviceContext::Polyline(std::span<const POINT> points) {
    if (points.size() < 2) return;
    DoPolyline(ToDevice(points), Resolved(state_.pen), state_.rop2);
}

void DeviceContext::Polygon(std::span<const POINT> points) {
    if (points.size() < 2) return;
    DoPolygons({ToDevice(points)}, Resolved(state_.pen), Resolved(state_.brush), state_.polyFillMode,
               state_.rop2);
}

void DeviceContext::PolyPolygon(const std::vector<std::vector<POINT>>& polygons) {
    std::vector<std::vector<POINT>> device;
    for (const auto& poly : polygons) {
        if (poly.size() >= 2) device.push_back(ToDevice(poly));
    }
    if (!device.empty())
        DoPolygons(device, Resolved(state_.pen), Resolved(state_.brush), state_.polyFillMode, state_.rop2);
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    RECT r{left + state_.viewportOrg.x, top + state_.viewportOrg.y, right + state_.viewportOrg.x,
           bottom + state_.viewportOrg.y};
    DoRectangle(r, Resolved(state_.pen), Resolved(state_.brush), state_.rop2);
}

void DeviceContext::Ellipse(int left, int top, int right, int bottom) {
    RECT r{left + state_.viewportOrg.x, top + state_.viewportOrg.y, right + state_.viewportOrg.x,
           bottom + state_.viewportOrg.y};
    DoEllipse(r, Resolved(state_.pen), Resolved(state_.brush), state_.rop2);
}

void DeviceContext::FillRect(const RECT& rect, COLORREF color) {
    if (rect.IsEmpty()) return;
    DoFillRect({rect.left + state_.viewportOrg.x, rect.top + state_.viewportOrg.y,
                rect.right + state_.viewportOrg.x, rect.bottom + state_.viewportOrg.y},
               color & 0xFFFFFF);
}

void DeviceContext::FillRgn(const Region& region, COLORREF color) {
    if (region.Polygons().empty()) return;
    if (region.IsRect()) {
        FillRect(region.Box(), color);
        return;
    }
    std::vector<std::vector<POINT>> device;
    for (const auto& poly : region.Polygons()) device.push_back(ToDevice(poly));
    DoPolygons(device, LogPen{PS_NULL, 0, 0}, LogBrush{BS_SOLID, color & 0xFFFFFF}, region.FillMode(),
               R2_COPYPEN);
}

TextMetric DeviceContext::GetTextMetrics() const {
    return metrics_->Metrics(state_.font);
}

SIZE DeviceContext::GetTextExtent(std::wstring_view text) const {
    return {metrics_->TextWidth(state_.font, text), metrics_->Metrics(state_.font).height};
}

int32_t RunWidth(std::span<const int32_t> dx) {
    int64_t total = 0;
    for (int32_t a : dx) total += a;
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN / 2, INT32_MAX / 2));
}

void DeviceContext::EmitLine(std::wstring_view line, std::span<const int32_t> dx, int x, int y,
                             const std::optional<RECT>& clip) {
    if (line.empty()) return;
    TextMetric tm = metrics_->Metrics(state_.font);
    TextRun run;
    run.origin = {x + state_.viewportOrg.x, y + state_.viewportOrg.y};
    run.text.assign(line);
    run.dx.assign(dx.begin(), dx.end());
    run.font = state_.font;
    run.ascent = tm.ascent;
    run.cellHeight = tm.height;
    run.color = state_.textColor;
    run.opaque = state_.bkMode == OPAQUE;
    run.bkColor = state_.bkColor;
    if (clip) {
        run.clip = RECT{clip->left + state_.viewportOrg.x, clip->top + state_.viewportOrg.y,
                        clip->right + state_.viewportOrg.x, clip->bottom + state_.viewportOrg.y};
    }
    DoText(run);
}

void DeviceContext::TextOut(int x, int y, std::wstring_view text) {
    ExtTextOut(x, y, 0, nullptr, text);
}

void DeviceContext::ExtTextOut(int x, int y, unsigned options, const RECT* rect, std::wstring_view text,
                               std::span<const int32_t> dx) {
    if (rect != nullptr && (options & ETO_OPAQUE) != 0) FillRect(*rect, state_.bkColor);
    std::vector<int32_t> advances;
    if (dx.size() == text.size()) {
        advances.assign(dx.begin(), dx.end());
    } else {
        advances.reserve(text.size());
        for (wchar_t ch : text)
            advances.push_back(metrics_->CharWidth(state_.font, static_cast<char32_t>(ch)));
    }
    const int32_t width = RunWidth(advances);
    const unsigned align = state_.textAlign;
    if ((align & TA_CENTER) == TA_CENTER) {
        x -= width / 2;
    } else if ((align & TA_RIGHT) != 0) {
        x -= width;
    }
    TextMetric tm = metrics_->Metrics(state_.font);
    if ((align & TA_BASELINE) == TA_BASELINE) {
        y -= tm.ascent;
    } else if ((align & TA_BOTTOM) != 0) {
        y -= tm.height;
    }
    std::optional<RECT> clip;
    if (rect != nullptr && (options & ETO_CLIPPED) != 0) clip = *rect;
    EmitLine(text, advances, x, y, clip);
}

int DeviceContext::DrawText(std::wstring_view text, RECT& rect, unsigned format) {
    const TextMetric tm = metrics_->Metrics(state_.font);
    const int32_t lineHeight = tm.height + ((format & DT_EXTERNALLEADING) != 0 ? tm.externalLeading : 0);
    auto measured = [&](std::wstring_view piece) {
        Line line;
        for (wchar_t ch : piece) {
            if (ch == L'\r' || ch == L'\n') continue;
            line.Append(ch, metrics_->CharWidth(state_.font, static_cast<char32_t>(ch)));
        }
        return line;
    };

    std::vector<Line> lines;
    if ((format & DT_SINGLELINE) != 0) {
        lines.push_back(measured(text));
    } else {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of(L"\r\n", start);
            std::wstring_view piece =
                text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
            Line paragraph = measured(piece);
            if ((format & DT_WORDBREAK) != 0) {
                WrapParagraph(paragraph, rect.Width(), lines);
            } else {
                lines.push_back(std::move(paragraph));
            }
            if (end == std::wstring_view::npos) break;
            start = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
            if (start == text.size()) break;  // a final line break starts no further line
        }
    }

    const int32_t total = lineHeight * static_cast<int32_t>(lines.size());
    if ((format & DT_CALCRECT) != 0) {
        int32_t widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }

    int32_t y = rect.top;
    if ((format & DT_SINGLELINE) != 0) {
        if ((format & DT_BOTTOM) != 0) {
            y = rect.bottom - lineHeight;
        } else if ((format & DT_VCENTER) != 0) {
            y = rect.top + (rect.Height() - lineHeight) / 2;
        }
    }
    std::optional<RECT> clip;
    if ((format & DT_NOCLIP) == 0) clip = rect;
    for (const Line& line : lines) {
        if (clip && y >= clip->bottom) break;  // nothing of this or any later line would show
        int32_t x = rect.left;
        if ((format & DT_CENTER) != 0) {
            x = rect.left + (rect.Width() - line.width) / 2;
        } else if ((format & DT_RIGHT) != 0) {
            x = rect.right - line.width;
        }
        if (!clip || y + lineHeight > clip->top) EmitLine(line.text, line.dx, x, y, clip);
        y += lineHeight;
    }
    if ((format & DT_SINGLELINE) != 0 && (format & (DT_VCENTER | DT_BOTTOM)) != 0) {
        return y - rect.top;
    }
    return total;
}

bool DeviceContext::StretchImage(int x, int y, int width, int height, const QImage& image, int sx, int sy,
                                 int sw, int sh, uint32_t rop) {
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || image.isNull()) return false;
    if (rop != SRCCOPY && rop != SRCAND) return false;
    // Keep only source pixels that exist and the part of the destination they map to.
    const int64_t x0 = std::max(sx, 0), x1 = std::min<int64_t>(int64_t{sx} + sw, image.width());
    const int64_t y0 = std::max(sy, 0), y1 = std::min<int64_t>(int64_t{sy} + sh, image.height());
    if (x0 >= x1 || y0 >= y1) return true;
    RECT source{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                static_cast<int32_t>(y1)};
    RECT dest{
        static_cast<int32_t>(x + (x0 - sx) * width / sw), static_cast<int32_t>(y + (y0 - sy) * height / sh),
        static_cast<int32_t>(x + (x1 - sx) * width / sw), static_cast<int32_t>(y + (y1 - sy) * height / sh)};
    if (dest.IsEmpty()) return true;
    dest.left += state_.viewportOrg.x;
    dest.right += state_.viewportOrg.x;
    dest.top += state_.viewportOrg.y;
    dest.bottom += state_.viewportOrg.y;
    DoStretchImage(dest, image, source, rop);
    return true;
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy,
                           uint32_t rop) {
    return StretchBlt(x, y, width, height, source, sx, sy, width, height, rop);
}

bool DeviceContext::StretchBlt(int x, int y, int width, int height, const DeviceContext& source, int sx,
                               int sy, int sw, int sh, uint32_t rop) {
    const QImage* image = source.SourceImage();
    if (image == nullptr) return false;
    if (&source == this) {
        // Drawing onto the image being read: work from a copy.
        QImage copy = image->copy();
        return StretchImage(x, y, width, height, copy, sx, sy, sw, sh, rop);
    }
    return StretchImage(x, y, width, height, *image, sx, sy, sw, sh, rop);
}

bool DeviceContext::StretchBlt(int x, int y, int width, int height, const Bitmap& source, int sx, int sy,
                               int sw, int sh, uint32_t rop) {
    return StretchImage(x, y, width, height, source.Image(), sx, sy, sw, sh, rop);
}

}  // namespace kvr
