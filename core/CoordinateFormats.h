#pragma once
// The coordinate formats a user may choose for the positions the screens show and take
// (settings value "CoordFormat"): degrees-minutes-seconds (the program's own display form,
// the default), degrees and decimal minutes, decimal degrees, UTM/UPS and MGRS over WGS 84.
// Files keep their own forms; this is only what a person reads and types.
//
// Texts are 8-bit Windows-1252 like every display text of the program (degree sign 0xB0). A
// position is shown in two texts, one for the N/S field and one for the E/W field of a
// screen; the grid formats put the zone and easting in the E/W text and the northing in the
// N/S text, so that a screen's two fields read together as the grid reference:
//
//   format  N/S text          E/W text            one line
//   DMS     48° 7' 2" N       11° 31' 0" E        48° 7' 2" N 11° 31' 0" E
//   DM      48° 7.038' N      11° 31.000' E       48° 7.038' N 11° 31.000' E
//   D       48.11730° N       11.51666° E         48.11730° N 11.51666° E
//   UTM     5332401mN         32U 687302mE        32U 687302mE 5332401mN
//   MGRS    32401             32U PU 87302        32U PU 87302 32401
//
// DMS, DM and D truncate every part (as the display form always has); UTM rounds to the
// metre; MGRS truncates to the metre (the grid's own rule: a reference names the square the
// point lies in). UTM and MGRS name the latitude band (C..X; UPS: A, B in the south, Y, Z in
// the north). Near the poles (beyond 84° N and 80° S) UTM becomes UPS.
//
// Colatitude and west longitude [deg] are the program's internal forms (90 - latitude,
// -longitude). Thread-safe: no state.

#include <optional>
#include <string>
#include <string_view>

namespace marvenna {

enum class CoordinateFormat { Dms, DecimalMinutes, DecimalDegrees, Utm, Mgrs };

// The settings texts "DMS", "DM", "D", "UTM", "MGRS" (case-blind, blanks around ignored);
// anything else is no format.
std::optional<CoordinateFormat> CoordinateFormatFromSetting(std::string_view text);
const char* CoordinateFormatSetting(CoordinateFormat format);

struct PositionTexts {
    std::string northSouth;  // the N/S field's text
    std::string eastWest;    // the E/W field's text
};

// A position in the chosen format. DMS gives exactly FormatDmsLat/FormatDmsLon. A position
// the grid formats cannot express (not a number, latitude beyond +-90) gives "---" in both.
PositionTexts FormatPosition(double colat, double west, CoordinateFormat format);
// The same as one line, for places with one text.
std::string FormatPositionLine(double colat, double west, CoordinateFormat format);

struct TypedPosition {
    double colat = 0.0;  // [deg], 0..180
    double west = 0.0;   // [deg], -180..180, west positive
};

// Reads what a user typed into the N/S and E/W fields in the chosen format, with the tolerance
// a person expects: blanks anywhere between the parts, a comma or point for decimals is not
// accepted (only the point), the degree sign, "'" and "\"" optional between the numbers of
// DM and D, the hemisphere letter before or after (N/S, E/W; lower case too), or a sign
// instead of it. The grid formats read the reference from the two texts joined (E/W text
// first), so the whole reference may also be typed into one of them; "mE"/"mN" are optional.
// Nothing when the text is no position of that format or lies out of range. For DMS this
// reads the same tolerant form (degrees, minutes, seconds); the screens keep reading their
// DMS fields with ParseLatText/ParseLonText, the program's own typed form.
std::optional<TypedPosition> ParsePositionTexts(std::string_view northSouth,
                                                std::string_view eastWest, CoordinateFormat format);

}  // namespace marvenna
