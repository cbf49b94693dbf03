#include "platform/gdi/emf_writer.h"

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/text/text_codec.h"

namespace kvr {

namespace {

constexpr uint32_t kPenSlot = 1;
constexpr uint32_t kBrushSlot = 2;
constexpr uint32_t kFontSlot = 3;
constexpr uint32_t kHandles = 4;  // slot 0 is reserved for the metafile itself
constexpr uint64_t kMaxImageBytes = 256u << 20;

RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

EmfDC::EmfDC(const RECT& frame, const DeviceFacts& reference, FontMetricsProvider* metrics)
    : DeviceContext(reference, metrics), frame_(frame), reference_(reference) {}

size_t EmfDC::Begin(uint32_t type) {
    size_t start = body_.Size();
    body_.U32(type);
    body_.U32(0);
    return start;
}

void EmfDC::End(size_t start) {
    body_.Pad4();
    body_.PatchU32(start + 4, static_cast<uint32_t>(body_.Size() - start));
    ++records_;
}

void EmfDC::Bounds(const RECT& inclusive) {
    bounds_ = bounds_ ? Union(*bounds_, inclusive) : inclusive;
}

void EmfDC::PutBounds(const RECT& r) {
    body_.I32(r.left);
    body_.I32(r.top);
    body_.I32(r.right);
    body_.I32(r.bottom);
}

void EmfDC::SetMode(uint32_t type, std::optional<uint32_t>& written, uint32_t value) {
    if (written == value) return;
    size_t at = Begin(type);
    body_.U32(value);
    End(at);
    written = value;
}

void EmfDC::Select(uint32_t object) {
    size_t at = Begin(emf::EMR_SELECTOBJECT);
    body_.U32(object);
    End(at);
}

// Puts a stock object in the slot's place and deletes the slot's old object, if any.
void EmfDC::Replace(uint32_t slot, bool& exists, uint32_t stock) {
    Select(stock);
    if (exists) {
        size_t at = Begin(emf::EMR_DELETEOBJECT);
        body_.U32(slot);
        End(at);
        exists = false;
    }
}

void EmfDC::UsePen(const LogPen& pen) {
    if (pen_ == pen) return;
    pen_ = pen;
    Replace(kPenSlot, penExists_, pen.style == PS_NULL ? emf::NULL_PEN : emf::BLACK_PEN);
    if (pen.style == PS_NULL) return;
    size_t at = Begin(emf::EMR_CREATEPEN);
    body_.U32(kPenSlot);
    body_.U32(static_cast<uint32_t>(pen.style));
    body_.I32(pen.width);
    body_.I32(0);
    body_.U32(pen.color);
    End(at);
    penExists_ = true;
    Select(kPenSlot);
}

void EmfDC::UseBrush(const LogBrush& brush) {
    if (brush_ == brush) return;
    brush_ = brush;
    Replace(kBrushSlot, brushExists_, brush.style == BS_SOLID ? emf::WHITE_BRUSH : emf::NULL_BRUSH);
    if (brush.style != BS_SOLID) return;
    size_t at = Begin(emf::EMR_CREATEBRUSHINDIRECT);
    body_.U32(kBrushSlot);
    body_.U32(BS_SOLID);
    body_.U32(brush.color);
    body_.U32(0);
    End(at);
    brushExists_ = true;
    Select(kBrushSlot);
}

void EmfDC::UseFont(const LogFont& font) {
    if (font_ == font) return;
    font_ = font;
    Replace(kFontSlot, fontExists_, emf::SYSTEM_FONT);
    size_t at = Begin(emf::EMR_EXTCREATEFONTINDIRECTW);
    body_.U32(kFontSlot);
    body_.I32(font.height);
    body_.I32(font.width);
    body_.I32(font.escapement);
    body_.I32(font.orientation);
    body_.I32(font.weight);
    for (uint8_t b : {font.italic, font.underline, font.strikeOut, font.charSet, font.outPrecision,
                      font.clipPrecision, font.quality, font.pitchAndFamily}) {
        body_.U8(b);
    }
    std::u16string face = WideToUtf16(font.faceName);
    face.resize(std::min(face.size(), LF_FACESIZE - 1));
    face.resize(LF_FACESIZE, u'\0');
    for (char16_t c : face) body_.U16(static_cast<uint16_t>(c));
    End(at);
    fontExists_ = true;
    Select(kFontSlot);
}

RECT EmfDC::BoxOf(const std::vector<std::vector<POINT>>& polygons) {
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& poly : polygons) {
        for (const POINT& p : poly) box = Union(box, {p.x, p.y, p.x, p.y});
    }
    return box;
}

void EmfDC::DoPolyline(const std::vector<POINT>& points, const LogPen& pen, int rop2) {
    if (finished_ || pen.style == PS_NULL) return;
    UsePen(pen);
    SetMode(emf::EMR_SETROP2, rop2_, static_cast<uint32_t>(rop2));
    RECT box = BoxOf({points});
    size_t at = Begin(emf::EMR_POLYLINE);
    PutBounds(box);
    body_.U32(static_cast<uint32_t>(points.size()));
    for (const POINT& p : points) {
        body_.I32(p.x);
        body_.I32(p.y);
    }
    End(at);
    Bounds(box);
}

void EmfDC::DoPolygons(const std::vector<std::vector<POINT>>& polygons, const LogPen& pen,
                       const LogBrush& brush, int fillMode, int rop2) {
    if (finished_ || polygons.empty()) return;
    UsePen(pen);
    UseBrush(brush);
    SetMode(emf::EMR_SETPOLYFILLMODE, fillMode_, static_cast<uint32_t>(fillMode));
    SetMode(emf::EMR_SETROP2, rop2_, static_cast<uint32_t>(rop2));
    RECT box = BoxOf(polygons);
    size_t total = 0;
    for (const auto& poly : polygons) total += poly.size();
    size_t at = Begin(polygons.size() == 1 ? emf::EMR_POLYGON : emf::EMR_POLYPOLYGON);
    PutBounds(box);
    if (polygons.size() != 1) {
        body_.U32(static_cast<uint32_t>(polygons.size()));
        body_.U32(static_cast<uint32_t>(total));
        for (const auto& poly : polygons) body_.U32(static_cast<uint32_t>(poly.size()));
    } else {
        body_.U32(static_cast<uint32_t>(total));
    }
    for (const auto& poly : polygons) {
        for (const POINT& p : poly) {
            body_.I32(p.x);
            body_.I32(p.y);
        }
    }
    End(at);
    Bounds(box);
}

void EmfDC::PutBoxShape(uint32_t type, const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) {
    if (finished_ || rect.IsEmpty()) return;
    UsePen(pen);
    UseBrush(brush);
    SetMode(emf::EMR_SETROP2, rop2_, static_cast<uint32_t>(rop2));
    // The record's box is inclusive of its right and bottom edges.
    RECT box{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
    size_t at = Begin(type);
    PutBounds(box);
    End(at);
    Bounds(box);
}

void EmfDC::DoRectangle(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) {
    PutBoxShape(emf::EMR_RECTANGLE, rect, pen, brush, rop2);
}

void EmfDC::DoEllipse(const RECT& rect, const LogPen& pen, const LogBrush& brush, int rop2) {
    PutBoxShape(emf::EMR_ELLIPSE, rect, pen, brush, rop2);
}

void EmfDC::DoFillRect(const RECT& rect, COLORREF color) {
    if (finished_) return;
    UseBrush({BS_SOLID, color});
    // Other readers apply the line raster operation to everything; fills, text and pictures copy.
    SetMode(emf::EMR_SETROP2, rop2_, R2_COPYPEN);
    RECT box{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
    size_t at = Begin(emf::EMR_FILLRGN);
    PutBounds(box);
    body_.U32(32 + 16);  // region data: header and one rectangle
    body_.U32(kBrushSlot);
    body_.U32(32);
    body_.U32(1);  // RDH_RECTANGLES
    body_.U32(1);
    body_.U32(16);
    for (int i = 0; i < 2; ++i) {
        body_.I32(rect.left);
        body_.I32(rect.top);
        body_.I32(rect.right);
        body_.I32(rect.bottom);
    }
    End(at);
    Bounds(box);
}

void EmfDC::DoText(const TextRun& run) {
    if (finished_ || run.text.empty()) return;
    UseFont(run.font);
    SetMode(emf::EMR_SETROP2, rop2_, R2_COPYPEN);
    SetMode(emf::EMR_SETTEXTCOLOR, textColor_, run.color);
    SetMode(emf::EMR_SETBKMODE, bkMode_, static_cast<uint32_t>(run.opaque ? OPAQUE : TRANSPARENT));
    if (run.opaque) SetMode(emf::EMR_SETBKCOLOR, bkColor_, run.bkColor);

    // UTF-16 units with one advance each; the second unit of a surrogate pair advances nothing.
    std::u16string units;
    std::vector<int32_t> dx;
    for (size_t i = 0; i < run.text.size(); ++i) {
        size_t before = units.size();
        AppendUtf16(units, static_cast<char32_t>(run.text[i]));
        dx.push_back(i < run.dx.size() ? run.dx[i] : 0);
        for (size_t k = before + 1; k < units.size(); ++k) dx.push_back(0);
    }
    const int32_t width = RunWidth(dx);
    RECT box{run.origin.x, run.origin.y, run.origin.x + std::max(width, 1) - 1,
             run.origin.y + std::max(run.cellHeight, 1) - 1};

    const uint32_t n = static_cast<uint32_t>(units.size());
    const uint32_t offString = 76;
    const uint32_t offDx = offString + ((n * 2 + 3) & ~3u);
    size_t at = Begin(emf::EMR_EXTTEXTOUTW);
    PutBounds(box);
    body_.U32(1);  // GM_COMPATIBLE
    body_.F32(0.0F);
    body_.F32(0.0F);
    body_.I32(run.origin.x);
    body_.I32(run.origin.y);
    body_.U32(n);
    body_.U32(offString);
    body_.U32(run.clip ? ETO_CLIPPED : 0);
    if (run.clip) {
        PutBounds(*run.clip);
    } else {
        PutBounds({0, 0, -1, -1});
    }
    body_.U32(offDx);
    for (char16_t c : units) body_.U16(static_cast<uint16_t>(c));
    body_.Pad4();
    for (int32_t d : dx) body_.I32(d);
    End(at);
    Bounds(box);
}

void EmfDC::DoStretchImage(const RECT& dest, const QImage& image, const RECT& source, uint32_t rop) {
    if (finished_) return;
    const int w = source.Width();
    const int h = source.Height();
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    if (uint64_t{stride} * static_cast<uint64_t>(h) > kMaxImageBytes) return;
    SetMode(emf::EMR_SETROP2, rop2_, R2_COPYPEN);
    QImage part = image.copy(source.left, source.top, w, h).convertToFormat(QImage::Format_RGB32);
    RECT box{dest.left, dest.top, dest.right - 1, dest.bottom - 1};
    const uint32_t bitsSize = stride * static_cast<uint32_t>(h);
    size_t at = Begin(emf::EMR_STRETCHDIBITS);
    PutBounds(box);
    body_.I32(dest.left);
    body_.I32(dest.top);
    body_.I32(0);
    body_.I32(0);
    body_.I32(w);
    body_.I32(h);
    body_.U32(80);  // the bitmap header follows the record's fixed part
    body_.U32(40);
    body_.U32(120);
    body_.U32(bitsSize);
    body_.U32(0);  // DIB_RGB_COLORS
    body_.U32(rop);
    body_.I32(dest.Width());
    body_.I32(dest.Height());
    body_.U32(40);
    body_.I32(w);
    body_.I32(h);  // bottom-up rows
    body_.U16(1);
    body_.U16(24);
    body_.U32(0);
    body_.U32(bitsSize);
    body_.U32(0);
    body_.U32(0);
    body_.U32(0);
    body_.U32(0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            body_.U8(static_cast<uint8_t>(qBlue(row[x])));
            body_.U8(static_cast<uint8_t>(qGreen(row[x])));
            body_.U8(static_cast<uint8_t>(qRed(row[x])));
        }
        body_.Pad4();
    }
    End(at);
    Bounds(box);
}

void EmfDC::DoSetClip(const Region* region) {
    if (finished_) return;
    size_t at = Begin(emf::EMR_EXTSELECTCLIPRGN);
    if (region == nullptr) {
        body_.U32(0);
        body_.U32(emf::RGN_COPY);
    } else {
        // Region data holds rectangles; a polygon region clips to its bounding box here.
        RECT box = region->Box();
        body_.U32(32 + 16);
        body_.U32(emf::RGN_COPY);
        body_.U32(32);
        body_.U32(1);
        body_.U32(1);
        body_.U32(16);
        for (int i = 0; i < 2; ++i) {
            body_.I32(box.left);
            body_.I32(box.top);
            body_.I32(box.right);
            body_.I32(box.bottom);
        }
    }
    End(at);
}

const std::vector<uint8_t>& EmfDC::Finish() {
    if (finished_) return file_;
    // Leave no created object selected, then delete them all.
    if (penExists_) Replace(kPenSlot, penExists_, emf::BLACK_PEN);
    if (brushExists_) Replace(kBrushSlot, brushExists_, emf::WHITE_BRUSH);
    if (fontExists_) Replace(kFontSlot, fontExists_, emf::SYSTEM_FONT);
    size_t eof = Begin(emf::EMR_EOF);
    body_.U32(0);
    body_.U32(16);
    body_.U32(20);
    End(eof);
    finished_ = true;

    emf::ByteWriter header;
    header.U32(emf::EMR_HEADER);
    header.U32(emf::kHeaderSize);
    RECT bounds = bounds_.value_or(RECT{0, 0, -1, -1});
    for (int32_t v : {bounds.left, bounds.top, bounds.right, bounds.bottom}) header.I32(v);
    for (int32_t v : {frame_.left, frame_.top, frame_.right, frame_.bottom}) header.I32(v);
    header.U32(emf::kSignature);
    header.U32(0x10000);
    header.U32(static_cast<uint32_t>(emf::kHeaderSize + body_.Size()));
    header.U32(records_ + 1);
    header.U16(kHandles);
    header.U16(0);
    header.U32(0);
    header.U32(0);
    header.U32(0);
    int mmX = reference_.horzSizeMm > 0 ? reference_.horzSizeMm : 1;
    int mmY = reference_.vertSizeMm > 0 ? reference_.vertSizeMm : 1;
    header.I32(reference_.horzRes);
    header.I32(reference_.vertRes);
    header.I32(mmX);
    header.I32(mmY);
    header.U32(0);
    header.U32(0);
    header.U32(0);
    header.I32(mmX * 1000);
    header.I32(mmY * 1000);
    file_ = std::move(header.Bytes());
    file_.insert(file_.end(), body_.Bytes().begin(), body_.Bytes().end());
    body_.Bytes().clear();
    return file_;
}

bool EmfDC::SaveTo(const std::wstring& path, bool* opened) {
    const std::vector<uint8_t>& bytes = Finish();
    std::ofstream out(std::filesystem::path(WideToUtf8(path)), std::ios::binary | std::ios::trunc);
    if (opened != nullptr) *opened = static_cast<bool>(out);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace kvr
