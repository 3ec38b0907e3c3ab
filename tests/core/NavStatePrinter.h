/*
 * GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
 * NavState. It streams the record in one pass, converting the UTF-16 texts with ToUtf8 on the way.
 * Reals appear at the stream's precision, six significant digits by default, so two records can
 * differ yet print alike.
 */
#pragma once
// Prints a NavState so that a failed whole-record comparison reads like data.
#include <ostream>

#include "core/NavState.h"
#include "core/Windows1252.h"

namespace marvenna {

inline void PrintTo(const NavState& s, std::ostream* os) {
    *os << "{fix " << s.fixColat << "/" << s.fixWest << " lat '" << s.latText << "' lon '"
        << s.lonText << "' utc '" << s.utcText << "' sats " << s.satsInUse << " alt " << s.altitude
        << " altText '" << s.altText << "' sep " << s.geoidSeparation << " sepText '" << s.sepText
        << "' speed " << s.speedKmh << " cog " << s.courseOverGround << " hdop '"
        << ToUtf8(s.hdopText) << "' vdop '" << ToUtf8(s.vdopText) << "' gsv " << s.gsvInView << "/"
        << s.gsvFill << "/" << s.gsvMessage << "/" << s.gsvTotal << " sats[";
    // Walks the whole table and not just the first gsvFill entries: a new cycle leaves older
    // values in later entries, and the comparison looks at those too.
    for (const SatelliteEntry& e : s.satellites) {
        *os << " " << e.prn << "," << e.elevation << "," << e.azimuth << "," << e.snr << ","
            << e.used;
    }
    *os << "] target " << s.targetColat << "/" << s.targetWest << " dist " << s.targetDistance
        << " course " << s.targetCourse << " pos " << s.posColat << "/" << s.posWest << " "
        << s.posAltitude << " obs " << s.posObsFlag << "," << s.posObsCourse << " rt "
        << s.routeToNext << "," << s.routeRadius << "," << s.routeLoop << " wpt '"
        << ToUtf8(s.wptTitle) << "' '" << ToUtf8(s.wptPath) << "' map '" << ToUtf8(s.calMapName)
        << "' " << s.mapTop << "," << s.mapBottom << "," << s.mapLeft << "," << s.mapRight << " '"
        << ToUtf8(s.mapTopNeighbour) << "' '" << ToUtf8(s.mapBottomNeighbour) << "' '"
        << ToUtf8(s.mapLeftNeighbour) << "' '" << ToUtf8(s.mapRightNeighbour) << "'}";
}

}  // namespace marvenna
