#pragma once
// The image loader: decodes a BMP, JPEG or GIF file (told apart by their contents, not by
// their names) into a Surface that copies and stretches read from. Anything else, or a file
// that cannot be read or decoded, gives no image and a reason for a message.
//
// Large scanned maps load: the decoder's allocation limit is raised to
// ImageAllocationLimitMb for the whole process. Palette images (GIF, 8-bit BMP) stay 8 bits
// per pixel (Surface.h); others take 4 bytes per pixel, so a 10000 x 10000 JPEG needs about
// 400 MB.
//
// User-interface thread. Needs no QCoreApplication.

#include "platform/Surface.h"

#include <optional>
#include <string>

namespace marvenna::platform {

// [MB] of decoded pixels one image may take: 20000 x 20000 pixels at 4 bytes, with room.
inline constexpr int ImageAllocationLimitMb = 2048;

class ImageLoader {
public:
    // The decoded image, or nullopt with lastError() saying why ("" after a success).
    std::optional<Surface> load(const std::string& path);
    const std::string& lastError() const { return lastError_; }

private:
    std::string lastError_;
};

}  // namespace marvenna::platform
