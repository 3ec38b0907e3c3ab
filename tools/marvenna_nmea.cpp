// marvenna-nmea: runs the lines of a file through the program's own sentence parser and prints
// what the program would hold after each one, one tab-separated row per input line.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/GreatCircle.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/NumberReading.h"
#include "core/SentenceParser.h"
#include "core/Windows1252.h"

using namespace marvenna;

namespace {

// The line room of trace replay, which reads recorded sentences with the same reader.
constexpr size_t LineRoom = 256;
// The separation the display setup gives at start-up.
constexpr int32_t StartGeoidSeparation = 48;

const char* const UsageText =
    "usage: marvenna-nmea [--target LAT,LON] [--own] [FILE|-]\n"
    "\n"
    "Reads FILE (standard input when FILE is - or absent) line by line with the program's own\n"
    "line reader (lines of up to 255 bytes; a longer line reads as an empty one), hands each\n"
    "line to the program's sentence parser, and prints one tab-separated row per line, after a\n"
    "header row that starts with '#':\n"
    "  code utc sats fixColat fixWest altitude geoidSep speedKmh course hdop vdop satellites\n"
    "code is the sentence code (1 GGA, 2 VTG, 3 GSA, 4 GSV, 5 RMC, 247..254 the program's own\n"
    "sentences, 255 anything else); fixColat is 90 - latitude and fixWest the longitude, west\n"
    "positive (%.9f); satellites lists prn,elevation,azimuth,snr,used for each table entry up\n"
    "to the first with prn 0, separated by spaces.\n"
    "The state starts as the program's does: everything 0 or empty, geoid separation 48.\n"
    "\n"
    "  --target LAT,LON  go-to target in signed decimal degrees (north and east positive);\n"
    "                    distance [m] and course [deg] to it follow, computed after each GGA\n"
    "  --own             also print the values of the program's own sentences: posColat\n"
    "                    posWest posAltitude posObsFlag posObsCourse routeToNext routeRadius\n"
    "                    routeLoop wptTitle wptPath calMapName mapTop mapBottom mapLeft\n"
    "                    mapRight and the four map neighbours\n"
    "  --help            this text\n"
    "\n"
    "Texts are printed as UTF-8 with tab, carriage return, line feed and backslash written as\n"
    "\\t, \\r, \\n and \\\\, so one input line is always one output line.\n"
    "Exit status: 0, or 1 when FILE cannot be opened, 2 on a usage error.\n";

// An output buffer of our own: one write per 64 KiB, no locale, no per-row allocation.
class Output {
public:
    ~Output() { flush(); }
    void put(char c) {
        if (used_ == sizeof buffer_) flush();
        buffer_[used_++] = c;
    }
    void put(std::string_view s) {
        while (!s.empty()) {
            if (used_ == sizeof buffer_) flush();
            const size_t n = std::min(s.size(), sizeof buffer_ - used_);
            std::memcpy(buffer_ + used_, s.data(), n);
            used_ += n;
            s.remove_prefix(n);
        }
    }
    void number(long long v) {
        char tmp[24];
        char* end = tmp + sizeof tmp;
        char* p = end;
        unsigned long long m = v < 0 ? 0ull - static_cast<unsigned long long>(v)
                                     : static_cast<unsigned long long>(v);
        do {
            *--p = static_cast<char>('0' + m % 10);
            m /= 10;
        } while (m != 0);
        if (v < 0) *--p = '-';
        put(std::string_view(p, static_cast<size_t>(end - p)));
    }
    void tab() { put('\t'); }
    void flush() {
        size_t done = 0;
        while (done < used_) {
            const size_t n = std::fwrite(buffer_ + done, 1, used_ - done, stdout);
            if (n == 0) break;
            done += n;
        }
        used_ = 0;
        std::fflush(stdout);
    }

private:
    char buffer_[64 * 1024];
    size_t used_ = 0;
};

// Text as printed: UTF-8, with tab, carriage return, line feed and backslash escaped.
void AppendEscaped(std::string& out, std::string_view utf8) {
    for (char c : utf8) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
}

// Columns are formatted again only when their value changed since the last row; most rows
// repeat most of the last one.
class RealColumn {
public:
    std::string_view text(double v) {
        if (!valid_ || std::memcmp(&v, &last_, sizeof v) != 0) {
            char tmp[400];
            const int n = std::snprintf(tmp, sizeof tmp, "%.9f", v);
            text_.assign(tmp, static_cast<size_t>(n));
            last_ = v;
            valid_ = true;
        }
        return text_;
    }

private:
    bool valid_ = false;
    double last_ = 0.0;
    std::string text_;
};

class WideColumn {
public:
    std::string_view text(const WideText& v) {
        if (!valid_ || v != last_) {
            text_.clear();
            AppendEscaped(text_, ToUtf8(v));
            last_ = v;
            valid_ = true;
        }
        return text_;
    }

private:
    bool valid_ = false;
    WideText last_;
    std::string text_;
};

class SatelliteColumn {
public:
    std::string_view text(const SatelliteEntry (&table)[SatelliteCount]) {
        if (!valid_ || !Same(table)) {
            text_.clear();
            for (int i = 0; i < SatelliteCount && table[i].prn != 0; ++i) {
                const SatelliteEntry& e = table[i];
                if (i > 0) text_ += ' ';
                text_ += std::to_string(e.prn) + ',' + std::to_string(e.elevation) + ',' +
                         std::to_string(e.azimuth) + ',' + std::to_string(e.snr) + ',' +
                         (e.used ? '1' : '0');
            }
            for (int i = 0; i < SatelliteCount; ++i) last_[i] = table[i];
            valid_ = true;
        }
        return text_;
    }

private:
    bool Same(const SatelliteEntry (&table)[SatelliteCount]) const {
        for (int i = 0; i < SatelliteCount; ++i) {
            const SatelliteEntry& a = table[i];
            const SatelliteEntry& b = last_[i];
            if (a.prn != b.prn) return false;
            if (a.prn == 0) return true;  // the listing stops here
            if (a.elevation != b.elevation || a.azimuth != b.azimuth || a.snr != b.snr ||
                a.used != b.used) {
                return false;
            }
        }
        return true;
    }

