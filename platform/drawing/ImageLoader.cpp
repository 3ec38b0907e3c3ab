#include "platform/drawing/ImageLoader.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <cerrno>

#include "platform/io/Files.h"

namespace marvenna::platform {

namespace {

bool isAcceptedFormat(const QByteArray& format) {
    return format == "bmp" || format == "jpeg" || format == "jpg" || format == "gif" ||
           format == "png" || format == "tiff" || format == "tif";
}

// The formats a Surface keeps at 1 byte a pixel (Surface.h).
bool isPaletteFormat(QImage::Format format) {
    return format == QImage::Format_Indexed8 || format == QImage::Format_Mono ||
           format == QImage::Format_MonoLSB;
}

std::string megabytes(uint64_t bytes) {
    constexpr uint64_t Mb = uint64_t{1} << 20;
    return std::to_string((bytes + Mb - 1) / Mb) + " MB";
}

std::string pixelsText(uint64_t width, uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string tooLarge(int width, int height, bool palette, uint64_t limit) {
    return "too large to be shown: " +
           pixelsText(static_cast<uint64_t>(width), static_cast<uint64_t>(height)) + " take " +
           megabytes(SurfaceBytes(width, height, palette)) + ", more than the " + megabytes(limit) +
           " an image may take";
}

}  // namespace

uint64_t SurfaceBytes(int width, int height, bool palette) {
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * (palette ? 1u : 4u);
}

int OpenImageDevice(const std::string& path, QFile& device, FileSharing sharing) {
    File file;
    if (!file.open(path, FileMode::Read, sharing))
        return file.error();
    if (!device.open(file.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return ENODEV;
    return 0;
}

std::optional<Surface> ImageLoader::load(const std::string& path) {
    lastError_.clear();
    // Qt's own guard, for a decoder whose size the header did not tell.
    QImageReader::setAllocationLimit(ImageAllocationLimitMb);
    // Opened like every file the user chooses: a regular file only, never waited on.
    QFile device;
    if (const int error = OpenImageDevice(path, device, FileSharing::Shared); error != 0) {
        lastError_ = error == ENOENT                      ? "file not found"
                     : error == EISDIR || error == ENODEV ? "not a file"
                                                          : "cannot open: " + OpenErrorText(error);
        return std::nullopt;
    }
    QImageReader reader(&device);
    // The contents decide, so that a JPEG named .bmp still loads and a text file named .jpg
    // is refused.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    if (!isAcceptedFormat(format)) {
        lastError_ = device.size() == 0 ? "an empty file, not a BMP, JPEG, GIF, PNG or TIFF image"
                     : format.isEmpty() ? "not a BMP, JPEG, GIF, PNG or TIFF image"
                                        : "unsupported image format: " + format.toStdString();
        return std::nullopt;
    }
    // Refused before anything is decoded: the size the Surface will take, from the header.
    const QSize size = reader.size();
    if (size.isValid()) {
        const bool palette = isPaletteFormat(reader.imageFormat());
        if (SurfaceBytes(size.width(), size.height(), palette) > limitBytes_) {
            lastError_ = tooLarge(size.width(), size.height(), palette, limitBytes_);
            return std::nullopt;
        }
    } else if (format == "bmp") {
        // Qt's BMP reader takes no header beyond its limit, and tells nothing more.
        lastError_ =
            "cannot decode the BMP image: its header is damaged, or it has more than "
            "16384 x 16384 pixels (the most BMP images may have here)";
        return std::nullopt;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        lastError_ = "cannot decode the image: " + reader.errorString().toStdString();
        return std::nullopt;
    }
    // What was decoded counts, where the header told nothing or something else.
    const bool palette = isPaletteFormat(image.format());
    if (SurfaceBytes(image.width(), image.height(), palette) > limitBytes_) {
        lastError_ = tooLarge(image.width(), image.height(), palette, limitBytes_);
        return std::nullopt;
    }
    return Surface(image);
}

}  // namespace marvenna::platform
