// Pixel pictures of the drawing layer: 24-bit colour memory bitmaps (held as 0xFFRRGGBB words) (canvases of
// memory device contexts) and pictures decoded from bytes (JPEG and the other formats Qt reads).
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <span>

namespace kvr {

class Bitmap {
  public:
    // Largest side accepted; bigger requests fail instead of exhausting memory.
    static constexpr int kMaxSide = 32768;

    // A white 24-bit bitmap, or null when the size is not positive or too large.
    static std::unique_ptr<Bitmap> Create(int width, int height);
    // Decodes a picture file's bytes; null when they are no picture.
    static std::unique_ptr<Bitmap> FromBytes(std::span<const uint8_t> bytes);
    // Takes the pixels of an image (converted to the bitmap's format); null for a null image.
    static std::unique_ptr<Bitmap> FromImage(const QImage& image);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

  private:
    explicit Bitmap(QImage image) : image_(std::move(image)) {}
    QImage image_;
};

}  // namespace kvr
