/*
 * Plays an enhanced metafile into a DeviceContext and loads, checks and saves the metafile's
 * bytes. FromBytes walks every record once and keeps the file only if each record fits and an
 * EMR_EOF ends it, so Play can step through records by their sizes without rechecking bounds.
 * Player keeps its own copy of the metafile's drawing state (mapping, world transform, selected
 * objects, colours, a save stack and an open path) and updates it record by record. Coordinates
 * are mapped to destination pixels when read, and that state is pushed into the context just
 * before each drawing call. Play saves the context's own state first and puts it back after the
 * last record.
 */
#include "platform/gdi/emf_player.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gdi/emf_records.h"
#include "platform/text/text_codec.h"

namespace kvr {

namespace {

using emf::ByteReader;

// Upper bound on the object table, whatever handle count the header claims.
constexpr size_t kMaxObjects = 65536;
constexpr size_t kMaxSavedStates = 1024;
// Each cubic Bézier segment becomes this many straight pieces.
constexpr int kBezierSteps = 16;
// Largest decoded bitmap, in pixels (64 × 2^20 = 67,108,864).
constexpr uint64_t kMaxImagePixels = 64u << 20;
// Every mapped coordinate is clamped to ±2^28, so later sums of a few coordinates still fit in
// int32.
constexpr double kCoordinateLimit = 1 << 28;  // played coordinates stay far inside int32
constexpr int32_t kMaxPenWidth = 4096;
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// One slot of the metafile's object table; only the member that matches kind is used, and
// Kind::None marks an empty or deleted slot.
struct Object {
    enum class Kind { None, Pen, Brush, Font };
    Kind kind = Kind::None;
    LogPen pen;
    LogBrush brush;
    LogFont font;
};

// A world transform: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct Transform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    // The transform that applies this one first and then next.
    Transform Then(const Transform& next) const {
        return {m11 * next.m11 + m12 * next.m21,         m11 * next.m12 + m12 * next.m22,
                m21 * next.m11 + m22 * next.m21,         m21 * next.m12 + m22 * next.m22,
                dx * next.m11 + dy * next.m21 + next.dx, dx * next.m12 + dy * next.m22 + next.dy};
    }
};

// Modes of EMR_MODIFYWORLDTRANSFORM; EMR_SETWORLDTRANSFORM is played as MWT_SET.
constexpr uint32_t MWT_IDENTITY = 1;
constexpr uint32_t MWT_LEFTMULTIPLY = 2;
constexpr uint32_t MWT_RIGHTMULTIPLY = 3;
constexpr uint32_t MWT_SET = 4;
// Raster operations that a blit with no source bitmap can still honour as a plain fill.
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

// The metafile's own drawing state, which Apply copies into the context before drawing; it is
// copied whole by EMR_SAVEDC and EMR_RESTOREDC.
struct PlayState {
    int mapMode = MM_TEXT;
    POINT windowOrg;
    POINT viewportOrg;
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    LogPen pen;
    // Starts as a solid brush, so a filled shape drawn before any brush is selected gets a fill.
    LogBrush brush{BS_SOLID, 0xFFFFFF};
    LogFont font;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    unsigned textAlign = TA_LEFT | TA_TOP;
    POINT current;  // destination coordinates
    Transform world;
};

// Maps the low four bits of a metafile pen style onto the three patterns the context draws or
// PS_NULL; every other value, including the high style bits, becomes solid.
int PenStyle(uint32_t style) {
    switch (style & 0xF) {
        case 1:
        case 3:
            return PS_DASH;
        case 2:
        case 4:
            return PS_DOT;
        case 5:
            return PS_NULL;
        default:
            return PS_SOLID;
    }
}

// Fills out with the stock object named by index and returns true, or returns false for stock
// indexes not handled here. The block of eight stock fonts all give the same default font with
// only the face name set.
bool StockObject(uint32_t index, Object& out) {
    switch (index) {
        case emf::WHITE_BRUSH:
            out = {Object::Kind::Brush, {}, {BS_SOLID, 0xFFFFFF}, {}};
            return true;
        case emf::kStockObject | 1:
            out = {Object::Kind::Brush, {}, {BS_SOLID, 0xC0C0C0}, {}};
            return true;
        case emf::kStockObject | 2:
            out = {Object::Kind::Brush, {}, {BS_SOLID, 0x808080}, {}};
            return true;
        case emf::kStockObject | 3:
            out = {Object::Kind::Brush, {}, {BS_SOLID, 0x404040}, {}};
            return true;
        case emf::BLACK_BRUSH:
            out = {Object::Kind::Brush, {}, {BS_SOLID, 0}, {}};
            return true;
        case emf::NULL_BRUSH:
            out = {Object::Kind::Brush, {}, {BS_NULL, 0}, {}};
            return true;
        case emf::WHITE_PEN:
            out = {Object::Kind::Pen, {PS_SOLID, 1, 0xFFFFFF}, {}, {}};
            return true;
        case emf::BLACK_PEN:
            out = {Object::Kind::Pen, {PS_SOLID, 1, 0}, {}, {}};
            return true;
        case emf::NULL_PEN:
            out = {Object::Kind::Pen, {PS_NULL, 0, 0}, {}, {}};
            return true;
        default:
            break;
    }
    if (index >= (emf::kStockObject | 10) && index <= (emf::kStockObject | 17)) {
        out = {Object::Kind::Font, {}, {}, {}};
        out.font.faceName = L"宋体";
        return true;
    }
    return false;
}

// Rounds a played coordinate to int32: NaN gives 0 and anything beyond ±2^28 is held at the limit,
// so an extreme scale or transform cannot overflow.
int32_t Clamp(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::lround(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)));
}

// Difference of two int32 values taken in double, where even INT32_MIN to INT32_MAX fits exactly.
double Span(int32_t from, int32_t to) {
    return static_cast<double>(to) - from;
}

