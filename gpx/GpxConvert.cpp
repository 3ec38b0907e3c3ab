/*
 * Converts between the program's track, positions and trace files and GPX. Exports open their
 * source first, then hand WriteGpx a callback that feeds a GpxWriter; imports run the GPX reader
 * with a small handler that keeps the chosen part. The conversions write their output through
 * ReplaceConvertedFile, so a callback that returns an error leaves the former file in place.
 * Coordinates travel as decimal text and are converted with integer arithmetic where the digits
 * have to survive a round trip. Trace fixes take a detour: TraceFixes holds them until an RMC
 * sentence supplies a date, so its finish() must follow the last line.
 */
#include "gpx/GpxConvert.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "core/Coordinates.h"
#include "core/LineFile.h"
#include "core/NumberReading.h"
#include "core/PositionsFile.h"
#include "gpx/GpxReader.h"
#include "gpx/GpxText.h"
#include "platform/io/Files.h"
#include "platform/io/ReplaceFile.h"

namespace marvenna::gpx {

namespace {

// Wide enough for a decimal of 18 fraction digits times 60 * 10^9.
__extension__ typedef __int128 Wide;

// An errno of our own for "the input was refused", so that the replacement is abandoned.
constexpr int Refused = EINVAL;
// Room of a trace line (the replay buffer's, line feed and zero included).
constexpr size_t TraceLineRoom = 256;
// GGA points held while the date of their report is not known yet (normally one).
constexpr size_t PendingRoom = 4096;
// Decimals of a minute at most, in the positions file's texts (int64 arithmetic below).
constexpr int MaxMinuteDigits = 9;

// Cuts at every comma and star, so a checksum ends up as a field of its own: "$GPHOM,1*12" gives
// "$GPHOM", "1" and "12". Empty fields are kept, which keeps the indexes fixed, and an empty line
// still gives one empty field, so f[0] exists. The views point into the caller's line, which must
// outlive them.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    // The loop runs one step past the last character so that the final field, which has no
    // separator after it, is pushed too.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',' || line[i] == '*') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// The result fits int64 up to n = 18; the callers here stay at or below MaxMinuteDigits.
int64_t Power10(int n) {
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Empty text is refused, so "5430." with nothing after its point counts as malformed further down.
bool AllDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "ddmm.mmmm" (`degreeDigits` 2 or 3) with its hemisphere as decimal degrees with
// `digits` + 3 decimals, rounded; the minute decimals into `digits`. nullopt for a text that
// is not of that shape.
std::optional<std::string> DegreesOfSentenceText(std::string_view text, bool negative,
                                                 size_t degreeDigits, int& digits) {
    // Worked through for "5430.5" with two degree digits: digits = 1, minutes = 305 tenths, total
    // = 54 * 600 + 305 = 32705, scaled = (32705 * 50 + 1) / 3 = 545083, and with four decimals the
    // text is "54.5083".
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.size() != degreeDigits + 2 || !AllDigits(whole) ||
        (point != std::string_view::npos && !AllDigits(fraction)) ||
        fraction.size() > static_cast<size_t>(MaxMinuteDigits))
        return std::nullopt;
    // Written before the minutes are checked, so after a nullopt the caller can't rely on the
    // value it had passed in.
    digits = static_cast<int>(fraction.size());
    int64_t minutes = 0;  // [10^-digits min]
    for (char c : whole.substr(degreeDigits)) minutes = minutes * 10 + (c - '0');
    // Tested while `minutes` still holds whole minutes; the next loop appends the fraction digits
    // and changes its unit, so the test can't move below it.
    if (minutes >= 60)
        return std::nullopt;
    for (char c : fraction) minutes = minutes * 10 + (c - '0');
    int64_t degrees = 0;
    for (char c : whole.substr(0, degreeDigits)) degrees = degrees * 10 + (c - '0');
    const int64_t total = degrees * 60 * Power10(digits) + minutes;
    // [10^-(digits + 3) deg] = total * 1000 / 60, rounded half up.
    const int64_t scaled = (total * 50 + 1) / 3;
    std::string out = std::to_string(scaled);
    const size_t decimals = static_cast<size_t>(digits) + 3;
    // Small values need zeros in front before the point can go in: "0000.0001" scales to 17 with
    // seven decimals, is padded to "00000017" and becomes "0.0000017".
    if (out.size() <= decimals)
        out.insert(0, decimals + 1 - out.size(), '0');
    out.insert(out.size() - decimals, ".");
    return negative ? "-" + out : out;
}

// Decimal degrees (text) as "ddmm.mmmm,H" with `digits` decimals of the minute, rounded.
std::string SentenceTextOfDegrees(std::string_view text, size_t degreeDigits, int digits,
                                  char positive, char negativeLetter) {
    // The sign is taken off here and comes back only as the hemisphere letter. The rest must be
    // plain digits with at most one point, since the loop below turns each character into a digit
    // without checking it.
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    // The value as an integer `a` of 10^-f degrees; 18 decimals are more than enough.
    const size_t point = text.find('.');
    std::string digitsText(text.substr(0, point));
    if (point != std::string_view::npos)
        digitsText.append(text.substr(point + 1, 18));
    // Has to equal the number of fraction digits appended above, because it is the scale of `a`;
    // hence the same limit of 18 in both places.
    const size_t f =
        point == std::string_view::npos ? 0 : std::min<size_t>(text.size() - point - 1, 18);
    Wide a = 0;
    for (char c : digitsText) a = a * 10 + (c - '0');
    digits = std::clamp(digits, 0, MaxMinuteDigits);
    // Minutes in 10^-digits: a * 60 * 10^digits / 10^f, rounded half up.
    Wide numerator = a * 60 * Power10(digits);
    Wide denominator = 1;
    for (size_t i = 0; i < f; ++i) denominator *= 10;
    // Numerator and denominator are doubled so that the added half stays exact even when the
    // denominator is 1. For "54.5083" and one decimal this is (654099600 + 10000) / 20000 = 32705,
    // the tenths of a minute of "5430.5".
    const auto total = static_cast<int64_t>((numerator * 2 + denominator) / (denominator * 2));
    const int64_t perDegree = 60 * Power10(digits);
    // Degrees are split off after the rounding, so a carry reaches them: "10.9999999" with four
    // decimals rounds to 6600000 units, which gives "1100.0000" and not a minute field of 60.
    const int64_t degrees = total / perDegree;
    const int64_t minutes = total % perDegree;
    const auto padded = [](int64_t value, size_t width) {
        std::string number = std::to_string(value);
        if (number.size() < width)
            number.insert(0, width - number.size(), '0');
        return number;
    };
    std::string out = padded(degrees, degreeDigits);
    out += padded(minutes / Power10(digits), 2);
    if (digits > 0)
        out.append(".").append(padded(minutes % Power10(digits), static_cast<size_t>(digits)));
    out.append(",").append(1, negative ? negativeLetter : positive);
    return out;
}

// Writes a GPX file whole through the atomic replace, `body` writing its parts.
ConvertResult WriteGpx(const std::string& path,
                       const std::function<bool(GpxWriter&, ConvertResult&)>& body) {
    ConvertResult result;
    // `body` returning false turns into Refused, which abandons the replacement; otherwise the
    // value of writer.end() decides. `result` is filled by the callback and outlives it.
    const int error = ReplaceConvertedFile(path, [&](const ReplaceWriter& write) {
        GpxWriter writer([&write](std::string_view bytes) { return write(bytes); });
        writer.begin();
        if (!body(writer, result))
            return Refused;
        return writer.end();
    });
    // A message set by `body` names the real cause and takes precedence; without this test it
    // would be overwritten by the text for the Refused errno.
    if (error != 0 && result.message.empty())
        result.message = "can't write " + path + ": " + platform::ErrorText(error);
    result.ok = error == 0;
    return result;
}

// Wraps the platform function of the same name, whose qualified call keeps this one from calling
// itself, and turns its errno into the message of `result`.
bool OpenLines(const std::string& path, LineFile& lines, ConvertResult& result) {
    if (const int error = platform::OpenLines(path, lines)) {
        result.message = "can't open " + path + ": " + platform::OpenErrorText(error);
        return false;
    }
    return true;
}

}  // namespace

int ReplaceConvertedFile(
    const std::string& path,
    const std::function<int(const std::function<int(std::string_view)>&)>& produce) {
    platform::File probe;
    // Only EBUSY stops the conversion. Other failures to open, such as a target that does not
    // exist yet, are left for the replacement itself to deal with.
    if (!probe.open(path, platform::FileMode::Read) && probe.error() == EBUSY)
        return EBUSY;
    // The probe is closed first so that our own handle is not open on the target while it is being
    // replaced.
    probe.close();
    return ReplaceFileAtomically(path,
                                 [&produce](const ReplaceWriter& write) { return produce(write); });
}

int ReplaceConvertedFile(const std::string& path, std::string_view bytes) {
    return ReplaceConvertedFile(
        path, [bytes](const std::function<int(std::string_view)>& write) { return write(bytes); });
}

std::string FileTitle(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const size_t dot = path.rfind('.');
    // A dot in first place does not start an extension, so ".trk" keeps its name instead of
    // becoming empty. Only the last extension goes: "a.b.pos" gives "a.b".
    if (dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return std::string(path);
}

std::optional<Point> GpxPointOf(const TrackPoint& point) {
    double west = point.west;
    // The finite tests are needed beside the ranges: each comparison with a NaN is false, so a NaN
    // would slip through the bounds alone.
    if (!std::isfinite(point.colat) || !std::isfinite(west) || point.colat < 0 ||
        point.colat > 180 || west < -180 || west > 180)
        return std::nullopt;
    if (west == -180)
        west = 180;  // GPX's longitudes end before 180 E; 180 W is the same meridian
    Point p;
    p.lat = LatitudeText(point.colat);
    p.lon = LongitudeText(west);
    return p;
}

// The way back from GpxPointOf. Both coordinates must convert, as a track record has no room for
// half a position.
std::optional<TrackPoint> TrackPointOf(const Point& point) {
    const std::optional<double> colat = ColatOfLatitude(point.lat);
    const std::optional<double> west = WestOfLongitude(point.lon);
    if (!colat || !west)
        return std::nullopt;
    return TrackPoint{*colat, *west};
}

// Reads longitude first (fields 1 and 2) and latitude second (3 and 4), the reverse of the GGA and
// RMC order further down. Fields from 5 on are optional and read as empty when they are absent.
std::optional<Point> WaypointOfPositionsLine(std::string_view line, std::string_view name) {
    const std::vector<std::string_view> f = SplitFields(WithoutLineEnd(line));
    if (f.size() < 5 || f[0] != "$GPHOM")
        return std::nullopt;
    const auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string_view(); };
    Point p;
    p.name = name;
    p.own.present = true;
    // The captured form ends ",0,,0,*12"; the typed one ",0,<flag>,<course>*12".
    p.own.captured = f.size() == 12 && field(7) == "0" && field(8).empty() && field(9) == "0" &&
                     field(10).empty();
    if (!p.own.captured) {
        // Any text other than empty or "0" counts as a set flag, and PositionsLineOf writes it
        // back as "1".
        p.own.obsFlag = !field(7).empty() && field(7) != "0";
        p.own.obsCourse = field(8);
    }
    // Records the number of minute decimals beside the text, so that PositionsLineOf can write the
    // position with the same count.
    std::optional<std::string> lat =
        DegreesOfSentenceText(field(3), field(4) != "N", 2, p.own.latMinuteDigits);
    std::optional<std::string> lon =
        DegreesOfSentenceText(field(1), field(2) != "E", 3, p.own.lonMinuteDigits);
    // A field of another shape: the position as the sentence reader takes it.
    if (!lat) {
        p.lat = LatitudeText(SentenceLatToColat(field(3), field(4)));
        // Set again because the refused parse may already have stored its own digit count.
        p.own.latMinuteDigits = 4;
    } else {
        p.lat = *lat;
    }
    if (!lon) {
        p.lon = LongitudeText(SentenceLonToWest(field(1), field(2)));
        p.own.lonMinuteDigits = 4;
    } else {
        p.lon = *lon;  // east positive: negative for anything but "E", as the reader takes it
    }
    // Reads the texts back to check the range for both ways of getting them. "9130.0" has the
    // right shape, with 30 minutes, but comes out as 91.5 degrees and is refused here.
    const std::optional<double> latValue = ReadDecimal(p.lat);
    const std::optional<double> lonValue = ReadDecimal(p.lon);
    if (!latValue || !lonValue || std::fabs(*latValue) > 90 || std::fabs(*lonValue) > 180)
        return std::nullopt;
    if (IsDecimal(field(5)))
        p.ele = field(5);
    // In the typed form PositionsLineOf writes the altitude with the separation already taken off
    // and a constant 0 in this field, so there is no separation to pick up.
    if (p.own.captured && IsDecimal(field(6)))
        p.geoidHeight = field(6);
    return p;
}

// Inverse of WaypointOfPositionsLine. A point without our extension gets the typed form with four
// minute decimals.
std::string PositionsLineOf(const Point& point) {
    const int latDigits = point.own.present ? point.own.latMinuteDigits : 4;
    const int lonDigits = point.own.present ? point.own.lonMinuteDigits : 4;
    const std::string lat = SentenceTextOfDegrees(point.lat, 2, latDigits, 'N', 'S');
    const std::string lon = SentenceTextOfDegrees(point.lon, 3, lonDigits, 'E', 'W');
    std::string line = "$GPHOM," + lon + "," + lat + ",";
    if (point.own.present && point.own.captured) {
        // Both texts go back as they are, without passing through a number, so their decimals
        // survive; a missing one leaves its field empty.
        line.append(point.ele).append(",").append(point.geoidHeight).append(",0,,0,*12\r\n");
        return line;
    }
    const double ele = ReadDecimal(point.ele).value_or(0.0);
    const double geoid = ReadDecimal(point.geoidHeight).value_or(0.0);
    // The typed form has one altitude in whole metres: ele 120.4 with a separation of 45.0 gives
    // 75. Missing values count as 0, and the clamp keeps the conversion to an integer below within
    // its range.
    const double altitude = std::clamp(std::round(ele - geoid), -1e9, 1e9);
    std::string course = "0";
    bool flag = false;
    if (point.own.present) {
        flag = point.own.obsFlag;
        // A course that is empty, longer than nine digits or holds anything but digits leaves the
        // "0" in place, so the field can't bring a stray comma into the line.
        if (AllDigits(point.own.obsCourse) && point.own.obsCourse.size() <= 9)
            course = point.own.obsCourse;
    }
    line.append(std::to_string(static_cast<long long>(altitude) + 0));
    line.append(",0,").append(flag ? "1" : "0").append(",").append(course).append("*12\r\n");
    return line;
}

ConvertResult TrackToGpx(const std::string& trackPath, const std::string& gpxPath) {
    platform::File file;
    // Opened before the target is touched, so a missing source is reported as such and no
    // replacement begins.
    if (!file.open(trackPath, platform::FileMode::Read)) {
        ConvertResult result;
        result.message = "can't open " + trackPath + ": " + file.errorText();
        return result;
    }
    return WriteGpx(gpxPath, [&](GpxWriter& writer, ConvertResult& result) {
        TrackInfo info;
        info.name = FileTitle(trackPath);
        writer.beginTrack(info);
        writer.beginSegment();
        // A whole multiple of the record size, so that a full read ends on a record boundary and
        // no record is split between two pieces.
        std::vector<char> buffer(4096 * TrackRecordBytes);
        std::vector<TrackPoint> points;
        for (;;) {
            const int64_t n = file.read(buffer.data(), buffer.size());
            if (n < 0) {
                result.message = "can't read " + trackPath + ": " + file.errorText();
                return false;
            }
            if (n == 0)
                break;
            // Records are whole in every piece but the file's last (a cut record is none).
            DecodeTrackRecords(std::string_view(buffer.data(), static_cast<size_t>(n)), points);
            for (const TrackPoint& t : points) {
                if (const std::optional<Point> p = GpxPointOf(t)) {
                    writer.trackPoint(*p);
                    ++result.points;
                } else {
                    ++result.skipped;
                }
            }
            // A piece that is not a multiple of the record size is taken as the end of the file.
            // Reading on would start in the middle of a record and shift all that follow.
            if (static_cast<size_t>(n) % TrackRecordBytes != 0)
                break;
        }
        writer.endSegment();
        writer.endTrack();
        return true;
    });
}

namespace {

// The fixes of a trace, with their dates.
class TraceFixes {
  public:
    explicit TraceFixes(GpxWriter& writer, bool useGga) : writer_(writer), useGga_(useGga) {}

