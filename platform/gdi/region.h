// Regions as GDI makes them from polygons: the pixels whose centres lie inside, under the
// alternate (even-odd) or winding fill rule. Used for FillRgn, hit tests and clipping.
#pragma once

#include <span>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace kvr {

class Region {
  public:
    Region() = default;
    static Region FromPolygon(std::span<const POINT> points, int fillMode = ALTERNATE);
    static Region FromPolyPolygon(const std::vector<std::vector<POINT>>& polygons, int fillMode = ALTERNATE);
    // Right and bottom exclusive. Rectangles that do not overlap, as region data holds them.
    static Region FromRects(std::span<const RECT> rects);

    void Offset(int dx, int dy);
    Region Offsetted(int dx, int dy) const;

    // PtInRegion: the pixel (x, y) belongs to the region when its centre lies inside.
    bool Contains(int x, int y) const;
    // Smallest rectangle holding every pixel of the region (empty rectangle for an empty region).
    RECT Box() const;
    bool IsEmpty() const;
    // True when the region is exactly one rectangle given by Box().
    bool IsRect() const { return isRect_; }

    const std::vector<std::vector<POINT>>& Polygons() const { return polygons_; }
    int FillMode() const { return fillMode_; }

    friend bool operator==(const Region&, const Region&) = default;

  private:
    std::vector<std::vector<POINT>> polygons_;
    int fillMode_ = ALTERNATE;
    bool isRect_ = false;
};

}  // namespace kvr
