#include "platform/ImageLoader.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cerrno>

#include "platform/io/Files.h"

namespace marvenna::platform {

namespace {

bool isAcceptedFormat(const QByteArray& format) {
    return format == "bmp" || format == "jpeg" || format == "jpg" || format == "gif";
}

}  // namespace

std::optional<Surface> ImageLoader::load(const std::string& path) {
    lastError_.clear();
    QImageReader::setAllocationLimit(ImageAllocationLimitMb);
    // Opened like every file the user chooses: a regular file only, never waited on.
    File file;
    if (!file.open(path, FileMode::Read)) {
        const int error = file.error();
        lastError_ = error == ENOENT                      ? "file not found"
                     : error == EISDIR || error == ENODEV ? "not a file"
                                                          : "cannot open: " + file.errorText();
        return std::nullopt;
    }
    QFile device;
    if (!device.open(file.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        lastError_ = "not a file";
        return std::nullopt;
    }
    QImageReader reader(&device);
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