    void line(std::string_view text) {
        text = WithoutLineEnd(text);
        // Whatever stands before the dollar sign is dropped, and the checksum test relies on the
        // text starting there.
        const size_t dollar = text.find('$');
        if (dollar == std::string_view::npos)
            return;
        text.remove_prefix(dollar);
        if (!ChecksumMatches(text))
            return;
        const std::vector<std::string_view> f = SplitFields(text);
        // "$", two characters and a three-letter code make six; this is checked before substr(3)
        // so that `code` is exactly the last three.
        if (f[0].size() != 6)
            return;
        const std::string_view code = f[0].substr(3);
        if (code == "GGA")
            gga(f);
        else if (code == "RMC")
            rmc(f);
    }

    // Must be called once after the last line, or the points still held are lost. They came after
    // the last RMC, so they are dated forward from it; without any date they are written with no
    // time.
    void finish() {
        if (haveDate_)
            flushPending(lastDays_, lastRmcSeconds_, true);
        else
            flushPending(-1, 0, true);
    }
    uint64_t points() const { return points_; }

    // XORs the characters between the dollar sign and the last star and compares the result with
    // the two hex digits behind it. The text must begin with "$", as the sum starts at index 1. A
    // sentence without a star passes.
    static bool ChecksumMatches(std::string_view text) {
        const size_t star = text.rfind('*');
        if (star == std::string_view::npos)
            return true;  // no checksum to check
        // Two digits must follow the star; a sentence cut off inside its checksum is refused
        // before they are read.
        if (star + 3 > text.size())
            return false;
        unsigned sum = 0;
        for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(text[i]);
        const int high = HexDigitValue(text[star + 1]);
        const int low = HexDigitValue(text[star + 2]);
        return high >= 0 && low >= 0 && static_cast<unsigned>(high * 16 + low) == sum;
    }

