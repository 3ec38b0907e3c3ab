/*
 * Turns a position held as colatitude and west longitude into a pair of screen texts, and reads
 * such a pair back. On the way out FormatPosition picks the form: the angle forms split a
 * magnitude and a hemisphere letter into parts, while the grid forms go through ToGrid and
 * GeographicLib. On the way back ParsePositionTexts cuts the texts into tokens, reads latitude and
 * east longitude from them, and lets FromLatLon check the range and return to the internal form.
 * Failures travel as an empty optional when reading and as the NoPosition text when formatting.
 * GeographicLib's exceptions are caught here and become such an empty optional.
 */
#include "core/CoordinateFormats.h"

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Coordinates.h"
#include "core/Windows1252.h"

namespace marvenna {
namespace {

// Doubles as the failure mark: FormatPositionLine compares the N/S text with it, so a path that
// cannot express a position has to return exactly this text.
constexpr const char* NoPosition = "---";

struct FormatName {
    CoordinateFormat format;
    const char* setting;
};
// Serves both directions, from setting to format and back. The names must stay in upper case,
// because the lookup raises only the text it is given.
constexpr FormatName FormatNames[] = {
    {CoordinateFormat::Dms, "DMS"},          {CoordinateFormat::DecimalMinutes, "DM"},
    {CoordinateFormat::DecimalDegrees, "D"}, {CoordinateFormat::Utm, "UTM"},
    {CoordinateFormat::Mgrs, "MGRS"},
};

// The result is a view into the caller's characters, so it lives no longer than they do. A text of
// blanks alone becomes empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

char Upper(char c) {
    // The cast matters for bytes above 0x7F, such as the degree sign: where char is signed they
    // are negative, and toupper is undefined for negative values other than EOF.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// An angle [deg] >= 0 in whole units of 1/perDegree degree, truncated. The small allowance
// keeps a value typed in whole units (31.000') from showing one unit less after the
// conversions to colatitude and back.
long long WholeUnits(double degrees, double perDegree) {
    // For 11° 31.000' the product should be 691000 but may arrive as 690999.9999999. The allowance
    // lifts it over the whole number, while a value really below it stays below.
    return static_cast<long long>(std::floor(degrees * perDegree + 1e-6));
}

// Hemisphere letter and magnitude [deg] by the display form's rules: colatitude above 90 is
// south, else north; west longitude below 0 is east, else west (0 reads west).
struct Hemisphere {
    char letter;
    double degrees;
};
// The equator, colatitude exactly 90, reads as 0 north. The magnitude is never negative for a
// colatitude within 0..180, which WholeUnits relies on.
Hemisphere LatHemisphere(double colat) {
    return colat > 90.0 ? Hemisphere{'S', colat - 90.0} : Hemisphere{'N', 90.0 - colat};
}
Hemisphere LonHemisphere(double west) {
    return west < 0.0 ? Hemisphere{'E', -west} : Hemisphere{'W', west};
}

std::string DecimalMinutesText(Hemisphere h) {
    // Degrees, minutes and decimals are cut from one integer, so no part can round up to 60 by
    // itself. 48.1173 gives 2887038 units: 2887038 / 60000 = 48, the rest 7038 is 7 minutes and
    // 038 thousandths.
    const long long units = WholeUnits(h.degrees, 60000.0);  // thousandths of a minute
    char text[48];
    std::snprintf(text, sizeof text, "%lld%c %lld.%03lld' %c", units / 60000, DegreeSign,
                  (units % 60000) / 1000, units % 1000, h.letter);
    return text;
}

std::string DecimalDegreesText(Hemisphere h) {
    // The decimal point is written as a plain character between two integers, so the process
    // locale cannot turn it into a comma. 48.1173 gives 4811730 units, shown as 48 and 11730.
    const long long units = WholeUnits(h.degrees, 100000.0);  // 1e-5 deg, about a metre
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%05lld%c %c", units / 100000, units % 100000, DegreeSign,
                  h.letter);
    return text;
}

// The grid position of a fix: zone (0 for UPS), hemisphere, easting and northing [m] and the
// MGRS reference to the metre, whose first letters give the latitude band.
struct GridPosition {
    int zone;
    bool north;
    double easting;
    double northing;
    std::string mgrs;  // e.g. "32UPU8730232401", "ZAG0192789066"
};

// Empty when the position has no grid form, be it out of range or refused by GeographicLib.
std::optional<GridPosition> ToGrid(double colat, double west) {
    const double lat = 90.0 - colat;
    const double lon = -west;
    // The finite test is needed beside the range test: comparisons with NaN are false, so a NaN
    // latitude would pass the range test alone.
    if (!std::isfinite(lat) || !std::isfinite(lon) || lat < -90.0 || lat > 90.0)
        return std::nullopt;
    try {
        GridPosition g{};
        GeographicLib::UTMUPS::Forward(lat, lon, g.zone, g.north, g.easting, g.northing);
        // Precision 5 asks for five digits each of easting and northing, that is metres. Passing
        // the latitude along lets the library choose the band from it instead of estimating it
        // from the northing.
        GeographicLib::MGRS::Forward(g.zone, g.north, g.easting, g.northing, lat, 5, g.mgrs);
        return g;
    } catch (const GeographicLib::GeographicErr&) {
        return std::nullopt;
    }
}

// "32U" (zone and band) or "Z" (UPS band) of an MGRS reference.
std::string ZoneAndBand(const GridPosition& g) {
    // A UTM zone takes two characters, so zone and band are three. UPS has zone 0 and no digits in
    // the reference, which leaves the band letter alone.
    return g.mgrs.substr(0, g.zone > 0 ? 3 : 1);
}

// Easting and northing are rounded here rather than cut from the MGRS digits, which are truncated.
// The N/S text comes first in PositionTexts, hence the order of the return.
PositionTexts UtmTexts(const GridPosition& g) {
    char east[48], north[48];
    std::snprintf(east, sizeof east, "%s %lldmE", ZoneAndBand(g).c_str(),
                  static_cast<long long>(std::llround(g.easting)));
    std::snprintf(north, sizeof north, "%lldmN", static_cast<long long>(std::llround(g.northing)));
    return {north, east};
}

PositionTexts MgrsTexts(const GridPosition& g) {
    // "32UPU8730232401" has head 3, square "PU" and ten digits; the first five, 87302, are the
    // easting and the last five, 32401, the northing. "ZAG0192789066" has head 1, square "AG",
    // then 01927 and 89066.
    const size_t head = g.zone > 0 ? 3 : 1;  // zone and band
    const std::string square = g.mgrs.substr(head, 2);
    const std::string digits = g.mgrs.substr(head + 2);
    const size_t half = digits.size() / 2;
    return {digits.substr(half), ZoneAndBand(g) + " " + square + " " + digits.substr(0, half)};
}

// ---- Reading typed texts ----

// Splits at blanks; the degree sign and the minute and second marks count as blanks.
std::vector<std::string> AngleTokens(std::string_view text) {
    // Empty tokens are never stored, so callers may look at the first and last character of a
    // token. 48° 7' 2.5" gives "48", "7" and "2.5".
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\'' || c == '"' ||
                           static_cast<unsigned char>(c) == static_cast<unsigned char>(DegreeSign);
        if (blank) {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

// A plain decimal number: digits with at most one point, at least one digit.
std::optional<double> PlainNumber(std::string_view text) {
    // Signs and exponents are refused, so a minus in front of the minutes makes the whole angle
    // unreadable. "5." and ".5" pass, a lone point does not.
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    return std::strtod(std::string(text).c_str(), nullptr);
}

// Looks for the point only; that the rest is digits must be checked elsewhere, as PlainNumber does
// for angles.
bool IsWhole(std::string_view text) {
    return text.find('.') == std::string_view::npos;
}

// A typed angle with its sign: "48 7.038 N", "N 48.1173", "-48.1173", "48° 7' 2.5\"".
// `positive`/`negative` are the hemisphere letters (N/S, E/W). Degrees [deg] or nothing.
std::optional<double> ReadSignedAngle(std::string_view text, char positive, char negative,
                                      double limit) {
    std::vector<std::string> tokens = AngleTokens(text);
    int sign = 0;  // 0: none given yet
    // Takes a hemisphere letter off one end of a token and sets the sign. It may leave the token
    // empty, as with a letter standing alone.
    auto takeLetter = [&](std::string& token, bool atEnd) {
        if (token.empty())
            return;
        const char c = Upper(atEnd ? token.back() : token.front());
        if (c != positive && c != negative)
            return;
        sign = c == positive ? 1 : -1;
        if (atEnd) {
            token.pop_back();
        } else {
            token.erase(0, 1);
        }
    };
    if (tokens.empty())
        return std::nullopt;
    takeLetter(tokens.back(), true);
    // The front is tried only when the end gave no letter. In "N 48 N" the first N therefore stays
    // and PlainNumber refuses it.
    if (sign == 0)
        takeLetter(tokens.front(), false);
    // With no letter taken the tokens are untouched and not empty, so front() is valid. After a
    // letter a sign is left in place and fails later: "-48 N" is no angle.
    if (sign == 0 && (tokens.front().front() == '-' || tokens.front().front() == '+')) {
        sign = tokens.front().front() == '-' ? -1 : 1;
        tokens.front().erase(0, 1);
    }
    // Drops what a separate letter left behind, so that "N 48.1173" counts as one part and not
    // two.
    std::erase_if(tokens, [](const std::string& t) { return t.empty(); });
    if (tokens.empty() || tokens.size() > 3)
        return std::nullopt;
    double value = 0.0;
    double scale = 1.0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::optional<double> part = PlainNumber(tokens[i]);
        if (!part)
            return std::nullopt;
        const bool last = i + 1 == tokens.size();
        if (!last && !IsWhole(tokens[i]))
            return std::nullopt;  // only the last part has decimals
        if (i > 0 && *part >= 60.0)
            return std::nullopt;  // minutes and seconds
        // The scale runs 1, 60, 3600: 48, 7 and 2.5 add up to 48 + 7/60 + 2.5/3600 = 48.11736.
        value += *part / scale;
        scale *= 60.0;
    }
    // Tests the sum and not the degrees alone, so 90 degrees with any minutes above zero is
    // refused as a latitude.
    if (value > limit)
        return std::nullopt;
    return sign < 0 ? -value : value;
}

std::optional<TypedPosition> FromLatLon(double lat, double lon) {
    // Written as a negated "in range" so that NaN, for which the comparisons are false, is refused
    // too.
    if (!(lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0))
        return std::nullopt;
    return TypedPosition{90.0 - lat, -lon};
}

// The grid reference of both texts joined, upper case, with "mE"/"mN" marks taken out.
std::vector<std::string> GridTokens(std::string_view eastWest, std::string_view northSouth) {
    // "32U 687302mE" and "5332401mN" give "32U", "687302" and "5332401". The E/W text goes first
    // because a grid reference begins with the zone and easting.
    std::vector<std::string> tokens;
    for (std::string_view part : {eastWest, northSouth}) {
        std::string current;
        auto flush = [&] {
            // A mark is removed only behind a digit. In an MGRS reference ME can be the letters of
            // a square, as in "32UME", and must stay.
            if (current.size() > 2 && (current.ends_with("ME") || current.ends_with("MN")) &&
                std::isdigit(static_cast<unsigned char>(current[current.size() - 3]))) {
                current.resize(current.size() - 2);
            }
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        };
        for (char c : part) {
            if (c == ' ' || c == '\t' || c == ',') {
                flush();
            } else {
                current += Upper(c);
            }
        }
        // Ends the token with the field, so the last number of one text never runs into the first
        // of the other.
        flush();
    }
    return tokens;
}

std::optional<TypedPosition> ReadUtm(std::string_view eastWest, std::string_view northSouth) {
    std::vector<std::string> tokens = GridTokens(eastWest, northSouth);
    // The zone and band may be one token ("32U") or two ("32 U").
    if (tokens.size() == 4 && IsWhole(tokens[0]) && tokens[1].size() == 1) {
        tokens[0] += tokens[1];
        tokens.erase(tokens.begin() + 1);
    }
    if (tokens.size() != 3)
        return std::nullopt;
    const std::string& zoneBand = tokens[0];
    // At most two zone digits remain beside the band letter, which also keeps the zone sum below
    // 100.
    if (zoneBand.empty() || zoneBand.size() > 3)
        return std::nullopt;
    const char band = zoneBand.back();
    const std::string zoneDigits = zoneBand.substr(0, zoneBand.size() - 1);
    int zone = 0;
    for (char c : zoneDigits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        zone = zone * 10 + (c - '0');
    }
    bool north;
    // Without digits the zone stays 0, the value UTMUPS uses for UPS.
    if (zoneDigits.empty()) {  // UPS: A, B south; Y, Z north
        if (band != 'A' && band != 'B' && band != 'Y' && band != 'Z')
            return std::nullopt;
        north = band == 'Y' || band == 'Z';
    } else {
        if (zone < 1 || zone > 60)
            return std::nullopt;
        if (band < 'C' || band > 'X' || band == 'I' || band == 'O')
            return std::nullopt;
        // The conversion receives the hemisphere, not the band: C to M are south, N to X north.
        north = band >= 'N';
    }
    const std::optional<double> easting = PlainNumber(tokens[1]);
    const std::optional<double> northing = PlainNumber(tokens[2]);
    if (!easting || !northing)
        return std::nullopt;
    try {
        double lat, lon;
        GeographicLib::UTMUPS::Reverse(zone, north, *easting, *northing, lat, lon);
        return FromLatLon(lat, lon);
    } catch (const GeographicLib::GeographicErr&) {
        return std::nullopt;
    }
}

// Joins the tokens without blanks, so the split over the fields does not matter. Reading the
// centre puts the point half a metre inside a one-metre square, and truncation on display then
// leads back to the same reference.
std::optional<TypedPosition> ReadMgrs(std::string_view eastWest, std::string_view northSouth) {
    std::string reference;
    for (const std::string& token : GridTokens(eastWest, northSouth)) reference += token;
    if (reference.empty())
        return std::nullopt;
    try {
        int zone, prec;
        bool north;
        double x, y, lat, lon;
        // The centre of the square the reference names.
        GeographicLib::MGRS::Reverse(reference, zone, north, x, y, prec, true);
        if (prec < 0)
            return std::nullopt;  // a grid zone alone names no point
        GeographicLib::UTMUPS::Reverse(zone, north, x, y, lat, lon);
        return FromLatLon(lat, lon);
    } catch (const GeographicLib::GeographicErr&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<CoordinateFormat> CoordinateFormatFromSetting(std::string_view text) {
    text = Trim(text);
    for (const FormatName& n : FormatNames) {
        const std::string_view name = n.setting;
        // Equal lengths are required before the loop, which indexes both texts with the same i.
        if (name.size() != text.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) same = Upper(text[i]) == name[i];
        if (same)
            return n.format;
    }
    return std::nullopt;
}

const char* CoordinateFormatSetting(CoordinateFormat format) {
    for (const FormatName& n : FormatNames) {
        if (n.format == format)
            return n.setting;
    }
    // Reached only for a value outside the table; the default format's name stands in.
    return "DMS";
}

PositionTexts FormatPosition(double colat, double west, CoordinateFormat format) {
    const bool finite = std::isfinite(colat) && std::isfinite(west);
    switch (format) {
        case CoordinateFormat::Dms: {
            // FormatDmsLat and FormatDmsLon return pointers into these buffers. The strings of the
            // result copy the texts before the buffers go out of scope.
            char lat[DmsTextRoom], lon[DmsTextRoom];
            return {FormatDmsLat(colat, lat, sizeof lat), FormatDmsLon(west, lon, sizeof lon)};
        }
        case CoordinateFormat::DecimalMinutes:
            if (!finite)
                break;
            return {DecimalMinutesText(LatHemisphere(colat)),
                    DecimalMinutesText(LonHemisphere(west))};
        case CoordinateFormat::DecimalDegrees:
            if (!finite)
                break;
            return {DecimalDegreesText(LatHemisphere(colat)),
                    DecimalDegreesText(LonHemisphere(west))};
        case CoordinateFormat::Utm:
        case CoordinateFormat::Mgrs: {
            // ToGrid makes its own finite and range tests, so `finite` is not consulted here.
            const std::optional<GridPosition> g = ToGrid(colat, west);
            if (!g)
                break;
            return format == CoordinateFormat::Utm ? UtmTexts(*g) : MgrsTexts(*g);
        }
    }
    return {NoPosition, NoPosition};
}

std::string FormatPositionLine(double colat, double west, CoordinateFormat format) {
    const PositionTexts t = FormatPosition(colat, west, format);
    if (t.northSouth == NoPosition)
        return NoPosition;
    // Grid texts are joined E/W first, since the zone stands in that text and must lead the
    // reference.
    const bool grid = format == CoordinateFormat::Utm || format == CoordinateFormat::Mgrs;
    return grid ? t.eastWest + " " + t.northSouth : t.northSouth + " " + t.eastWest;
}

std::optional<TypedPosition> ParsePositionTexts(std::string_view northSouth,
                                                std::string_view eastWest,
                                                CoordinateFormat format) {
    switch (format) {
        case CoordinateFormat::Dms:
        case CoordinateFormat::DecimalMinutes:
        case CoordinateFormat::DecimalDegrees: {
            // North and east count as positive here; FromLatLon turns the pair into colatitude and
            // west longitude.
            const std::optional<double> lat = ReadSignedAngle(northSouth, 'N', 'S', 90.0);
            const std::optional<double> lon = ReadSignedAngle(eastWest, 'E', 'W', 180.0);
            if (!lat || !lon)
                return std::nullopt;
            return FromLatLon(*lat, *lon);
        }
        case CoordinateFormat::Utm:
            // The grid readers take the E/W text first, the reverse of this function's own order.
            // Both are string views, so the compiler would not notice a swap.
            return ReadUtm(eastWest, northSouth);
        case CoordinateFormat::Mgrs:
            return ReadMgrs(eastWest, northSouth);
    }
    return std::nullopt;
}

}  // namespace marvenna
