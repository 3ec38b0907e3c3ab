#include "platform/ImageLoader.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>

namespace marvenna::platform {

namespace {

bool isAcceptedFormat(const QByteArray& format) {
    return format == "bmp" || format == "jpeg" || format == "jpg" || format == "gif";
}

}  // namespace

std::optional<Surface> ImageLoader::load(const std::string& path) {
    lastError_.clear();
    QImageReader::setAllocationLimit(ImageAllocationLimitMb);
    const QString name = QString::fromStdString(path);
    const QFileInfo info(name);
    if (!info.exists()) {
        lastError_ = "file not found";
        return std::nullopt;
    }
    if (!info.isFile()) {
        lastError_ = "not a file";
        return std::nullopt;
    }
    QImageReader reader(name);
    // The contents decide, so that a JPEG named .bmp still loads and a text file named .jpg
    // is refused.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    if (!isAcceptedFormat(format)) {
        lastError_ = format.isEmpty() ? "not a BMP, JPEG or GIF image"
                                      : "unsupported image format: " + format.toStdString();
        return std::nullopt;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        lastError_ = "cannot decode the image: " + reader.errorString().toStdString();
        return std::nullopt;
    }
    return Surface(image);
}

}  // namespace marvenna::platform