  private:
    struct Pending {
        Point point;
        double seconds = -1;  // of the day; -1: no time
        int fractionDigits = 0;
    };

    // Turns "hhmmss" with optional decimals into seconds: "123519.25" gives 45319.25 and
    // fractionDigits 2. Returns -1 when there is no usable time, which flushPending takes as
    // "write the point without one". A malformed fraction is ignored and the whole seconds stand.
    static double SecondsOfDay(std::string_view t, int& fractionDigits) {
        if (t.size() < 6 || !AllDigits(t.substr(0, 6)))
            return -1;
        const int h = (t[0] - '0') * 10 + (t[1] - '0');
        const int m = (t[2] - '0') * 10 + (t[3] - '0');
        const int s = (t[4] - '0') * 10 + (t[5] - '0');
        if (h > 23 || m > 59 || s > 60)
            return -1;
        double fraction = 0.0;
        fractionDigits = 0;
        if (t.size() > 7 && t[6] == '.' && AllDigits(t.substr(7))) {
            double scale = 0.1;
            for (char c : t.substr(7)) {
                fraction += (c - '0') * scale;
                scale /= 10;
            }
            // Limits only the digits written to the GPX time; the value itself keeps the full
            // fraction.
            fractionDigits = static_cast<int>(std::min<size_t>(t.size() - 7, 3));
        }
        // A leap second, 60, is counted as 59, so 23:59:60 stays below 86400 and can't run into
        // the next day.
        return h * 3600 + m * 60 + std::min(s, 59) + fraction;
    }

