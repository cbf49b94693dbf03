#include "platform/gdi/region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kvr {

Region Region::FromPolygon(std::span<const POINT> points, int fillMode) {
    Region r;
    r.fillMode_ = fillMode == WINDING ? WINDING : ALTERNATE;
    if (points.size() >= 3) r.polygons_.emplace_back(points.begin(), points.end());
    return r;
}

Region Region::FromPolyPolygon(const std::vector<std::vector<POINT>>& polygons, int fillMode) {
    Region r;
    r.fillMode_ = fillMode == WINDING ? WINDING : ALTERNATE;
    for (const auto& poly : polygons) {
        if (poly.size() >= 3) r.polygons_.push_back(poly);
    }
    return r;
}

Region Region::FromRects(std::span<const RECT> rects) {
    Region r;
    r.fillMode_ = WINDING;  // same orientation everywhere: the union of the rectangles
    for (const RECT& rc : rects) {
        if (rc.IsEmpty()) continue;
        r.polygons_.push_back(
            {{rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}});
    }
    r.isRect_ = r.polygons_.size() == 1;
    return r;
}

void Region::Offset(int dx, int dy) {
    for (auto& poly : polygons_) {
        for (POINT& p : poly) {
            p.x += dx;
            p.y += dy;
        }
    }
}

Region Region::Offsetted(int dx, int dy) const {
    Region r = *this;
    r.Offset(dx, dy);
    return r;
}

bool Region::Contains(int x, int y) const {
    // Work in doubled coordinates so the pixel centre (2x + 1, 2y + 1) is never on a vertex row.
    const int64_t px = 2 * static_cast<int64_t>(x) + 1;
    const int64_t py = 2 * static_cast<int64_t>(y) + 1;
    int crossings = 0;
    int winding = 0;
    for (const auto& poly : polygons_) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const POINT& a = poly[i];
            const POINT& b = poly[(i + 1) % n];
            const int64_t ay = 2 * static_cast<int64_t>(a.y);
            const int64_t by = 2 * static_cast<int64_t>(b.y);
            if ((ay < py) == (by < py)) continue;
            const int64_t ax = 2 * static_cast<int64_t>(a.x);
            const int64_t bx = 2 * static_cast<int64_t>(b.x);
            // The edge crosses the centre's row; is the crossing to the right of the centre?
            const int64_t cross = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
            const bool right = by > ay ? cross > 0 : cross < 0;
            if (!right) continue;
            ++crossings;
            winding += by > ay ? 1 : -1;
        }
    }
    return fillMode_ == WINDING ? winding != 0 : (crossings & 1) != 0;
}

RECT Region::Box() const {
    if (polygons_.empty()) return {};
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const auto& poly : polygons_) {
        for (const POINT& p : poly) {
            minX = std::min<double>(minX, p.x);
            minY = std::min<double>(minY, p.y);
            maxX = std::max<double>(maxX, p.x);
            maxY = std::max<double>(maxY, p.y);
        }
    }
    // Pixels whose centres lie within the outline's extent.
    RECT box{static_cast<int32_t>(std::ceil(minX - 0.5)), static_cast<int32_t>(std::ceil(minY - 0.5)),
             static_cast<int32_t>(std::ceil(maxX - 0.5)), static_cast<int32_t>(std::ceil(maxY - 0.5))};
    if (box.IsEmpty()) return {};
    return box;
}

bool Region::IsEmpty() const {
    return Box().IsEmpty();
}

}  // namespace kvr