// Holds the state of one playback; a Player is built for one Play call and is not reused.
class Player {
  public:
    // Works out the affine map from the picture's own coordinates to dest. For example, bounds
    // 0..99 give a width of 100 (the bounds are inclusive), and a dest 200 pixels wide then gives
    // sx_ = 2.
    Player(DeviceContext& dc, const EnhMetaFile& emf, const RECT& dest) : dc_(dc), emf_(emf) {
        const EmfHeader& h = emf.Header();
        // The header's corners are any 32-bit values: their differences are taken in double.
        double left = h.bounds.left, width = Span(h.bounds.left, h.bounds.right) + 1.0;
        double top = h.bounds.top, height = Span(h.bounds.top, h.bounds.bottom) + 1.0;
        // When the header gives the reference device's size in pixels and in millimetres and a
        // non-empty frame, the frame (hundredths of a millimetre) is used instead of bounds. For
        // example, device.cx 1920 and millimeters.cx 320 give px = 1920 / 32000 = 0.06, so a frame
        // 10000 wide is 600 reference pixels.
        if (h.device.cx > 0 && h.device.cy > 0 && h.millimeters.cx > 0 && h.millimeters.cy > 0 &&
            h.frame.right > h.frame.left && h.frame.bottom > h.frame.top) {
            const double px = h.device.cx / (h.millimeters.cx * 100.0);
            const double py = h.device.cy / (h.millimeters.cy * 100.0);
            left = h.frame.left * px;
            width = Span(h.frame.left, h.frame.right) * px;
            top = h.frame.top * py;
            height = Span(h.frame.top, h.frame.bottom) * py;
        }
        // An empty dest or a non-positive picture size leaves valid_ false, and Play then draws
        // nothing and returns false.
        valid_ = width > 0 && height > 0 && !dest.IsEmpty();
        if (!valid_) return;
        sx_ = dest.Width() / width;
        sy_ = dest.Height() / height;
        tx_ = dest.left - left * sx_;
        ty_ = dest.top - top * sy_;
        // The table has at least one slot and at most kMaxObjects. Slot refuses index 0, so with a
        // handle count of 0 or 1 no object can be created.
        objects_.resize(std::min<size_t>(std::max<size_t>(h.handles, 1), kMaxObjects));
        st_.font.faceName = L"宋体";  // the font a device context starts with
        st_.font.charSet = GB2312_CHARSET;
    }

    bool Play();

  private:
    // Horizontal scale from the metafile's logical units to destination pixels. It is the length
    // of the world transform's x axis times the extent ratio (only in the two extent-based map
    // modes) times sx_. Apply uses it for pen widths and Text uses it for advances.
    double ScaleX() const {
        return sx_ * std::hypot(st_.world.m11, st_.world.m12) *
               (Aniso() ? static_cast<double>(st_.viewportExt.cx) / st_.windowExt.cx : 1.0);
    }
    // Vertical counterpart of ScaleX; Apply uses it to scale font heights.
    double ScaleY() const {
        return sy_ * std::hypot(st_.world.m21, st_.world.m22) *
               (Aniso() ? static_cast<double>(st_.viewportExt.cy) / st_.windowExt.cy : 1.0);
    }
    // Isotropic mode is played like anisotropic: each axis takes its own viewport-to-window ratio,
    // and the extents are never adjusted to keep the aspect.
    bool Aniso() const { return st_.mapMode == MM_ISOTROPIC || st_.mapMode == MM_ANISOTROPIC; }

    // Takes a logical point through the world transform, the window origin, the extent ratio
    // (extent-based modes only) and the viewport origin to picture coordinates, then through
    // sx_/sy_ and tx_/ty_ to clamped destination pixels. For example, with identity world, window
    // origin (100,0), viewport origin 0, sx_ 2 and tx_ 10, x = 150 maps to (150 - 100) × 2 + 10 =
    // 110.
    POINT Map(double x, double y) const {
        const Transform& w = st_.world;
        const double wx = w.m11 * x + w.m21 * y + w.dx, wy = w.m12 * x + w.m22 * y + w.dy;
        double dx = wx - st_.windowOrg.x, dy = wy - st_.windowOrg.y;
        if (Aniso()) {
            dx = dx * st_.viewportExt.cx / st_.windowExt.cx;
            dy = dy * st_.viewportExt.cy / st_.windowExt.cy;
        }
        dx += st_.viewportOrg.x;
        dy += st_.viewportOrg.y;
        return {Clamp(dx * sx_ + tx_), Clamp(dy * sy_ + ty_)};
    }

    // Copies the play state into the context just before a drawing call, with pen width and font
    // height scaled to destination pixels.
    void Apply() {
        LogPen pen = st_.pen;
        // Widths of 0 and 1 stay thin lines at any scale; wider pens are scaled and held between 1
        // and kMaxPenWidth.
        if (pen.width > 1) pen.width = std::clamp(Clamp(pen.width * std::fabs(ScaleX())), 1, kMaxPenWidth);
        LogFont font = st_.font;
        if (font.height != 0) {
            // A font height that scales to 0 is kept at ±1 with its original sign. For example,
            // -12 at scale 0.03 gives -0.36, which rounds to 0 and becomes -1.
            int h = std::clamp(Clamp(font.height * std::fabs(ScaleY())), -kMaxFontHeight, kMaxFontHeight);
            font.height = h != 0 ? h : (font.height > 0 ? 1 : -1);
        }
        dc_.SelectPen(pen);
        dc_.SelectBrush(st_.brush);
        dc_.SelectFont(font);
        dc_.SetTextColor(st_.textColor);
        dc_.SetBkColor(st_.bkColor);
        dc_.SetBkMode(st_.bkMode);
        dc_.SetROP2(st_.rop2);
        dc_.SetPolyFillMode(st_.polyFillMode);
        dc_.SetTextAlign(st_.textAlign & ~1u);  // TA_UPDATECP is not kept
    }