    // The point of a fix's texts; false when they are no position.
    static bool Position(std::string_view lat, std::string_view ns, std::string_view lon,
                         std::string_view ew, Point& p) {
        int digits = 0;
        // These calls only check the shape of both fields; their texts are not used, because the
        // position is computed again below at full precision.
        std::optional<std::string> latText = DegreesOfSentenceText(lat, ns == "S", 2, digits);
        std::optional<std::string> lonText = DegreesOfSentenceText(lon, ew == "W", 3, digits);
        if (!latText || !lonText || (ns != "N" && ns != "S") || (ew != "E" && ew != "W"))
            return false;
        // Full precision for a fix: the shortest double of deg + min / 60.
        const double colat = SentenceLatToColat(lat, ns);
        const double west = SentenceLonToWest(lon, ew);
        // Written as a negated "inside the range" so that a NaN, for which each comparison is
        // false, is refused as well.
        if (!(colat >= 0 && colat <= 180 && west >= -180 && west <= 180))
            return false;
        p.lat = LatitudeText(colat);
        p.lon = LongitudeText(west == -180 ? 180 : west);
        return true;
    }

    void gga(const std::vector<std::string_view>& f) {
        // Twelve fields are needed to reach the separation at index 11. An empty quality or "0"
        // means there is no fix.
        if (!useGga_ || f.size() < 12 || f[6].empty() || f[6] == "0")
            return;
        Pending pending;
        if (!Position(f[2], f[3], f[4], f[5], pending.point))
            return;
        if (IsDecimal(f[9]))
            pending.point.ele = f[9];
        if (IsDecimal(f[11]))
            pending.point.geoidHeight = f[11];
        pending.seconds = SecondsOfDay(f[1], pending.fractionDigits);
        pending_.push_back(std::move(pending));
        // Bounds the memory when no RMC turns up. The points are dated forward from the last known
        // date, or written without a time if there is none.
        if (pending_.size() >= PendingRoom)
            flushPending(haveDate_ ? lastDays_ : -1, lastRmcSeconds_, true);
    }

