// The smallest enhanced metafile the reader accepts: an 88-byte header with the given corners and
// reference device, then an 8-byte EMR_EOF. Tests and fuzz seeds use it for hostile headers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_types.h"

namespace kvr::test {

struct BareEmfHeader {
    RECT bounds;
    RECT frame;
    SIZE device;
    SIZE millimeters;
};

inline std::vector<uint8_t> BareEmf(const BareEmfHeader& h) {
    emf::ByteWriter w;
    w.U32(emf::EMR_HEADER);
    w.U32(88);
    for (const RECT& r : {h.bounds, h.frame}) {
        for (int32_t v : {r.left, r.top, r.right, r.bottom}) w.I32(v);
    }
    w.U32(emf::kSignature);
    w.U32(0x10000);
    w.U32(96);  // bytes
    w.U32(2);   // records
    w.U16(1);   // handles
    w.U16(0);
    for (int i = 0; i < 3; ++i) w.U32(0);  // no description, no palette
    for (int32_t v : {h.device.cx, h.device.cy, h.millimeters.cx, h.millimeters.cy}) w.I32(v);
    w.U32(emf::EMR_EOF);
    w.U32(8);
    return std::move(w.Bytes());
}

}  // namespace kvr::test