    // Reads count points of 2 or 4 bytes per coordinate from offset and maps each one. The whole
    // block is bounds-checked before any point is read, with the size computed in size_t so a huge
    // count cannot wrap; on failure out is left as it was.
    bool ReadPoints(ByteReader& r, size_t offset, uint32_t count, bool small, std::vector<POINT>& out) {
        const size_t each = small ? 4 : 8;
        if (!r.Has(offset, size_t{count} * each)) return false;
        out.clear();
        out.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            size_t at = offset + i * each;
            if (small) {
                out.push_back(Map(r.I16(at), r.I16(at + 2)));
            } else {
                out.push_back(Map(r.I32(at), r.I32(at + 4)));
            }
        }
        return true;
    }

    // Appends start and then kBezierSteps samples for each full group of three controls. Each
    // segment starts at the last point written, and a trailing group of fewer than three controls
    // is ignored, so n segments give 1 + 16n points.
    void Flatten(POINT start, const std::vector<POINT>& controls, std::vector<POINT>& out) {
        out.push_back(start);
        for (size_t i = 0; i + 2 < controls.size(); i += 3) {
            const POINT p0 = out.back(), p1 = controls[i], p2 = controls[i + 1], p3 = controls[i + 2];
            for (int s = 1; s <= kBezierSteps; ++s) {
                const double t = static_cast<double>(s) / kBezierSteps, u = 1 - t;
                const double x =
                    u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
                const double y =
                    u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
                out.push_back({static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))});
            }
        }
    }

    // Starts a new figure when asked or when the path is still empty; otherwise appends the points
    // to the last figure.
    void AddToPath(std::vector<POINT> pts, bool newFigure) {
        if (newFigure || path_.empty()) {
            path_.push_back(std::move(pts));
        } else {
            path_.back().insert(path_.back().end(), pts.begin(), pts.end());
        }
    }

    // Inside a path the points become a figure of their own and nothing is drawn; outside, the
    // state is applied and the polyline drawn.
    void DrawLines(const std::vector<POINT>& pts) {
        if (inPath_) {
            AddToPath(pts, true);
            return;
        }
        Apply();
        dc_.Polyline(pts);
    }

    // Inside a path each polygon becomes its own figure; outside, a single polygon goes through
    // Polygon and several go through PolyPolygon, all with the current fill mode.
    void DrawPolygons(const std::vector<std::vector<POINT>>& polys) {
        if (inPath_) {
            for (const auto& p : polys) AddToPath(p, true);
            return;
        }
        Apply();
        if (polys.size() == 1) {
            dc_.Polygon(polys.front());
        } else {
            dc_.PolyPolygon(polys);
        }
    }

    // Resolves an index for selection. A stock index is copied into the caller's stock, so the
    // pointer is valid only while stock lives. Out-of-range or empty slots give null.
    const Object* Lookup(uint32_t index, Object& stock) const {
        if ((index & emf::kStockObject) != 0) return StockObject(index, stock) ? &stock : nullptr;
        if (index >= objects_.size() || objects_[index].kind == Object::Kind::None) return nullptr;
        return &objects_[index];
    }

    // Gives a writable table slot; stock indexes, index 0 and indexes past the table give null, so
    // such create and delete records change nothing.
    Object* Slot(uint32_t index) {
        if ((index & emf::kStockObject) != 0 || index == 0 || index >= objects_.size()) return nullptr;
        return &objects_[index];
    }

    // Reads the rectangles of region data whose 32-byte header starts at rgnOffset (count at +8),
    // mapping each corner. Each mapped rectangle is normalised, because a negative scale or extent
    // can swap its corners. Rectangles are appended to rects.
    bool ReadRects(ByteReader& r, size_t rgnOffset, uint32_t cbRgnData, std::vector<RECT>& rects) {
        const uint32_t count = r.U32(rgnOffset + 8);
        if (!r.ok() || cbRgnData < 32 || !r.Has(rgnOffset + 32, size_t{count} * 16)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            size_t at = rgnOffset + 32 + i * 16;
            POINT a = Map(r.I32(at), r.I32(at + 4));
            POINT b = Map(r.I32(at + 8), r.I32(at + 12));
            rects.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        }
        return true;
    }

    void Record(uint32_t type, ByteReader& r);
    void Text(ByteReader& r, bool wide);
    void StretchDib(ByteReader& r);
    void Blit(ByteReader& r, bool stretch);
    void WorldTransform(ByteReader& r, bool modify);
    void DrawDib(ByteReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                 int32_t xDest, int32_t yDest, int32_t cxDest, int32_t cyDest, int32_t xSrc, int32_t ySrc,
                 int32_t cxSrc, int32_t cySrc, uint32_t rop);
    void PolyPoly(ByteReader& r, bool small, bool closed);

    // The player draws on dc_ and reads emf_ but owns neither; both must outlive it.
    DeviceContext& dc_;
    const EnhMetaFile& emf_;
    bool valid_ = false;
    // Picture-to-destination scale and offset, fixed by the constructor.
    double sx_ = 1, sy_ = 1, tx_ = 0, ty_ = 0;
    std::vector<Object> objects_;
    PlayState st_;
    // Stack of states saved by EMR_SAVEDC, at most kMaxSavedStates deep.
    std::vector<PlayState> saved_;
    // While set, line and polygon records add figures to path_ instead of drawing.
    bool inPath_ = false;
    std::vector<std::vector<POINT>> path_;
    // Set while a metafile clip region is selected, so that Play removes it at the end.
    bool clipped_ = false;
};