    // Does two jobs: its date is applied to the GGA points that wait, and without GGA its own
    // position becomes a point. The date is used whatever the status field says; only the position
    // requires "A".
    void rmc(const std::vector<std::string_view>& f) {
        if (f.size() < 10)
            return;
        int digits = 0;
        const double seconds = SecondsOfDay(f[1], digits);
        const std::string_view date = f[9];
        if (date.size() == 6 && AllDigits(date) && seconds >= 0) {
            const unsigned day = static_cast<unsigned>((date[0] - '0') * 10 + (date[1] - '0'));
            const unsigned month = static_cast<unsigned>((date[2] - '0') * 10 + (date[3] - '0'));
            const int yy = (date[4] - '0') * 10 + (date[5] - '0');
            if (day >= 1 && day <= 31 && month >= 1 && month <= 12) {
                haveDate_ = true;
                // Two-digit years pivot at 80: "79" becomes 2079 and "80" becomes 1980.
                lastDays_ = DaysFromCivil(yy < 80 ? 2000 + yy : 1900 + yy, month, day);
                lastRmcSeconds_ = seconds;
                // The held points came before this sentence, so they are dated backward from it.
                flushPending(lastDays_, seconds, false);
            }
        }
        if (useGga_ || f[2] != "A")
            return;
        Pending pending;
        if (!Position(f[3], f[4], f[5], f[6], pending.point))
            return;
        pending.seconds = seconds;
        pending.fractionDigits = digits;
        pending_.push_back(std::move(pending));
        // The point is its own time reference, so no day shift applies and it does not wait for
        // another sentence.
        flushPending(haveDate_ ? lastDays_ : -1, seconds, false);
    }