    bool valid_ = false;
    SatelliteEntry last_[SatelliteCount];
    std::string text_;
};

struct Columns {
    RealColumn fixColat, fixWest, posColat, posWest, mapEdge[4];
    WideColumn hdop, vdop, wptTitle, wptPath, calMapName, neighbour[4];
    SatelliteColumn satellites;
};

bool ParseTarget(const char* arg, double& lat, double& lon) {
    char* end = nullptr;
    errno = 0;
    lat = std::strtod(arg, &end);
    if (end == arg || *end != ',') return false;
    const char* second = end + 1;
    lon = std::strtod(second, &end);
    if (end == second || *end != '\0') return false;
    return lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0;
}

void PrintRow(Output& out, Columns& col, SentenceCode code, bool withTarget, bool withOwn) {
    const NavState& s = navState;
    out.number(static_cast<int>(code));
    out.tab();
    // The 8-bit time text as the screens show it: Windows-1252 read, printed as UTF-8.
    std::string utc;
    AppendEscaped(utc, ToUtf8(FromWindows1252(s.utcText)));
    out.put(utc);
    out.tab();
    out.number(s.satsInUse);
    out.tab();
    out.put(col.fixColat.text(s.fixColat));
    out.tab();
    out.put(col.fixWest.text(s.fixWest));
    out.tab();
    out.number(s.altitude);
    out.tab();
    out.number(s.geoidSeparation);
    out.tab();
    out.number(s.speedKmh);
    out.tab();
    out.number(s.courseOverGround);
    out.tab();
    out.put(col.hdop.text(s.hdopText));
    out.tab();
    out.put(col.vdop.text(s.vdopText));
    out.tab();
    out.put(col.satellites.text(s.satellites));
    if (withTarget) {
        out.tab();
        out.number(s.targetDistance);
        out.tab();
        out.number(s.targetCourse);
    }
    if (withOwn) {
        out.tab();
        out.put(col.posColat.text(s.posColat));
        out.tab();
        out.put(col.posWest.text(s.posWest));
        out.tab();
        out.number(s.posAltitude);
        out.tab();
        out.number(s.posObsFlag ? 1 : 0);
        out.tab();
        out.number(s.posObsCourse);
        out.tab();
        out.number(s.routeToNext ? 1 : 0);
        out.tab();
        out.number(s.routeRadius);
        out.tab();
        out.number(s.routeLoop ? 1 : 0);
        out.tab();
        out.put(col.wptTitle.text(s.wptTitle));
        out.tab();
        out.put(col.wptPath.text(s.wptPath));
        out.tab();
        out.put(col.calMapName.text(s.calMapName));
        const double edges[4] = {s.mapTop, s.mapBottom, s.mapLeft, s.mapRight};
        for (int i = 0; i < 4; ++i) {
            out.tab();
            out.put(col.mapEdge[i].text(edges[i]));
        }
        const WideText* neighbours[4] = {&s.mapTopNeighbour, &s.mapBottomNeighbour,
                                         &s.mapLeftNeighbour, &s.mapRightNeighbour};
        for (int i = 0; i < 4; ++i) {
            out.tab();
            out.put(col.neighbour[i].text(*neighbours[i]));
        }
    }
    out.put('\n');
}

void PrintHeader(Output& out, bool withTarget, bool withOwn) {
    out.put("#code\tutc\tsats\tfixColat\tfixWest\taltitude\tgeoidSep\tspeedKmh\tcourse\thdop"
            "\tvdop\tsatellites");
    if (withTarget) out.put("\ttargetDistance\ttargetCourse");
    if (withOwn) {
        out.put("\tposColat\tposWest\tposAltitude\tposObsFlag\tposObsCourse\trouteToNext"
                "\trouteRadius\trouteLoop\twptTitle\twptPath\tcalMapName\tmapTop\tmapBottom"
                "\tmapLeft\tmapRight\tmapTopNeighbour\tmapBottomNeighbour\tmapLeftNeighbour"
                "\tmapRightNeighbour");
    }
    out.put('\n');
}

}  // namespace