// Reads the polygon count and total point count, then a count per polygon, then all points. Counts
// that would take more points than the total stop the record, and points left after the last
// polygon are ignored. For example, counts 3 and 2 with a total of 6 give two polygons, and the
// sixth point is unused.
void Player::PolyPoly(ByteReader& r, bool small, bool closed) {
    const uint32_t polys = r.U32(24);
    const uint32_t total = r.U32(28);
    if (!r.ok() || !r.Has(32, size_t{polys} * 4)) return;
    const size_t pointsAt = 32 + size_t{polys} * 4;
    std::vector<POINT> all;
    if (!ReadPoints(r, pointsAt, total, small, all)) return;
    std::vector<std::vector<POINT>> out;
    size_t used = 0;
    for (uint32_t i = 0; i < polys; ++i) {
        const uint32_t n = r.U32(32 + size_t{i} * 4);
        if (n > total - used) return;
        out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(used),
                         all.begin() + static_cast<std::ptrdiff_t>(used + n));
        used += n;
    }
    if (closed) {
        DrawPolygons(out);
    } else {
        for (const auto& line : out) DrawLines(line);
    }
}

// Decodes an EMR_EXTTEXTOUTW or EMR_EXTTEXTOUTA record into one wide string with one device
// advance per character. The string and the advance array are bounds-checked as a whole before any
// character is read.
void Player::Text(ByteReader& r, bool wide) {
    const int32_t x = r.I32(36), y = r.I32(40);
    const uint32_t n = r.U32(44), offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
    RECT clip{r.I32(56), r.I32(60), r.I32(64), r.I32(68)};
    if (!r.ok() || !r.Has(offString, size_t{n} * (wide ? 2 : 1))) return;
    if (offDx != 0 && !r.Has(offDx, size_t{n} * 4)) return;
    std::wstring text;
    std::vector<int32_t> dx;
    const double scale = std::fabs(ScaleX());
    // A record with no advance array (offset 0) gives advances of 0. That array is then not passed
    // to the context, which measures the text itself.
    auto advanceAt = [&](uint32_t i) { return offDx != 0 ? int64_t{r.I32(offDx + size_t{i} * 4)} : 0; };
    for (uint32_t i = 0; i < n; ++i) {
        char32_t ch = 0;
        int64_t advance = advanceAt(i);
        if (wide) {
            ch = r.U16(offString + size_t{i} * 2);
            // A surrogate pair becomes one character whose advance is the sum of both units'
            // advances.
            if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < n) {
                const char32_t low = r.U16(offString + size_t{i + 1} * 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
                    advance += advanceAt(++i);
                }
            }
        } else {
            // Eight-bit text is in the ANSI code page, GBK: a lead byte and its trail byte make one
            // character.
            std::string piece(1, static_cast<char>(r.U8(offString + i)));
            // A byte of 0x81 or above takes the next byte with it, and both advances are summed; a
            // piece that does not decode to exactly one character becomes kReplacementChar.
            if (static_cast<uint8_t>(piece[0]) >= 0x81 && i + 1 < n) {
                piece.push_back(static_cast<char>(r.U8(offString + i + 1)));
                advance += advanceAt(++i);
            }
            const std::wstring decoded = GbkToWide(piece);
            ch = decoded.size() == 1 ? static_cast<char32_t>(decoded[0]) : kReplacementChar;
        }
        text.push_back(static_cast<wchar_t>(ch));
        // Advances are scaled by |ScaleX| and held within ±2^20. For example, an advance of 10 at
        // scale 0.5 gives 5.
        dx.push_back(std::clamp(Clamp(static_cast<double>(advance) * scale), -(1 << 20), 1 << 20));
    }
    Apply();
    POINT p = Map(x, y);
    const RECT* rect = nullptr;
    RECT mapped;
    // The record's rectangle is mapped and passed only when it is used for clipping or an opaque
    // fill; every other option bit is dropped.
    if ((options & (ETO_CLIPPED | ETO_OPAQUE)) != 0) {
        POINT a = Map(clip.left, clip.top), b = Map(clip.right, clip.bottom);
        mapped = {a.x, a.y, b.x, b.y};
        rect = &mapped;
    }
    dc_.ExtTextOut(p.x, p.y, options & (ETO_CLIPPED | ETO_OPAQUE), rect, text,
                   offDx != 0 ? std::span<const int32_t>(dx) : std::span<const int32_t>());
}

// Passes the EMR_STRETCHDIBITS fields to DrawDib in the order DrawDib takes them.
void Player::StretchDib(ByteReader& r) {
    DrawDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.I32(24), r.I32(28), r.I32(72), r.I32(76),
            r.I32(32), r.I32(36), r.I32(40), r.I32(44), r.U32(68));
}

// Plays EMR_BITBLT and EMR_STRETCHBLT. For a plain blit the source size equals the destination
// size.
void Player::Blit(ByteReader& r, bool stretch) {
    const int32_t xDest = r.I32(24), yDest = r.I32(28), cxDest = r.I32(32), cyDest = r.I32(36);
    const uint32_t rop = r.U32(40);
    const uint32_t offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
    if (!r.ok()) return;
    // A record with no bitmap can only fill: PATCOPY with a solid brush uses the brush colour,
    // BLACKNESS and WHITENESS use a fixed colour, and any other raster operation draws nothing.
    if (cbBmi == 0) {
        // No source: a fill with the brush or a fixed colour.
        const COLORREF color = rop == BLACKNESS ? 0 : rop == WHITENESS ? 0xFFFFFF : st_.brush.color;
        if ((rop != PATCOPY || st_.brush.style != BS_SOLID) && rop != BLACKNESS && rop != WHITENESS) return;
        POINT a = Map(xDest, yDest), b = Map(double(xDest) + cxDest, double(yDest) + cyDest);
        dc_.FillRect(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
                     color);
        return;
    }
    const int32_t cxSrc = stretch ? r.I32(100) : cxDest, cySrc = stretch ? r.I32(104) : cyDest;
    if (!r.ok()) return;
    DrawDib(r, offBmi, cbBmi, offBits, cbBits, xDest, yDest, cxDest, cyDest, r.I32(44), r.I32(48), cxSrc,
            cySrc, rop);
}

