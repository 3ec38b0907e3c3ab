#pragma once
// The one process-wide record of the last fix, the navigation target, and the values the
// program's own files carry in. Plain public fields: the sentence parser and the typed-text
// parsers write it, the great-circle routine turns fix and target into distance and course,
// every screen reads it. User-interface thread only; nothing locks it.

#include <cstdint>
#include <string>

namespace marvenna {

// Rooms of the fixed texts, terminating zero included.
inline constexpr int PositionTextRoom = 16;  // "4807.038,N" as received
inline constexpr int UtcTextRoom = 9;        // "hh:mm:ss"
inline constexpr int HeightTextRoom = 12;    // "545.4" as received
inline constexpr int SatelliteCount = 12;    // entries of the satellite table

// A wide text: 8-bit sentence text converted as Windows-1252 (see Windows1252.h).
using WideText = std::u16string;

struct SatelliteEntry {
    int32_t prn = 0;
    int32_t elevation = 0;  // [deg]
    int32_t azimuth = 0;    // [deg]
    int32_t snr = 0;        // [dB], empty field gives 0
    int32_t skyX = 0;       // [px] where the sky view last drew it
    int32_t skyY = 0;       // [px]
    bool used = false;      // set by GSA

    bool operator==(const SatelliteEntry&) const = default;
};

// Angular forms: colatitude [deg] = 90 - latitude (0 north pole, 180 south pole);
// west longitude [deg] = -(east-positive longitude), -180..180.
struct NavState {
    // Fix, from the receiver.
    double fixColat = 0.0;
    double fixWest = 0.0;
    char latText[PositionTextRoom] = {};
    char lonText[PositionTextRoom] = {};
    char utcText[UtcTextRoom] = {};
    int32_t satsInUse = 0;
    int32_t altitude = 0;  // [m] above the geoid
    char altText[HeightTextRoom] = {};
    int32_t geoidSeparation = 0;  // [m]
    char sepText[HeightTextRoom] = {};
    int32_t speedKmh = 0;          // [km/h]
    int32_t courseOverGround = 0;  // [deg]
    WideText hdopText;
    WideText vdopText;
    SatelliteEntry satellites[SatelliteCount] = {};
    int32_t gsvInView = 0;
    int32_t gsvFill = 0;
    int32_t gsvMessage = 0;
    int32_t gsvTotal = 0;

    // Navigation target.
    double targetColat = 0.0;
    double targetWest = 0.0;
    int32_t targetAltitude = 0;     // [m]
    int32_t selectedObsCourse = 0;  // [deg] 0..359
    bool targetHasObs = false;
    int32_t targetDistance = 0;  // [m], rounded
    int32_t targetCourse = 0;    // [deg] 0..360, rounded

    // Positions file ("$GPHOM") or typed position.
    double posColat = 0.0;
    double posWest = 0.0;
    int32_t posAltitude = 0;  // [m]
    bool posObsFlag = false;
    int32_t posObsCourse = 0;  // [deg]

    // Route file ("$GPRT", "$GPWPT").
    bool routeToNext = false;
    int32_t routeRadius = 0;  // [m], -1 when routeToNext is off
    bool routeLoop = false;
    WideText wptTitle;
    WideText wptPath;

    // Map calibration ("$GPMAP", "$GPMT", "$GPMB", "$GPML", "$GPMR").
    WideText calMapName;
    double mapTop = 0.0;     // colatitude
    double mapBottom = 0.0;  // colatitude
    double mapLeft = 0.0;    // west longitude
    double mapRight = 0.0;   // west longitude
    WideText mapTopNeighbour;
    WideText mapBottomNeighbour;
    WideText mapLeftNeighbour;
    WideText mapRightNeighbour;

    bool operator==(const NavState&) const = default;
};

// The process-wide record. At load every number is 0, every flag false, every text empty.
extern NavState navState;

// Degrees-to-radians factor, set once by InitDegToRad() at start-up (see GreatCircle.h).
extern double DegToRad;

// Mean earth radius used by every distance [m].
inline constexpr double EarthRadius = 6370972.0;

}  // namespace marvenna