int main(int argc, char** argv) {
    bool withTarget = false;
    bool withOwn = false;
    double targetLat = 0.0, targetLon = 0.0;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(UsageText, stdout);
            return 0;
        }
        if (arg == "--own") {
            withOwn = true;
        } else if (arg == "--target" || arg.starts_with("--target=")) {
            const char* value = nullptr;
            if (arg == "--target") {
                if (i + 1 >= argc) {
                    std::fputs("marvenna-nmea: --target needs LAT,LON\n", stderr);
                    return 2;
                }
                value = argv[++i];
            } else {
                value = argv[i] + std::strlen("--target=");
            }
            if (!ParseTarget(value, targetLat, targetLon)) {
                std::fprintf(stderr,
                             "marvenna-nmea: bad target \"%s\": want LAT,LON in signed decimal "
                             "degrees\n",
                             value);
                return 2;
            }
            withTarget = true;
        } else if (arg != "-" && arg.starts_with("-")) {
            std::fprintf(stderr, "marvenna-nmea: unknown option %s (see --help)\n", argv[i]);
            return 2;
        } else if (path != nullptr) {
            std::fputs("marvenna-nmea: give one FILE at most (see --help)\n", stderr);
            return 2;
        } else {
            path = argv[i];
        }
    }

    InitDegToRad();
    navState.geoidSeparation = StartGeoidSeparation;
    if (withTarget) {
        navState.targetColat = 90.0 - targetLat;
        navState.targetWest = -targetLon;
    }

    LineFile file;
    if (path == nullptr || std::string_view(path) == "-") {
        file.adopt(dup(0));
    } else if (!file.open(path)) {
        std::fprintf(stderr, "marvenna-nmea: cannot open %s: %s\n", path, std::strerror(errno));
        return 1;
    }

    static Output out;
    static Columns columns;
    PrintHeader(out, withTarget, withOwn);
    char line[LineRoom];
    while (ReadLine(file, line, sizeof line)) {
        const SentenceCode code = ParseSentence(line);
        if (withTarget && code == SentenceCode::Gga) ComputeCourseDistance();
        PrintRow(out, columns, code, withTarget, withOwn);
    }
    return 0;
}
