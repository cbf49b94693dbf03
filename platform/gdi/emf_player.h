// Reading and playing enhanced metafiles: EnhMetaFile checks a file's records against their
// bounds once when it is loaded (truncated or malformed files are refused), and PlayEnhMetaFile
// replays it into a rectangle of any device context, skipping records it does not know.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"

namespace kvr {

struct EmfHeader {
    RECT bounds;  // inclusive, reference-device pixels
    RECT frame;   // inclusive, hundredths of a millimetre
    SIZE device;  // reference device in pixels
    SIZE millimeters;
    uint32_t records = 0;
    uint16_t handles = 0;
};

class EnhMetaFile {
  public:
    // Largest file accepted.
    static constexpr size_t kMaxBytes = 256u << 20;

    // Null when the bytes are no complete enhanced metafile.
    static std::unique_ptr<EnhMetaFile> FromBytes(std::span<const uint8_t> bytes);
    static std::unique_ptr<EnhMetaFile> FromFile(const std::wstring& path);

    const EmfHeader& Header() const { return header_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    bool SaveTo(const std::wstring& path) const;

  private:
    EnhMetaFile() = default;
    EmfHeader header_;
    std::vector<uint8_t> bytes_;
};

// Plays the picture so that its frame fills dest. The context's objects and modes are the same
// afterwards as before. False when nothing could be played (empty destination or frame).
bool PlayEnhMetaFile(DeviceContext& dc, const EnhMetaFile& emf, const RECT& dest);

}  // namespace kvr