// Decodes an uncompressed device-independent bitmap of 1, 4, 8, 24 or 32 bits per pixel into an
// image and stretches it to the mapped destination. Any header, size or bounds check that fails
// drops the record.
void Player::DrawDib(ByteReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                     int32_t xDest, int32_t yDest, int32_t cxDest, int32_t cyDest, int32_t xSrc, int32_t ySrc,
                     int32_t cxSrc, int32_t cySrc, uint32_t rop) {
    if (!r.ok() || cbBmi < 40 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return;
    const uint32_t headerSize = r.U32(offBmi);
    const int32_t w = r.I32(offBmi + 4), hRaw = r.I32(offBmi + 8);
    const uint16_t bpp = r.U16(offBmi + 14);
    const uint32_t compression = r.U32(offBmi + 16);
    // INT32_MIN is refused because its absolute value does not fit in int32; a negative height
    // marks rows stored top-down.
    if (headerSize < 40 || headerSize > cbBmi || w <= 0 || hRaw == 0 || hRaw == INT32_MIN || compression != 0)
        return;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return;
    const int32_t h = std::abs(hRaw);
    if (w > Bitmap::kMaxSide || h > Bitmap::kMaxSide || uint64_t(w) * uint64_t(h) > kMaxImagePixels) return;
    // Rows are padded to 4 bytes. For example, width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
    if (stride * uint64_t(h) > cbBits) return;
    // Indexed pixels name entries of the colour table after the header.
    std::vector<QRgb> palette;
    if (bpp <= 8) {
        uint32_t used = r.U32(offBmi + 32);
        // A colour count of 0, or more than the depth allows, means the full 2^bpp entries.
        if (used == 0 || used > (1u << bpp)) used = 1u << bpp;
        if (!r.Has(offBmi + headerSize, size_t{used} * 4) || headerSize + size_t{used} * 4 > cbBmi) return;
        for (uint32_t i = 0; i < used; ++i) {
            const size_t at = offBmi + headerSize + size_t{i} * 4;
            // Table entries are stored blue, green, red, then a reserved byte.
            palette.push_back(qRgb(r.U8(at + 2), r.U8(at + 1), r.U8(at)));
        }
    }
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) return;
    for (int32_t row = 0; row < h; ++row) {
        const int32_t y = hRaw > 0 ? h - 1 - row : row;  // bottom-up rows come last row first
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const size_t base = offBits + static_cast<size_t>(stride * uint64_t(row));
        for (int32_t x = 0; x < w; ++x) {
            if (bpp >= 24) {
                const size_t at = base + size_t(x) * (bpp / 8);
                line[x] = qRgb(r.U8(at + 2), r.U8(at + 1), r.U8(at));
                continue;
            }
            const size_t bit = size_t(x) * bpp;
            const uint8_t byte = r.U8(base + bit / 8);
            // Pixels are packed from the high bit down. For example, at 4 bits pixel 1 sits at bit
            // 4, so the shift is 8 - 4 - 4 = 0 and the mask 0xF gives the low nibble. An index
            // past the table gives black.
            const uint32_t index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
            line[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
        }
    }
    std::unique_ptr<Bitmap> bitmap = Bitmap::FromImage(image);
    if (!bitmap) return;
    // For a bottom-up bitmap the source rectangle's y counts from the bottom, so it is turned into
    // a row from the top. For example, h 100, ySrc 10 and cySrc 20 give top 70.
    const int64_t top = hRaw > 0 ? int64_t{h} - ySrc - cySrc : ySrc;
    if (top < INT32_MIN || top > INT32_MAX) return;
    POINT a = Map(xDest, yDest);
    POINT b = Map(double(xDest) + cxDest, double(yDest) + cyDest);
    Apply();
    dc_.StretchBlt(a.x, a.y, b.x - a.x, b.y - a.y, *bitmap, xSrc, static_cast<int32_t>(top), cxSrc, cySrc,
                   rop);
}

// Reads six floats and rejects any that is not finite or exceeds 1e9 in size, so a transform
// cannot push Map into overflow or NaN. Left-multiply applies the record's transform before the
// current one, right-multiply applies it after, and an unknown mode changes nothing.
void Player::WorldTransform(ByteReader& r, bool modify) {
    Transform x{r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)};
    const uint32_t mode = modify ? r.U32(32) : MWT_SET;
    for (double v : {x.m11, x.m12, x.m21, x.m22, x.dx, x.dy}) {
        if (!std::isfinite(v) || std::fabs(v) > 1e9) return;
    }
    if (!r.ok()) return;
    switch (mode) {
        case MWT_IDENTITY:
            st_.world = Transform{};
            break;
        case MWT_LEFTMULTIPLY:
            st_.world = x.Then(st_.world);
            break;
        case MWT_RIGHTMULTIPLY:
            st_.world = st_.world.Then(x);
            break;
        case MWT_SET:
            st_.world = x;
            break;
        default:
            break;
    }
}

