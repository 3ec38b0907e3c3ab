#pragma once
// Multi-GNSS talkers, an option beside the GP talker of the receiver sentences.
//
// By default (acceptedTalkers empty) only "$GP" sentences are read, as they always were.
// With talkers accepted (the settings value "Talkers", `marvenna-nmea --talkers`), the GGA,
// RMC, VTG, GSA and GSV sentences of those talkers read as their GP form, and every GSV and
// GSA of the accepted talkers (GP among them) also fills gnssSky: one table of every
// satellite in view, each entry with its constellation, "used" marked per constellation.
// The GP satellite table of navState stays as the GP sentences make it; "SAT" stays the GGA
// count. No Qt; user-interface thread only, like navState.

#include <cstdint>
#include <string_view>

#include "core/NavState.h"

namespace marvenna {

// The talkers besides GP that the option can accept, in this order (bits of TalkerSet).
enum class Talker : uint8_t { Gn, Gl, Ga, Gb, Bd, Gq, Gi };
inline constexpr int TalkerCount = 7;
inline constexpr const char* TalkerNames[TalkerCount] = {"GN", "GL", "GA", "GB", "BD", "GQ", "GI"};

struct TalkerSet {
    uint32_t bits = 0;
    bool empty() const { return bits == 0; }
    bool has(Talker t) const { return (bits >> static_cast<int>(t)) & 1u; }
    void add(Talker t) { bits |= 1u << static_cast<int>(t); }
    bool operator==(const TalkerSet&) const = default;
};

// "GN,GL,GA,GB,BD" (commas or spaces between, any case; "GP" may be listed and changes
// nothing): the set of the names it lists. Names it does not know are left out and counted
// in `unknown` when given.
TalkerSet ParseTalkerList(std::string_view text, int* unknown = nullptr);
// The accepted talkers of the process. Empty: only GP.
extern TalkerSet acceptedTalkers;

enum class Constellation : uint8_t { Gps, Glonass, Galileo, BeiDou, Qzss, NavIc, Other };
inline constexpr int ConstellationCount = 7;
// Short names, as the sky view's legend shows them, and the RINEX system letters.
inline constexpr const char* ConstellationNames[ConstellationCount] = {"GPS", "GLO", "GAL", "BDS",
                                                                       "QZS", "IRN", "?"};
inline constexpr char ConstellationLetters[ConstellationCount] = {'G', 'R', 'E', 'C',
                                                                  'J', 'I', 'X'};

struct GnssSatellite {
    SatelliteEntry entry;  // prn, elevation, azimuth, snr, used; skyX, skyY of the sky view
    Constellation system = Constellation::Other;
    uint8_t source = 0;  // the talker whose GSV cycle brought it: 0 GP, 1 + Talker

    bool operator==(const GnssSatellite&) const = default;
};

// Room for every satellite a receiver of today sees at once.
inline constexpr int GnssSatelliteCount = 96;
// Talker slots of the GSV cycles: GP and the TalkerCount others.
inline constexpr int GsvSourceCount = 1 + TalkerCount;

struct GnssSky {
    GnssSatellite satellites[GnssSatelliteCount] = {};
    int32_t count = 0;  // entries in use, from the first
    // The running GSV cycle of each talker: satellites announced and stored so far.
    int32_t inView[GsvSourceCount] = {};
    int32_t fill[GsvSourceCount] = {};
    // The satellites the last GSA of each constellation lists as used (up to 12).
    int32_t usedPrn[ConstellationCount][12] = {};
    int32_t usedCount[ConstellationCount] = {};

    bool operator==(const GnssSky&) const = default;
};
extern GnssSky gnssSky;

// For the parser. `source`: 0 for GP, 1 + Talker otherwise; `fields` the split sentence.
struct SentenceFields;
void GnssSkyFromGsv(int source, const SentenceFields& fields);
void GnssSkyFromGsa(int source, const SentenceFields& fields);

}  // namespace marvenna
