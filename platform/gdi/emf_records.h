// Record types and fixed values of the enhanced-metafile format (MS-EMF) that the writer and the
// player share, and the little-endian byte helpers both use.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kvr::emf {

inline constexpr uint32_t EMR_HEADER = 1;
inline constexpr uint32_t EMR_POLYBEZIER = 2;
inline constexpr uint32_t EMR_POLYGON = 3;
inline constexpr uint32_t EMR_POLYLINE = 4;
inline constexpr uint32_t EMR_POLYBEZIERTO = 5;
inline constexpr uint32_t EMR_POLYLINETO = 6;
inline constexpr uint32_t EMR_POLYPOLYLINE = 7;
inline constexpr uint32_t EMR_POLYPOLYGON = 8;
inline constexpr uint32_t EMR_SETWINDOWEXTEX = 9;
inline constexpr uint32_t EMR_SETWINDOWORGEX = 10;
inline constexpr uint32_t EMR_SETVIEWPORTEXTEX = 11;
inline constexpr uint32_t EMR_SETVIEWPORTORGEX = 12;
inline constexpr uint32_t EMR_EOF = 14;
inline constexpr uint32_t EMR_SETMAPMODE = 17;
inline constexpr uint32_t EMR_SETBKMODE = 18;
inline constexpr uint32_t EMR_SETPOLYFILLMODE = 19;
inline constexpr uint32_t EMR_SETROP2 = 20;
inline constexpr uint32_t EMR_SETSTRETCHBLTMODE = 21;
inline constexpr uint32_t EMR_SETTEXTALIGN = 22;
inline constexpr uint32_t EMR_SETTEXTCOLOR = 24;
inline constexpr uint32_t EMR_SETBKCOLOR = 25;
inline constexpr uint32_t EMR_MOVETOEX = 27;
inline constexpr uint32_t EMR_SAVEDC = 33;
inline constexpr uint32_t EMR_RESTOREDC = 34;
inline constexpr uint32_t EMR_SETWORLDTRANSFORM = 35;
inline constexpr uint32_t EMR_MODIFYWORLDTRANSFORM = 36;
inline constexpr uint32_t EMR_SELECTOBJECT = 37;
inline constexpr uint32_t EMR_CREATEPEN = 38;
inline constexpr uint32_t EMR_CREATEBRUSHINDIRECT = 39;
inline constexpr uint32_t EMR_DELETEOBJECT = 40;
inline constexpr uint32_t EMR_ELLIPSE = 42;
inline constexpr uint32_t EMR_RECTANGLE = 43;
inline constexpr uint32_t EMR_LINETO = 54;
inline constexpr uint32_t EMR_BEGINPATH = 59;
inline constexpr uint32_t EMR_ENDPATH = 60;
inline constexpr uint32_t EMR_CLOSEFIGURE = 61;
inline constexpr uint32_t EMR_FILLPATH = 62;
inline constexpr uint32_t EMR_STROKEANDFILLPATH = 63;
inline constexpr uint32_t EMR_STROKEPATH = 64;
inline constexpr uint32_t EMR_FILLRGN = 71;
inline constexpr uint32_t EMR_EXTSELECTCLIPRGN = 75;
inline constexpr uint32_t EMR_BITBLT = 76;
inline constexpr uint32_t EMR_STRETCHBLT = 77;
inline constexpr uint32_t EMR_STRETCHDIBITS = 81;
inline constexpr uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
inline constexpr uint32_t EMR_EXTTEXTOUTA = 83;
inline constexpr uint32_t EMR_EXTTEXTOUTW = 84;
inline constexpr uint32_t EMR_POLYBEZIER16 = 85;
inline constexpr uint32_t EMR_POLYGON16 = 86;
inline constexpr uint32_t EMR_POLYLINE16 = 87;
inline constexpr uint32_t EMR_POLYBEZIERTO16 = 88;
inline constexpr uint32_t EMR_POLYLINETO16 = 89;
inline constexpr uint32_t EMR_POLYPOLYLINE16 = 90;
inline constexpr uint32_t EMR_POLYPOLYGON16 = 91;
inline constexpr uint32_t EMR_EXTCREATEPEN = 95;

inline constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
inline constexpr uint32_t kHeaderSize = 108;
inline constexpr uint32_t kStockObject = 0x80000000;
inline constexpr uint32_t WHITE_BRUSH = kStockObject | 0;
inline constexpr uint32_t BLACK_BRUSH = kStockObject | 4;
inline constexpr uint32_t NULL_BRUSH = kStockObject | 5;
inline constexpr uint32_t WHITE_PEN = kStockObject | 6;
inline constexpr uint32_t BLACK_PEN = kStockObject | 7;
inline constexpr uint32_t NULL_PEN = kStockObject | 8;
inline constexpr uint32_t SYSTEM_FONT = kStockObject | 13;
inline constexpr uint32_t RGN_COPY = 5;
inline constexpr uint32_t LOGFONTW_SIZE = 92;

// Appends little-endian values.
class ByteWriter {
  public:
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void Pad4() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    void Append(std::span<const uint8_t> more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

// Reads little-endian values inside one span; a read past its end fails and leaves ok() false.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Has(size_t offset, size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    uint32_t U32(size_t offset) {
        if (!Has(offset, 4)) return Fail();
        const uint8_t* p = bytes_.data() + offset;
        return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    }
    int32_t I32(size_t offset) { return static_cast<int32_t>(U32(offset)); }
    uint16_t U16(size_t offset) {
        if (!Has(offset, 2)) return static_cast<uint16_t>(Fail());
        return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    int16_t I16(size_t offset) { return static_cast<int16_t>(U16(offset)); }
    float F32(size_t offset) {
        const uint32_t u = U32(offset);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    uint8_t U8(size_t offset) {
        if (!Has(offset, 1)) return static_cast<uint8_t>(Fail());
        return bytes_[offset];
    }
    bool ok() const { return ok_; }
    size_t size() const { return bytes_.size(); }
    std::span<const uint8_t> Sub(size_t offset, size_t count) const {
        if (!Has(offset, count)) return {};
        return bytes_.subspan(offset, count);
    }

  private:
    uint32_t Fail() {
        ok_ = false;
        return 0;
    }
    std::span<const uint8_t> bytes_;
    bool ok_ = true;
};

}  // namespace kvr::emf
