// Any bytes as a log through the tool's loop: after every line, the row the row writer gives
// (columns kept as text between rows) must be the row a plain writer formats afresh from
// navState. The first byte chooses the columns: bit 0 the go-to target, bit 1 the program's
// own sentences.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/GreatCircle.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "core/Windows1252.h"
#include "tools/NmeaRows.h"

using namespace marvenna;

namespace {

// Blocks are appended, not kept one by one, so a row that the writer hands over in several pieces
// still compares as one string.
class StringSink final : public nmea::RowSink {
  public:
    void write(std::string_view block) override { text.append(block); }
    std::string text;
};

// Tab, CR, LF and backslash each become two characters, so a text field can break neither the
// tab-separated columns nor the newline that ends a row. Working byte by byte is right for UTF-8,
// since every byte of a multi-byte character is above 0x7F. The result is appended to `out`.
void Escaped(const std::string& utf8, std::string& out) {
    for (char c : utf8) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
}

// The largest double has 309 digits before the point; with sign, point and nine decimals that is
// 320 characters, so `room` never cuts a value short and n is the length really written.
void Real(double v, std::string& out) {
    char room[400];
    const int n = std::snprintf(room, sizeof room, "%.9f", v);
    out.append(room, static_cast<size_t>(n));
}

void Wide(const WideText& text, std::string& out) {
    Escaped(ToUtf8(text), out);
}

// The row formatted afresh, each column the plain way.
std::string Reference(SentenceCode code, bool withTarget, bool withOwn) {
    const NavState& s = navState;
    std::string r = std::to_string(static_cast<int>(code)) + '\t';
    Escaped(ToUtf8(FromWindows1252(s.utcText)), r);
    r += '\t' + std::to_string(s.satsInUse) + '\t';
    Real(s.fixColat, r);
    r += '\t';
    Real(s.fixWest, r);
    r += '\t' + std::to_string(s.altitude) + '\t' + std::to_string(s.geoidSeparation) + '\t' +
         std::to_string(s.speedKmh) + '\t' + std::to_string(s.courseOverGround) + '\t';
    Wide(s.hdopText, r);
    r += '\t';
    Wide(s.vdopText, r);
    r += '\t';
    // A zero prn ends the list, and entries behind it are not printed. With no satellite the
    // column is empty but keeps its tab.
    for (int i = 0; i < SatelliteCount && s.satellites[i].prn != 0; ++i) {
        const SatelliteEntry& e = s.satellites[i];
        if (i > 0)
            r += ' ';
        r += std::to_string(e.prn) + ',' + std::to_string(e.elevation) + ',' +
             std::to_string(e.azimuth) + ',' + std::to_string(e.snr) + ',' + (e.used ? '1' : '0');
    }
    // The optional columns follow the fixed ones, target first, so the fixed ones keep their
    // places whichever bits are set.
    if (withTarget) {
        r += '\t' + std::to_string(s.targetDistance) + '\t' + std::to_string(s.targetCourse);
    }
    if (withOwn) {
        r += '\t';
        Real(s.posColat, r);
        r += '\t';
        Real(s.posWest, r);
        r += '\t' + std::to_string(s.posAltitude) + '\t' + (s.posObsFlag ? '1' : '0') + '\t' +
             std::to_string(s.posObsCourse) + '\t' + (s.routeToNext ? '1' : '0') + '\t' +
             std::to_string(s.routeRadius) + '\t' + (s.routeLoop ? '1' : '0') + '\t';
        Wide(s.wptTitle, r);
        r += '\t';
        Wide(s.wptPath, r);
        r += '\t';
        Wide(s.calMapName, r);
        for (double edge : {s.mapTop, s.mapBottom, s.mapLeft, s.mapRight}) {
            r += '\t';
            Real(edge, r);
        }
        for (const WideText* n : {&s.mapTopNeighbour, &s.mapBottomNeighbour, &s.mapLeftNeighbour,
                                  &s.mapRightNeighbour}) {
            r += '\t';
            Wide(*n, r);
        }
    }
    r += '\n';
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The fuzzing engine calls this function many times in one process; the setup is done once, on
    // the first input that is not empty.
    static bool started = false;
    if (!started) {
        InitDegToRad();
        started = true;
    }
    const bool withTarget = (data[0] & 1) != 0;
    const bool withOwn = (data[0] & 2) != 0;
    // navState is global and would carry values over from the previous input; resetting it makes a
    // failure depend on this input alone. The target is set afterwards, or the reset would wipe
    // it.
    navState = NavState{};
    navState.geoidSeparation = 48;
    navState.targetColat = 90.0 - 48.1;
    navState.targetWest = -11.6;

    LineFile file;
    // The column byte is not part of the log. Size is at least 1 here, so size - 1 cannot wrap,
    // and a one-byte input is an empty log.
    file.openMemory(reinterpret_cast<const char*>(data) + 1, size - 1);
    StringSink sink;
    // One writer serves all lines of an input: a column it wrongly kept from an earlier row shows
    // up only that way.
    nmea::RowWriter writer(sink, withTarget, withOwn);
    char line[256];
    while (ReadLine(file, line, sizeof line)) {
        ParseChanges changed = 0;
        const SentenceCode code = ParseSentence(line, changed);
        // This has to come before the row is written, so that the writer and Reference read the
        // same target distance and course.
        if (withTarget && code == SentenceCode::Gga)
            ComputeCourseDistance();
        writer.row(code, changed);
        writer.flush();
        if (sink.text != Reference(code, withTarget, withOwn))
            std::abort();
        sink.text.clear();
    }
    return 0;
}