    // Dates the held points from a date `days` whose time of day was `reference`: a point
    // more than 12 h after it lies the day before (`after` false: the date came after the
    // point) or a point more than 12 h before it the day after (`after`: it came before).
    void flushPending(int64_t days, double reference, bool after) {
        for (Pending& p : pending_) {
            // A negative `days` stands for no known date and negative seconds for no time; either
            // way the point is still written, just without a time.
            if (days >= 0 && p.seconds >= 0) {
                int64_t d = days;
                // A GGA at 23:59:59 (86399) followed by an RMC at 00:00:00 is more than 43200 s
                // later in the day, so it belongs to the day before the RMC's date.
                if (!after && p.seconds > reference + 43200)
                    --d;
                // The reverse case: a point at 00:00:01 after an RMC at 23:59:58 (86398) has 1 +
                // 43200 < 86398 and moves to the next day.
                if (after && p.seconds + 43200 < reference)
                    ++d;
                int64_t y;
                unsigned m, dd;
                CivilFromDays(d, y, m, dd);
                p.point.time = DateTimeText(static_cast<int>(y), static_cast<int>(m),
                                            static_cast<int>(dd), p.seconds, p.fractionDigits);
            }
            writer_.trackPoint(p.point);
            ++points_;
        }
        pending_.clear();
    }

