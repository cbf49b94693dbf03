#include "platform/gdi/bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace kvr {

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return nullptr;
    image.fill(Qt::white);
    return std::unique_ptr<Bitmap>(new Bitmap(std::move(image)));
}

std::unique_ptr<Bitmap> Bitmap::FromBytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide)) return nullptr;
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    return std::unique_ptr<Bitmap>(new Bitmap(image.convertToFormat(QImage::Format_RGB32)));
}

std::unique_ptr<Bitmap> Bitmap::FromImage(const QImage& image) {
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) return nullptr;
    return std::unique_ptr<Bitmap>(new Bitmap(image.convertToFormat(QImage::Format_RGB32)));
}

}  // namespace kvr