// Plays one record. Offsets are counted from the record's start, and any read that failed leaves r
// not ok, so the record is skipped.
void Player::Record(uint32_t type, ByteReader& r) {
    using namespace emf;
    std::vector<POINT> pts;
    Object stock;
    switch (type) {
        case EMR_POLYLINE:
        case EMR_POLYLINE16:
        case EMR_POLYGON:
        case EMR_POLYGON16: {
            const bool small = type == EMR_POLYLINE16 || type == EMR_POLYGON16;
            if (!ReadPoints(r, 28, r.U32(24), small, pts) || !r.ok()) return;
            if (type == EMR_POLYGON || type == EMR_POLYGON16) {
                DrawPolygons({pts});
            } else {
                DrawLines(pts);
            }
            return;
        }
        // The -To forms start at the current point and leave it at their last point. A plain
        // Bézier starts at its own first point and leaves the current point alone.
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16:
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16: {
            const bool small =
                type == EMR_POLYLINETO16 || type == EMR_POLYBEZIERTO16 || type == EMR_POLYBEZIER16;
            if (!ReadPoints(r, 28, r.U32(24), small, pts) || !r.ok() || pts.empty()) return;
            std::vector<POINT> line;
            if (type == EMR_POLYBEZIER || type == EMR_POLYBEZIER16) {
                POINT start = pts.front();
                pts.erase(pts.begin());
                Flatten(start, pts, line);
            } else if (type == EMR_POLYBEZIERTO || type == EMR_POLYBEZIERTO16) {
                Flatten(st_.current, pts, line);
            } else {
                line.push_back(st_.current);
                line.insert(line.end(), pts.begin(), pts.end());
            }
            if (type != EMR_POLYBEZIER && type != EMR_POLYBEZIER16) st_.current = line.back();
            // Inside a path, a -To record drops its first point (the current point, already in the
            // figure) and continues the open figure. A plain Bézier starts a figure of its own
            // through DrawLines.
            if (inPath_ && type != EMR_POLYBEZIER && type != EMR_POLYBEZIER16) {
                line.erase(line.begin());
                AddToPath(line, false);
            } else {
                DrawLines(line);
            }
            return;
        }
        case EMR_POLYPOLYLINE:
            PolyPoly(r, false, false);
            return;
        case EMR_POLYPOLYLINE16:
            PolyPoly(r, true, false);
            return;
        case EMR_POLYPOLYGON:
            PolyPoly(r, false, true);
            return;
        case EMR_POLYPOLYGON16:
            PolyPoly(r, true, true);
            return;
        case EMR_MOVETOEX:
            // The current point is kept in destination pixels, so a later change of mapping does
            // not move it; inside a path it starts a new figure.
            st_.current = Map(r.I32(8), r.I32(12));
            if (inPath_) AddToPath({st_.current}, true);
            return;
        case EMR_LINETO: {
            POINT to = Map(r.I32(8), r.I32(12));
            if (inPath_) {
                AddToPath({to}, false);
            } else {
                Apply();
                dc_.MoveTo(st_.current.x, st_.current.y);
                dc_.LineTo(to.x, to.y);
            }
            st_.current = to;
            return;
        }
        case EMR_RECTANGLE:
        case EMR_ELLIPSE: {
            POINT a = Map(r.I32(8), r.I32(12));
            // The right and bottom corner are moved one logical unit outward before mapping, for
            // both shapes.
            POINT b = Map(double(r.I32(16)) + 1, double(r.I32(20)) + 1);
            if (!r.ok()) return;
            Apply();
            if (type == EMR_RECTANGLE) {
                dc_.Rectangle(a.x, a.y, b.x, b.y);
            } else {
                dc_.Ellipse(a.x, a.y, b.x, b.y);
            }
            return;
        }
        case EMR_SETWINDOWORGEX:
            st_.windowOrg = {r.I32(8), r.I32(12)};
            return;
        case EMR_SETVIEWPORTORGEX:
            st_.viewportOrg = {r.I32(8), r.I32(12)};
            return;
        case EMR_SETWINDOWEXTEX:
        case EMR_SETVIEWPORTEXTEX: {
            SIZE ext{r.I32(8), r.I32(12)};
            if (ext.cx == 0 || ext.cy == 0 || !r.ok()) return;  // a zero extent would divide by zero
            (type == EMR_SETWINDOWEXTEX ? st_.windowExt : st_.viewportExt) = ext;
            return;
        }
        case EMR_SETMAPMODE:
            // Any value is stored, but only the two extent-based modes change Map; every other
            // value maps like MM_TEXT.
            st_.mapMode = r.I32(8);
            return;
        case EMR_SETBKMODE:
            // Only the two values the context draws are kept: anything that is not transparent
            // becomes opaque, and likewise for the fill mode below.
            st_.bkMode = r.I32(8) == TRANSPARENT ? TRANSPARENT : OPAQUE;
            return;
        case EMR_SETPOLYFILLMODE:
            st_.polyFillMode = r.I32(8) == WINDING ? WINDING : ALTERNATE;
            return;
        case EMR_SETROP2:
            // Only R2_NOT is kept; every other mix mode plays as R2_COPYPEN.
            st_.rop2 = r.I32(8) == R2_NOT ? R2_NOT : R2_COPYPEN;
            return;
        case EMR_SETTEXTALIGN:
            st_.textAlign = r.U32(8);
            return;
        case EMR_SETTEXTCOLOR:
            st_.textColor = r.U32(8) & 0xFFFFFF;
            return;
        case EMR_SETBKCOLOR:
            st_.bkColor = r.U32(8) & 0xFFFFFF;
            return;
        case EMR_SAVEDC:
            // Once the stack is full, further saves are dropped, and a later relative restore
            // reaches an older state.
            if (saved_.size() < kMaxSavedStates) saved_.push_back(st_);
            return;
        case EMR_RESTOREDC: {
            const int32_t rel = r.I32(8);
            // Only negative, relative levels are played. For example, rel -2 with three saved
            // states shrinks the stack to two, restores the second and pops it, leaving one.
            if (rel >= 0 || static_cast<size_t>(-static_cast<int64_t>(rel)) > saved_.size()) return;
            saved_.resize(saved_.size() + static_cast<size_t>(rel) + 1);
            st_ = saved_.back();
            saved_.pop_back();
            return;
        }
        case EMR_SELECTOBJECT: {
            const Object* o = Lookup(r.U32(8), stock);
            if (o == nullptr || !r.ok()) return;
            // The object is copied into the state, so a later delete or re-create of its slot does
            // not change what is selected.
            if (o->kind == Object::Kind::Pen) st_.pen = o->pen;
            if (o->kind == Object::Kind::Brush) st_.brush = o->brush;
            if (o->kind == Object::Kind::Font) st_.font = o->font;
            return;
        }
        case EMR_DELETEOBJECT:
            if (Object* o = Slot(r.U32(8))) *o = Object{};
            return;
        case EMR_CREATEPEN:
            // The size check covers the colour field, the last one read; the same holds for the
            // other create records below.
            if (Object* o = Slot(r.U32(8)); o != nullptr && r.Has(24, 4)) {
                *o =
                    Object{Object::Kind::Pen, {PenStyle(r.U32(12)), r.I32(16), r.U32(24) & 0xFFFFFF}, {}, {}};
            }
            return;
        case EMR_EXTCREATEPEN:
            if (Object* o = Slot(r.U32(8)); o != nullptr && r.Has(36, 4)) {
                const uint32_t style = r.U32(24);
                // A pen without the geometric style bit is drawn one pixel wide, whatever width
                // the record gives.
                const int width = (style & 0x10000) != 0 ? r.I32(28) : 1;  // PS_GEOMETRIC
                *o = Object{Object::Kind::Pen, {PenStyle(style), width, r.U32(36) & 0xFFFFFF}, {}, {}};
            }
            return;
        case EMR_CREATEBRUSHINDIRECT:
            if (Object* o = Slot(r.U32(8)); o != nullptr && r.Has(16, 4)) {
                const uint32_t style = r.U32(12);
                *o = Object{Object::Kind::Brush,
                            {},
                            {style == BS_NULL ? BS_NULL : BS_SOLID, r.U32(16) & 0xFFFFFF},
                            {}};
            }
            return;
        case EMR_EXTCREATEFONTINDIRECTW:
            if (Object* o = Slot(r.U32(8)); o != nullptr && r.Has(12, LOGFONTW_SIZE)) {
                Object font{Object::Kind::Font, {}, {}, {}};
                LogFont& lf = font.font;
                lf.height = r.I32(12);
                lf.width = r.I32(16);
                lf.escapement = r.I32(20);
                lf.orientation = r.I32(24);
                lf.weight = r.I32(28);
                lf.italic = r.U8(32);
                lf.underline = r.U8(33);
                lf.strikeOut = r.U8(34);
                lf.charSet = r.U8(35);
                lf.outPrecision = r.U8(36);
                lf.clipPrecision = r.U8(37);
                lf.quality = r.U8(38);
                lf.pitchAndFamily = r.U8(39);
                std::u16string face;
                // The face name ends at the first NUL or after LF_FACESIZE characters.
                for (size_t i = 0; i < LF_FACESIZE; ++i) {
                    char16_t c = static_cast<char16_t>(r.U16(40 + i * 2));
                    if (c == 0) break;
                    face.push_back(c);
                }
                lf.faceName = Utf16ToWide(face);
                *o = std::move(font);
            }
            return;
        case EMR_BEGINPATH:
            // A new path discards any figures left from an earlier one.
            inPath_ = true;
            path_.clear();
            return;
        case EMR_ENDPATH:
            // Ending a path only stops recording; the figures stay for the fill or stroke record
            // that follows.
            inPath_ = false;
            return;
        case EMR_FILLPATH:
        case EMR_STROKEANDFILLPATH:
        case EMR_STROKEPATH: {
            std::vector<std::vector<POINT>> figures;
            // Figures of fewer than two points are dropped, and the path is used up whether or not
            // anything is drawn.
            for (auto& f : path_) {
                if (f.size() >= 2) figures.push_back(std::move(f));
            }
            path_.clear();
            if (figures.empty()) return;
            Apply();
            if (type == EMR_STROKEPATH) {
                for (const auto& f : figures) dc_.Polyline(f);
                return;
            }
            // A plain fill selects a null pen so the figures get no outline; stroke-and-fill keeps
            // the pen set by Apply.
            if (type == EMR_FILLPATH) dc_.SelectPen(LogPen{PS_NULL, 0, 0});
            dc_.PolyPolygon(figures);
            return;
        }
        case EMR_FILLRGN: {
            const uint32_t cb = r.U32(24);
            Object brushStock;
            const Object* brush = Lookup(r.U32(28), brushStock);
            std::vector<RECT> rects;
            // The fill is played only with a solid brush that resolves; a bad region or any other
            // brush drops the record.
            if (!r.ok() || !ReadRects(r, 32, cb, rects) || brush == nullptr ||
                brush->kind != Object::Kind::Brush || brush->brush.style != BS_SOLID) {
                return;
            }
            if (rects.size() == 1) {
                dc_.FillRect(rects.front(), brush->brush.color);
            } else {
                dc_.FillRgn(Region::FromRects(rects), brush->brush.color);
            }
            return;
        }
        case EMR_EXTSELECTCLIPRGN: {
            const uint32_t cb = r.U32(8);
            if (!r.ok()) return;
            // A region size of 0 removes the clip.
            if (cb == 0) {
                dc_.SelectClipRgn(nullptr);
                clipped_ = false;
                return;
            }
            std::vector<RECT> rects;
            if (!ReadRects(r, 16, cb, rects)) return;
            // Mapped points are in the context's logical coordinates, but SelectClipRgn takes
            // device coordinates, so the region is moved by the viewport origin.
            const POINT org = dc_.GetViewportOrg();
            Region region = Region::FromRects(rects).Offsetted(org.x, org.y);
            dc_.SelectClipRgn(&region);
            clipped_ = true;
            return;
        }
        case EMR_EXTTEXTOUTW:
            Text(r, true);
            return;
        case EMR_EXTTEXTOUTA:
            Text(r, false);
            return;
        case EMR_STRETCHDIBITS:
            StretchDib(r);
            return;
        case EMR_BITBLT:
            Blit(r, false);
            return;
        case EMR_STRETCHBLT:
            Blit(r, true);
            return;
        case EMR_SETWORLDTRANSFORM:
            WorldTransform(r, false);
            return;
        case EMR_MODIFYWORLDTRANSFORM:
            WorldTransform(r, true);
            return;
        default:
            return;  // records that change nothing we draw
    }
}