    GpxWriter& writer_;
    bool useGga_;
    std::vector<Pending> pending_;
    bool haveDate_ = false;
    int64_t lastDays_ = 0;
    double lastRmcSeconds_ = 0;
    uint64_t points_ = 0;
};

}  // namespace

// Reads the trace twice, since the choice between GGA and RMC must be known before the first
// point: taking points from both would write a fix twice when a report carries both.
ConvertResult TraceToGpx(const std::string& tracePath, const std::string& gpxPath) {
    // First pass: does the trace hold GGA fixes at all?
    bool anyGga = false;
    {
        LineFile lines;
        ConvertResult result;
        if (!OpenLines(tracePath, lines, result))
            return result;
        char line[TraceLineRoom];
        while (!anyGga && ReadLine(lines, line, sizeof line)) {
            const char* dollar = std::strchr(line, '$');
            // The length test comes first so that dollar + 3 stays inside the string; "$GPGGA," is
            // the shortest match, with seven characters.
            anyGga = dollar != nullptr && std::strlen(dollar) > 6 &&
                     std::strncmp(dollar + 3, "GGA,", 4) == 0 &&
                     TraceFixes::ChecksumMatches(WithoutLineEnd(dollar));
        }
    }
    LineFile lines;
    ConvertResult opened;
    if (!OpenLines(tracePath, lines, opened))
        return opened;
    return WriteGpx(gpxPath, [&](GpxWriter& writer, ConvertResult& result) {
        TrackInfo info;
        info.name = FileTitle(tracePath);
        writer.beginTrack(info);
        writer.beginSegment();
        TraceFixes fixes(writer, anyGga);
        char line[TraceLineRoom];
        while (ReadLine(lines, line, sizeof line)) fixes.line(line);
        // ReadLine's false ends the loop without giving a reason, so the error is asked for here;
        // returning false then leaves the former GPX file unchanged.
        if (lines.readError() != 0) {
            result.message =
                "can't read " + tracePath + ": " + platform::ErrorText(lines.readError());
            return false;
        }
        fixes.finish();
        result.points = fixes.points();
        writer.endSegment();
        writer.endTrack();
        return true;
    });
}

ConvertResult PositionsToGpx(const std::string& positionsPath, const std::string& gpxPath) {
    LineFile lines;
    ConvertResult result;
    if (!OpenLines(positionsPath, lines, result))
        return result;
    char line[PositionsLineRoom];
    // Only the first line of the file is used. It is parsed before WriteGpx starts, so a file of
    // another kind does not disturb the target.
    if (!ReadLine(lines, line, sizeof line) || line[0] == '\0') {
        result.message = positionsPath + " is no positions file (no $GPHOM line)";
        return result;
    }
    const std::optional<Point> point = WaypointOfPositionsLine(line, FileTitle(positionsPath));
    if (!point) {
        result.message = positionsPath + " is no positions file (no $GPHOM line)";
        return result;
    }
    return WriteGpx(gpxPath, [&](GpxWriter& writer, ConvertResult& r) {
        writer.waypoint(*point);
        r.points = 1;
        return true;
    });
}

namespace {

// Writes the points of one chosen track as records while the file is still being read. Segment
// boundaries are not handled, which is what joins the segments. It keeps a reference to the write
// function and so must not outlive the callback that received it.
class TrackImport : public GpxHandler {
  public:
    TrackImport(size_t index, const ReplaceWriter& write) : index_(index), write_(write) {}
    // Counts tracks past the chosen one too, because the message about a missing track states how
    // many there are.
    void beginTrack(const TrackInfo&) override { inTrack_ = tracks_++ == index_; }
    void endTrack() override { inTrack_ = false; }
    void trackPoint(const Point& p) override {
        // The first write error sticks: later points are ignored and GpxToTrack returns that
        // error.
        if (!inTrack_ || error_ != 0)
            return;
        const std::optional<TrackPoint> t = TrackPointOf(p);
        if (!t) {
            ++skipped_;
            return;
        }
        const auto record = EncodeTrackRecord(*t);
        error_ = write_(std::string_view(record.data(), record.size()));
        ++points_;
    }
    size_t tracks_ = 0;
    uint64_t points_ = 0;
    uint64_t skipped_ = 0;
    int error_ = 0;

