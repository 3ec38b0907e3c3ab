#pragma once
// The image loader: decodes a BMP, JPEG, GIF, PNG or TIFF file (told apart by their contents,
// not by
// their names) into a Surface that copies and stretches read from. Anything else, or a file
// that cannot be read or decoded, gives no image and a reason for a message.
//
// Large scanned maps load up to a limit on the pixels the Surface will hold: palette images
// (GIF, 8-bit BMP) stay 1 byte a pixel (Surface.h), every other image takes 4 bytes a pixel,
// also a greyscale JPEG that decodes to 1 byte first. The size is read from the file's header
// and checked against the limit before anything is decoded, so that an image beyond it costs
// no memory at all; with the default limit, a 20000 x 20000 colour JPEG (1.6 GB) loads and a
// 24576 x 24576 one (2.4 GB) is refused. Qt's BMP decoder takes at most 16384 x 16384 pixels
// whatever the limit; it refuses larger BMPs as it refuses a damaged header, and the reason
// names both.
//
// User-interface thread. Needs no QCoreApplication.

#include "platform/drawing/Surface.h"
#include "platform/io/Files.h"

#include <cstdint>
#include <optional>
#include <string>

class QFile;

namespace marvenna::platform {

// [MB] of pixels one image may take as a Surface: 20000 x 20000 pixels at 4 bytes, with room.
inline constexpr int ImageAllocationLimitMb = 2048;

// [bytes] that a decoded image of width x height pixels takes as a Surface: 1 byte a pixel
// for a palette image, 4 for any other. In 64 bits, so that no size overflows.
uint64_t SurfaceBytes(int width, int height, bool palette);

// Opens `path` as the device of a QImageReader of the caller's own, through File::open (a
// regular file only, never waited on; the lock as `sharing` says). Returns 0, or the errno of
// the failed open (ENODEV: no regular file, or no device could be made of it).
int OpenImageDevice(const std::string& path, QFile& device, FileSharing sharing);

class ImageLoader {
  public:
    // `limitBytes`: the most a loaded image may take as a Surface (SurfaceBytes).
    explicit ImageLoader(uint64_t limitBytes = uint64_t{ImageAllocationLimitMb} << 20)
        : limitBytes_(limitBytes) {}

    // The decoded image, or nullopt with lastError() saying why ("" after a success).
    std::optional<Surface> load(const std::string& path);
    const std::string& lastError() const { return lastError_; }

  private:
    uint64_t limitBytes_;
    std::string lastError_;
};

}  // namespace marvenna::platform