// Plays every record after the header up to EMR_EOF, then restores the context. Returns false only
// when the constructor found nothing to draw into.
bool Player::Play() {
    if (!valid_) return false;
    // Leave the context as it was found.
    const LogPen pen = dc_.GetPen();
    const LogBrush brush = dc_.GetBrush();
    const LogFont font = dc_.GetFont();
    // Each setter returns the context's previous value, and the call also sets the state a new
    // device context starts with.
    const COLORREF textColor = dc_.SetTextColor(0);
    const COLORREF bkColor = dc_.SetBkColor(0xFFFFFF);
    const int bkMode = dc_.SetBkMode(OPAQUE);
    const int rop2 = dc_.SetROP2(R2_COPYPEN);
    const int fill = dc_.SetPolyFillMode(ALTERNATE);
    const unsigned align = dc_.SetTextAlign(TA_LEFT | TA_TOP);
    const POINT current = dc_.MoveTo(0, 0);

    const std::vector<uint8_t>& bytes = emf_.Bytes();
    ByteReader file(bytes);
    // Records begin right after the header, whose size is the second field of the file.
    size_t offset = file.U32(4);  // past the header record
    // FromBytes has checked that every record fits, is at least 8 bytes and that EMR_EOF ends the
    // kept bytes, so this loop always moves forward and stops.
    while (offset + 8 <= bytes.size()) {
        const uint32_t type = file.U32(offset);
        const uint32_t size = file.U32(offset + 4);
        if (type == emf::EMR_EOF) break;
        // Each record gets its own reader, so field offsets count from the record's start and no
        // read can reach past it.
        ByteReader record(file.Sub(offset, size));
        Record(type, record);
        offset += size;
    }

    if (clipped_) dc_.SelectClipRgn(nullptr);
    dc_.SelectPen(pen);
    dc_.SelectBrush(brush);
    dc_.SelectFont(font);
    dc_.SetTextColor(textColor);
    dc_.SetBkColor(bkColor);
    dc_.SetBkMode(bkMode);
    dc_.SetROP2(rop2);
    dc_.SetPolyFillMode(fill);
    dc_.SetTextAlign(align);
    dc_.MoveTo(current.x, current.y);
    return true;
}

}  // namespace

