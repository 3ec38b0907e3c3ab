/*
 * Turns a position into the texts of two screen fields and back, converting between the screens'
 * UTF-16 and the Windows-1252 text of the core functions.
 */
#include "screenbase/ShownPositions.h"

#include "core/Windows1252.h"

namespace marvenna {

CoordinateFormat shownCoordinateFormat = CoordinateFormat::Dms;

ShownPosition ShowPosition(double colat, double west) {
    const PositionTexts t = FormatPosition(colat, west, shownCoordinateFormat);
    return {FromWindows1252(t.northSouth), FromWindows1252(t.eastWest)};
}

TypedPositionReading ReadTypedPosition(const std::u16string& northSouth,
                                       const std::u16string& eastWest, CoordinateFormat format) {
    const std::string ns = ToWindows1252(northSouth);
    const std::string ew = ToWindows1252(eastWest);
    TypedPositionReading reading;
    // Both fields are read together first. If that fails although each field reads well alone,
    // neither is marked, so callers must test `position` and not the marks.
    reading.position = ParsePositionTexts(ns, ew, format);
    if (reading.position)
        return reading;
    if (format == CoordinateFormat::Utm || format == CoordinateFormat::Mgrs) {
        reading.northSouthBad = reading.eastWestBad = true;
        return reading;
    }
    // Degrees read each field alone: the one that fails is checked beside a partner that
    // always reads.
    reading.northSouthBad = !ParsePositionTexts(ns, "0 E", format);
    reading.eastWestBad = !ParsePositionTexts("0 N", ew, format);
    return reading;
}

}  // namespace marvenna