  private:
    size_t index_;
    const ReplaceWriter& write_;
    bool inTrack_ = false;
};

}  // namespace

ConvertResult GpxToTrack(const std::string& gpxPath, const std::string& trackPath, size_t index) {
    ConvertResult result;
    platform::File file;
    if (!file.open(gpxPath, platform::FileMode::Read)) {
        result.message = "can't open " + gpxPath + ": " + file.errorText();
        return result;
    }
    // Records are written before it is known whether the track is acceptable. That works because a
    // nonzero return discards the replacement, so a track found too short at the end leaves the
    // old file alone.
    const int error = ReplaceConvertedFile(trackPath, [&](const ReplaceWriter& write) {
        TrackImport import(index, write);
        const ReadResult read = ReadGpx(file, import);
        // A failed write is checked first, since it leaves points out and the counts and messages
        // below would then mislead.
        if (import.error_ != 0)
            return import.error_;
        result.points = import.points_;
        result.skipped = import.skipped_;
        // A reading error goes before the count checks: the file may have broken off before the
        // wanted track, and "no track" would be the wrong reason.
        if (!read.ok)
            result.message = gpxPath + ": " + read.message;
        else if (import.tracks_ <= index)
            result.message =
                gpxPath + ": " +
                (import.tracks_ == 0 ? std::string("no track in the file")
                                     : "no track " + std::to_string(index + 1) + " (the file has " +
                                           std::to_string(import.tracks_) + ")");
        else if (import.points_ < TrackMinimumPoints)
            result.message = gpxPath + ": the track has fewer than " +
                             std::to_string(TrackMinimumPoints) + " points";
        return result.message.empty() ? 0 : Refused;
    });
    if (error != 0 && result.message.empty())
        result.message = "can't write " + trackPath + ": " + platform::ErrorText(error);
    result.ok = error == 0;
    return result;
}

namespace {

class WaypointPick : public GpxHandler {
  public:
    explicit WaypointPick(size_t index) : index_(index) {}
    void waypoint(const Point& p) override {
        // The count goes on after the match, as GpxToPositions quotes the total when the index is
        // too high.
        if (count_++ == index_)
            chosen_ = p;
    }
    size_t count_ = 0;
    std::optional<Point> chosen_;

  private:
    size_t index_;
};

// Appends a part at each begin event and counts points on the last one, so the reader must
// announce a route or track before its points. A waypoint is a part of exactly one point.
class Lister : public GpxHandler {
  public:
    explicit Lister(GpxContents& out) : out_(out) {}
    void waypoint(const Point& p) override { out_.waypoints.push_back({p.name, 1}); }
    void beginRoute(const RouteInfo& info) override { out_.routes.push_back({info.name, 0}); }
    void routePoint(const Point&) override { ++out_.routes.back().points; }
    void beginTrack(const TrackInfo& info) override { out_.tracks.push_back({info.name, 0}); }
    void trackPoint(const Point&) override { ++out_.tracks.back().points; }

  private:
    GpxContents& out_;
};

}  // namespace

ConvertResult GpxToPositions(const std::string& gpxPath, const std::string& positionsPath,
                             size_t index) {
    ConvertResult result;
    WaypointPick pick(index);
    // The GPX file is read to its end before the target is touched, so a later error in it refuses
    // the import even when the wanted waypoint was already found.
    const ReadResult read = ReadGpxFile(gpxPath, pick);
    if (!read.ok) {
        result.message = gpxPath + ": " + read.message;
        return result;
    }
    if (!pick.chosen_) {
        result.message =
            gpxPath + ": " +
            (pick.count_ == 0 ? std::string("no waypoint in the file")
                              : "no waypoint " + std::to_string(index + 1) + " (the file has " +
                                    std::to_string(pick.count_) + ")");
        return result;
    }
    const int error = ReplaceConvertedFile(positionsPath, PositionsLineOf(*pick.chosen_));
    if (error != 0) {
        result.message = "can't write " + positionsPath + ": " + platform::ErrorText(error);
        return result;
    }
    result.ok = true;
    result.points = 1;
    return result;
}

// Gives "Home (1 point)" for a named part and "track 2 (5 points)" for an unnamed one with kind
// "track" and number 2.
std::string PartLabel(const GpxPart& part, const char* kind, size_t number) {
    std::string label =
        part.name.empty() ? std::string(kind) + " " + std::to_string(number) : part.name;
    label += " (" + std::to_string(part.points) + (part.points == 1 ? " point)" : " points)");
    return label;
}

bool ListGpx(const std::string& gpxPath, GpxContents& out, std::string& message) {
    // Cleared first because the lister appends. After a failed read `out` keeps whatever was
    // gathered up to then, so callers go by the return value.
    out = GpxContents{};
    Lister lister(out);
    const ReadResult read = ReadGpxFile(gpxPath, lister);
    message = read.ok ? std::string() : gpxPath + ": " + read.message;
    return read.ok;
}

}  // namespace marvenna::gpx