// Accepts bytes only if they start with a header record of at least 88 bytes carrying the
// signature, and if every record is at least 8 bytes, a multiple of 4 and inside the data, with an
// EMR_EOF among them. Returns null otherwise.
std::unique_ptr<EnhMetaFile> EnhMetaFile::FromBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() < 88 || bytes.size() > kMaxBytes) return nullptr;
    ByteReader r(bytes);
    const uint32_t headerSize = r.U32(4);
    if (r.U32(0) != emf::EMR_HEADER || headerSize < 88 || headerSize % 4 != 0 || headerSize > bytes.size() ||
        r.U32(40) != emf::kSignature) {
        return nullptr;
    }
    // Every record must lie inside the file and the last one must be EMR_EOF.
    size_t offset = 0;
    bool eof = false;
    // The walk starts at offset 0, so the header record is checked as a record too.
    while (offset < bytes.size()) {
        if (!r.Has(offset, 8)) return nullptr;
        const uint32_t type = r.U32(offset);
        const uint32_t size = r.U32(offset + 4);
        if (size < 8 || size % 4 != 0 || size > bytes.size() - offset) return nullptr;
        offset += size;
        if (type == emf::EMR_EOF) {
            eof = true;
            break;
        }
    }
    if (!eof) return nullptr;

    std::unique_ptr<EnhMetaFile> emf(new EnhMetaFile());
    EmfHeader& h = emf->header_;
    h.bounds = {r.I32(8), r.I32(12), r.I32(16), r.I32(20)};
    h.frame = {r.I32(24), r.I32(28), r.I32(32), r.I32(36)};
    h.records = r.U32(52);
    // The handle count sets the size of the player's object table.
    h.handles = r.U16(56);
    h.device = {r.I32(72), r.I32(76)};
    h.millimeters = {r.I32(80), r.I32(84)};
    // Only the bytes up to the end of the EMR_EOF record are kept; anything after it is dropped
    // and is not written by SaveTo.
    emf->bytes_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return emf;
}

// Reads the whole file after checking its size against kMaxBytes, then validates it through
// FromBytes. An unreadable, oversized or malformed file gives null.
std::unique_ptr<EnhMetaFile> EnhMetaFile::FromFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(WideToUtf8(path)), std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxBytes) return nullptr;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
    return FromBytes(bytes);
}

// Writes the kept bytes, truncating any existing file; returns false if the file cannot be opened
// or the flush fails.
bool EnhMetaFile::SaveTo(const std::wstring& path) const {
    std::ofstream out(std::filesystem::path(WideToUtf8(path)), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    return static_cast<bool>(out.flush());
}

// Scales the picture to fill dest. Returns false, drawing nothing, when dest is empty or the
// header describes no area.
bool PlayEnhMetaFile(DeviceContext& dc, const EnhMetaFile& emf, const RECT& dest) {
    Player player(dc, emf, dest);
    return player.Play();
}

}  // namespace kvr
