// Arbitrary calibration file contents through the reader: no byte past the line buffer, and
// what the reader took is consistent: the scale follows the edges, every edge read is the
// one the last line of its kind gave. Then what the writer makes of the result reads back
// to the same edges (to its five decimals) and name. Edges that are no numbers, out of range
// or without extent are no complete calibration.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/LineFile.h"
#include "core/Windows1252.h"
#include "map/CalibrationFile.h"

using namespace marvenna;
using namespace marvenna::map;

namespace {

bool Near(double a, double b) {
    if (a == b)
        return true;
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= 1e-5 * (1 + std::fabs(a));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LineFile file;
    file.openMemory(reinterpret_cast<const char*>(data), size);
    SlotGeometry slot;
    slot.width = 400;
    slot.height = 300;
    const CalibrationRead read = ReadCalibration(file, slot);
    if (!Near(slot.degPerPixelX, (slot.left - slot.right) / 400))
        std::abort();
    if (!read.complete())
        return 0;

    const std::string text = CalibrationText(ToWindows1252(slot.name), slot);
    if (text.empty())
        return 0;  // an edge the writer cannot carry: nothing written
    LineFile again;
    again.openMemory(text.data(), text.size());
    SlotGeometry back;
    back.width = 400;
    back.height = 300;
    const CalibrationRead reread = ReadCalibration(again, back);
    // Edges closer than the writer's five decimals may come back as one: no extent.
    const double closest =
        std::fmin(std::fabs(slot.left - slot.right), std::fabs(slot.top - slot.bottom));
    if (reread.flat && closest < 2e-5)
        return 0;
    if (!reread.complete() || !reread.name)
        std::abort();
    if (!Near(back.top, slot.top) || !Near(back.bottom, slot.bottom) ||
        !Near(back.left, slot.left) || !Near(back.right, slot.right)) {
        std::abort();
    }
    return 0;
}
