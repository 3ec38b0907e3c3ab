#pragma once
// The calibration file of a map image (".cal" beside it): one sentence a line in the
// receiver's form, each line ended by "*" and CR LF. Written as exactly five lines:
//   $GPMAP,<map name>*      $GPML,<lon of left edge>*   $GPMR,<lon of right edge>*
//   $GPMT,<lat of top edge>*   $GPMB,<lat of bottom edge>*
// with plain signed degrees (east and north positive) to five decimals. The reader takes
// the lines in any order (a later one of a kind replacing an earlier one), hands every line
// to the sentence parser and takes what it stored in navState; an edge line may carry a
// second field, the file name of the map adjoining at that edge. Also the interactive
// calibration from two reference points. No Qt.

#include <string>

#include <string_view>

#include "core/LineFile.h"
#include "map/SlotGeometry.h"

namespace marvenna::map {

// Lines are read with this room, line feed and terminating zero included: a longer line is
// skipped whole (it reads as an empty line), never cut.
inline constexpr size_t CalibrationLineRoom = 256;
// The longest map name the writer puts into a "$GPMAP" line that the reader takes back:
// "$GPMAP," + name + "*\r\n" within the room.
inline constexpr size_t CalibrationNameRoom = CalibrationLineRoom - 1 - 10;

// The values an edge line may give, in the file's degrees: a latitude of a place, a
// longitude of at most a turn either way (a map across the date line may go beyond 180).
inline constexpr double CalibrationLatitudeLimit = 90.0;    // [deg]
inline constexpr double CalibrationLongitudeLimit = 360.0;  // [deg]

// What a calibration file gave.
struct CalibrationRead {
    bool name = false;          // a "$GPMAP" line was read
    bool edge[EdgeCount] = {};  // top, right, bottom, left were read
    bool flat = false;          // all four read, but left = right or top = bottom
    bool complete() const { return edge[0] && edge[1] && edge[2] && edge[3] && !flat; }
};

// Reads `file` to its end into `slot`: each edge read sets its value and its neighbour
// name, "$GPMAP" sets the name; what the file does not give keeps the slot's value. Then
// degPerPixelX and degPerPixelY are computed anew from the edges. An edge line whose value
// is no number (NaN, infinite) or lies beyond the limits above leaves its edge not read,
// also when an earlier line of its kind gave one (the later line counts); the slot's edge
// and neighbour are not changed by it. Four edges without width or height are no
// calibration either (`flat`): the map has no scale.
CalibrationRead ReadCalibration(LineFile& file, SlotGeometry& slot);

// The calibration file's name: the image's path with everything after the last "." of its
// file name replaced by "cal" (city.jpeg -> city.cal); a file name without "." gets ".cal"
// added (a "." in a folder name is not taken, so the file stays beside its image).
std::string CalibrationFileName(const std::string& imagePath);

// The user's own folder for calibrations that cannot lie beside their images (a card or an
// installed folder that takes no file): $XDG_DATA_HOME/marvenna/calibrations when
// XDG_DATA_HOME is an absolute path, else $HOME/.local/share/marvenna/calibrations; "" when
// neither is an absolute path.
std::string UserCalibrationFolder(const char* xdgDataHome, const char* home);

// The one name of an image for its calibration in the user's folder: its path made absolute
// (relative to the working folder), its links resolved where they exist, "." and ".."
// taken out.
std::string CanonicalImagePath(const std::string& imagePath);

// The file in `folder` that keeps the calibration of the image at `canonicalPath`:
// "<image file name>-<SHA-256 of the whole path, hex>.cal". The file name part is for the
// user's eyes only (cut to UserCalibrationNamePart bytes on a character boundary, control
// bytes and a leading "." made "_"); the digest of the whole path keeps images of one name
// in different folders apart. The name holds no "/", never starts with "." and fits any file
// system's 255 bytes, so it always names a file right inside `folder`.
inline constexpr size_t UserCalibrationNamePart = 64;
std::string UserCalibrationFileName(const std::string& folder, const std::string& canonicalPath);

// The five lines for the map named `name` (8-bit text) with the slot's edges. A name that
// the line could not carry back is made to fit: ",", "*", CR and LF (which would end the
// field or the line) become "_", and the name is cut to CalibrationNameRoom bytes. Returns
// "" when an edge is not a finite number or its line would not fit the reader's room.
std::string CalibrationText(std::string_view name, const SlotGeometry& slot);

// One reference point of the interactive calibration.
struct ReferencePoint {
    bool set = false;
    int column = 0;  // [image px]
    int row = 0;
    double colat = 0.0;  // typed C and W [deg]
    double west = 0.0;
};

// The image pixel under the centre (120, 120) of the area: column = srcX + (120 - dstX) *
// srcW / dstW, row likewise, in integer arithmetic truncating toward zero. False (nothing
// set) when the drawn rectangle has no width or height.
bool PixelUnderCentre(const SlotGeometry& slot, int& column, int& row);

// The bottom-right point lies strictly south and east of the top-left one, and strictly
// below and right of it in the image.
bool InCalibrationOrder(const ReferencePoint& topLeft, const ReferencePoint& bottomRight);

// The slot's calibration from two points in order (InCalibrationOrder).
void CalibrateFromPoints(SlotGeometry& slot, const ReferencePoint& topLeft,
                         const ReferencePoint& bottomRight);

}  // namespace marvenna::map
