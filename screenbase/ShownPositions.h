#pragma once
// The position format every screen shows and reads (the display setup's drop-down list,
// settings value "CoordFormat"; core/CoordinateFormats.h gives the texts), and the texts of a
// screen's pair of position fields in it. One format for the whole program, set on the user
// interface thread by the display setup; files never use it.

#include <optional>
#include <string>

#include "core/CoordinateFormats.h"

namespace marvenna {

// The chosen format; the described degrees-minutes-seconds form until the settings say
// otherwise.
extern CoordinateFormat shownCoordinateFormat;

struct ShownPosition {
    std::u16string northSouth;  // the N/S (latitude) field's text
    std::u16string eastWest;    // the E/W (longitude) field's text
};

// colat/west [deg] in the chosen format; DMS is exactly FormatDmsLat/FormatDmsLon.
ShownPosition ShowPosition(double colat, double west);

// What a user typed into a screen's N/S and E/W fields, read in the chosen format.
// `northSouthBad`/`eastWestBad` name the fields to mark when there is no position; the grid
// formats read both fields as one reference, so both are marked. DMS is not read here: the
// screens keep reading it field by field with ParseLatText/ParseLonText as they always have.
struct TypedPositionReading {
    std::optional<TypedPosition> position;
    bool northSouthBad = false;
    bool eastWestBad = false;
};
TypedPositionReading ReadTypedPosition(const std::u16string& northSouth,
                                       const std::u16string& eastWest, CoordinateFormat format);

}  // namespace marvenna
