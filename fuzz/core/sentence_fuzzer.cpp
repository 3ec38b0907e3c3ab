// Any bytes as one sentence. Besides not crashing, the parser may change only the fields its
// sentence code owns: everything else must come out as it went in.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/NavState.h"
#include "core/SentenceParser.h"

using namespace marvenna;

namespace {

// Copies into `expected` the fields that sentence `code` may set, taken from `after`.
void AllowOwnFields(SentenceCode code, const NavState& after, NavState& expected) {
    // `expected` comes in as the record before the parse, so a field not copied here keeps its old
    // value and a change to it shows up in the comparison.
    switch (code) {
        case SentenceCode::Gga:
            expected.fixColat = after.fixColat;
            expected.fixWest = after.fixWest;
            // The texts are fixed arrays and are copied at full size, including whatever lies
            // behind the terminator.
            std::memcpy(expected.latText, after.latText, sizeof after.latText);
            std::memcpy(expected.lonText, after.lonText, sizeof after.lonText);
            std::memcpy(expected.utcText, after.utcText, sizeof after.utcText);
            expected.satsInUse = after.satsInUse;
            expected.altitude = after.altitude;
            std::memcpy(expected.altText, after.altText, sizeof after.altText);
            expected.geoidSeparation = after.geoidSeparation;
            std::memcpy(expected.sepText, after.sepText, sizeof after.sepText);
            break;
        case SentenceCode::Rmc:
            // Speed and course are all an RMC may set; one that moved fixColat or fixWest would be
            // reported.
            expected.speedKmh = after.speedKmh;
            expected.courseOverGround = after.courseOverGround;
            break;
        case SentenceCode::Gsa:
            // GSA and GSV share the satellite table but own different members of it: GSA the
            // `used` flags, GSV the other four copied below. Copying whole entries would hide one
            // writing into the other's members.
            for (int i = 0; i < SatelliteCount; ++i) {
                expected.satellites[i].used = after.satellites[i].used;
            }
            expected.hdopText = after.hdopText;
            expected.vdopText = after.vdopText;
            break;
        case SentenceCode::Gsv:
            for (int i = 0; i < SatelliteCount; ++i) {
                SatelliteEntry& e = expected.satellites[i];
                e.prn = after.satellites[i].prn;
                e.elevation = after.satellites[i].elevation;
                e.azimuth = after.satellites[i].azimuth;
                e.snr = after.satellites[i].snr;
            }
            // The GSV bookkeeping belongs to this code alone; a GSA that moved gsvFill would fail
            // the comparison.
            expected.gsvInView = after.gsvInView;
            expected.gsvFill = after.gsvFill;
            expected.gsvMessage = after.gsvMessage;
            expected.gsvTotal = after.gsvTotal;
            break;
        case SentenceCode::Position:
            expected.posColat = after.posColat;
            expected.posWest = after.posWest;
            expected.posAltitude = after.posAltitude;
            expected.posObsFlag = after.posObsFlag;
            expected.posObsCourse = after.posObsCourse;
            break;
        case SentenceCode::Route:
            expected.routeToNext = after.routeToNext;
            expected.routeRadius = after.routeRadius;
            expected.routeLoop = after.routeLoop;
            break;
        case SentenceCode::Waypoint:
            expected.wptTitle = after.wptTitle;
            expected.wptPath = after.wptPath;
            break;
        case SentenceCode::MapName:
            expected.calMapName = after.calMapName;
            break;
        case SentenceCode::MapTop:
            expected.mapTop = after.mapTop;
            expected.mapTopNeighbour = after.mapTopNeighbour;
            break;
        case SentenceCode::MapBottom:
            expected.mapBottom = after.mapBottom;
            expected.mapBottomNeighbour = after.mapBottomNeighbour;
            break;
        case SentenceCode::MapLeft:
            expected.mapLeft = after.mapLeft;
            expected.mapLeftNeighbour = after.mapLeftNeighbour;
            break;
        case SentenceCode::MapRight:
            expected.mapRight = after.mapRight;
            expected.mapRightNeighbour = after.mapRightNeighbour;
            break;
        // These two own nothing, so the record must come out exactly as it went in.
        case SentenceCode::Vtg:
        case SentenceCode::Other:
            break;
    }
}

// Stricter than == in one respect: 0.0 and -0.0 count as different, so even a changed sign of zero
// is noticed.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// NaN never equals itself; compare doubles bit for bit, the rest with ==.
bool SameRecord(NavState a, NavState b) {
    // `da` and `db` are paired by index, so both must name the same fields in the same order; a
    // new entry has to go into both.
    const double* da[] = {&a.fixColat, &a.fixWest, &a.targetColat, &a.targetWest, &a.posColat,
                          &a.posWest,  &a.mapTop,  &a.mapBottom,   &a.mapLeft,    &a.mapRight};
    double* db[] = {&b.fixColat, &b.fixWest, &b.targetColat, &b.targetWest, &b.posColat,
                    &b.posWest,  &b.mapTop,  &b.mapBottom,   &b.mapLeft,    &b.mapRight};
    for (size_t i = 0; i < sizeof da / sizeof da[0]; ++i) {
        if (!SameBits(*da[i], *db[i]))
            return false;
        *db[i] = *da[i];
    }
    // Fields outside the two lists are left to NavState's own comparison.
    return a == b;
}

}  // namespace

// Runs one input through the parser and aborts when a rule is broken, which is how libFuzzer
// learns of a failure. navState is not reset between inputs, so each one starts from the record
// its predecessors left, and a failure can depend on them as well as on the last input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    // The pointer form of ParseSentence reads up to the first zero byte, so without this one it
    // would run off the buffer. It also makes an empty input a valid empty text. A zero inside the
    // input ends the sentence there.
    text.push_back('\0');
    static bool started = false;
    if (!started) {
        // Set on the first call only; later inputs keep whatever separation a GGA has stored
        // since.
        navState.geoidSeparation = 48;
        started = true;
    }
    // The copy must be taken before the parse, which writes straight into the global record.
    const NavState before = navState;
    const SentenceCode code = ParseSentence(text.data());
    NavState expected = before;
    // The allowance follows the code the parser returned, so a sentence that stores a position but
    // reports itself as Other is caught too.
    AllowOwnFields(code, navState, expected);
    if (!SameRecord(navState, expected))
        std::abort();
    // Fixed texts stay terminated within their rooms.
    if (std::memchr(navState.latText, '\0', sizeof navState.latText) == nullptr)
        std::abort();
    // Searching only sizeof bytes keeps the check inside the array even when the terminator is
    // missing.
    if (std::memchr(navState.lonText, '\0', sizeof navState.lonText) == nullptr)
        std::abort();
    if (std::memchr(navState.altText, '\0', sizeof navState.altText) == nullptr)
        std::abort();
    if (std::memchr(navState.sepText, '\0', sizeof navState.sepText) == nullptr)
        std::abort();
    // Checked after every input, whatever its code. SatelliteCount itself is allowed.
    if (navState.gsvFill < 0 || navState.gsvFill > SatelliteCount)
        std::abort();
    return 0;
}
