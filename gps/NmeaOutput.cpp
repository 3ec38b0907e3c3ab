/*
 * Turns one steering snapshot into checksummed RMB, APB and XTE sentences. Each builder holds the
 * C locale while it formats, takes its cross-track field from the same helper, and hands the text
 * to the checksum step, which adds the ending. Nothing is kept between calls, so the result
 * depends on the snapshot alone.
 */
#include "gps/NmeaOutput.h"

#include <cmath>
#include <cstdio>

#include "core/CLocaleScope.h"
#include "core/Coordinates.h"

namespace marvenna::gps {
namespace {

constexpr double MetresPerNauticalMile = 1852.0;
constexpr double KmhPerKnot = 1.852;
constexpr double MaxCrossTrackNm = 9.99;  // the largest the sentences carry
constexpr size_t NameRoom = 20;           // characters of a waypoint name

double Radians(double degrees) {
    return degrees * M_PI / 180.0;
}

// An angle difference [deg] brought into -180..180.
int32_t Deviation(int32_t a, int32_t b) {
    // Widened to 64 bits so that the subtraction cannot overflow. The remainder lies in -359..359,
    // so one turn either way is enough: 350 against 10 gives 340, then -20.
    int64_t d = (static_cast<int64_t>(a) - b) % 360;
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return static_cast<int32_t>(d);
}

// A course [deg] brought into 0..359.
int32_t Course360(int32_t course) {
    const int32_t c = course % 360;
    return c < 0 ? c + 360 : c;
}

std::string SafeName(std::string_view name) {
    std::string out;
    // The cut counts bytes and each bad byte becomes one "_", so the result never exceeds 20 bytes
    // and two names fit the callers' fixed buffers.
    for (char ch : name.substr(0, NameRoom)) {
        const auto c = static_cast<unsigned char>(ch);
        const bool breaks = c < 0x20 || c > 0x7E || ch == ',' || ch == '*' || ch == '$' ||
                            ch == '!' || ch == '\\' || ch == '^' || ch == '~';
        out += breaks ? '_' : ch;
    }
    return out;
}

struct CrossTrack {
    double nm;  // magnitude, capped
    char steer;
};

CrossTrack CrossTrackOf(const SteeringSnapshot& s) {
    const double metres = CrossTrackMetres(s);
    // The side comes from the sign before the cap: 20000 m is 10.8 nm and is sent as 9.99. An
    // error of exactly 0, as without a selected course, gives "L".
    return {std::fmin(std::fabs(metres) / MetresPerNauticalMile, MaxCrossTrackNm),
            metres > 0.0 ? 'R' : 'L'};
}

bool Arrived(const SteeringSnapshot& s) {
    // A negative radius means no arrival circle, so it must be ruled out before the distance is
    // compared.
    return s.arrivalRadius >= 0 && s.targetDistance <= s.arrivalRadius;
}

std::string Finish(const char* body) {
    return WithChecksum(body);
}

}  // namespace

double CrossTrackMetres(const SteeringSnapshot& s) {
    if (!s.obsActive)
        return 0.0;
    const int32_t dev = Deviation(s.targetCourse, s.obsCourse);
    // A target 5000 m away on bearing 100 with course 90 selected gives 5000 * sin(10), about 868
    // m: positive, sent as "0.47,R".
    return static_cast<double>(s.targetDistance) * std::sin(Radians(dev));
}

std::string RmbSentence(const SteeringSnapshot& s) {
    CLocaleScope c;  // a decimal point whatever the user's locale
    const CrossTrack xte = CrossTrackOf(s);
    char lat[SentenceLatRoom], lon[SentenceLonRoom];
    FormatSentenceLat(s.targetColat, lat, sizeof lat);
    FormatSentenceLon(s.targetWest, lon, sizeof lon);
    const double rangeNm = s.targetDistance / MetresPerNauticalMile;
    // Only the part of the ground speed that points at the target counts: 100 km/h at 60 degrees
    // off the bearing is 54.0 * 0.5 = 27.0 knots. It turns negative when moving away.
    const double closingKnots =
        s.speedKmh / KmhPerKnot * std::cos(Radians(Deviation(s.courseOverGround, s.targetCourse)));
    char body[256];
    std::snprintf(body, sizeof body, "$GPRMB,A,%.2f,%c,%s,%s,%s,%s,%.1f,%.1f,%.1f,%c,A", xte.nm,
                  xte.steer, SafeName(s.originName).c_str(), SafeName(s.destinationName).c_str(),
                  lat, lon, rangeNm, static_cast<double>(Course360(s.targetCourse)), closingKnots,
                  Arrived(s) ? 'A' : 'V');
    return Finish(body);
}

std::string ApbSentence(const SteeringSnapshot& s) {
    CLocaleScope c;  // a decimal point whatever the user's locale
    const CrossTrack xte = CrossTrackOf(s);
    const int32_t bearing = Course360(s.targetCourse);
    // Without a selected course the direct bearing stands in, which agrees with the cross-track
    // error of 0 sent in that case.
    const int32_t courseLine = s.obsActive ? Course360(s.obsCourse) : bearing;
    char body[256];
    std::snprintf(body, sizeof body, "$GPAPB,A,A,%.2f,%c,N,%c,V,%.1f,T,%s,%.1f,T,%.1f,T,A", xte.nm,
                  xte.steer, Arrived(s) ? 'A' : 'V', static_cast<double>(courseLine),
                  SafeName(s.destinationName).c_str(), static_cast<double>(bearing),
                  static_cast<double>(bearing));
    return Finish(body);
}

std::string XteSentence(const SteeringSnapshot& s) {
    CLocaleScope c;  // a decimal point whatever the user's locale
    const CrossTrack xte = CrossTrackOf(s);
    char body[64];
    std::snprintf(body, sizeof body, "$GPXTE,A,A,%.2f,%c,N,A", xte.nm, xte.steer);
    return Finish(body);
}

uint8_t SentenceChecksum(std::string_view body) {
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    return sum;
}

std::string WithChecksum(std::string_view line) {
    if (line.empty() || (line.front() != '$' && line.front() != '!'))
        return {};
    std::string_view body = line.substr(1);
    // An old checksum or line end is cut off here, so "$AB*00" comes back as "$AB*03" plus CR LF
    // (0x41 xor 0x42 is 0x03).
    const size_t end = body.find_first_of("*\r\n");
    if (end != std::string_view::npos)
        body = body.substr(0, end);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", SentenceChecksum(body));
    std::string out;
    out.reserve(body.size() + 6);
    out += line.front();
    out += body;
    out += tail;
    return out;
}

}  // namespace marvenna::gps
