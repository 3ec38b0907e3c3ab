#include "tools/NmeaRows.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "core/Gnss.h"
#include "core/Windows1252.h"

namespace marvenna::nmea {
namespace {

// Room for one whole number of the row: "-2147483648" is 11 characters.
constexpr size_t NumberRoom = 12;
// Room of a row apart from its texts: the whole numbers, tabs, line feed and the copy slack
// of every text column.
constexpr size_t RowRoomBesideTexts = 1024;

// Text as printed: tab, carriage return, line feed and backslash written as two characters.
void AppendEscaped(std::string_view utf8, std::string& out) {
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

// One 8-bit byte of a fixed text as printed: Windows-1252 read, UTF-8, escaped (at most
// three bytes).
struct PrintedByte {
    std::array<char, 4> bytes{};
    uint8_t size = 0;
};

// The printed form of every byte, made once from the core's own conversions.
const std::array<PrintedByte, 256>& PrintedBytes() {
    static const std::array<PrintedByte, 256> table = [] {
        std::array<PrintedByte, 256> t{};
        std::string printed;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            printed.clear();
            AppendEscaped(ToUtf8(FromWindows1252(std::string_view(&byte, 1))), printed);
            std::memcpy(t[b].bytes.data(), printed.data(), printed.size());
            t[b].size = static_cast<uint8_t>(printed.size());
        }
        return t;
    }();
    return table;
}

// The digits of 0 to 999 left-aligned in four bytes, and their count in the fourth.
constexpr std::array<std::array<char, 4>, 1000> SmallNumbers = [] {
    std::array<std::array<char, 4>, 1000> t{};
    for (int v = 0; v < 1000; ++v) {
        const int count = v < 10 ? 1 : v < 100 ? 2 : 3;
        int rest = v;
        for (int i = count - 1; i >= 0; --i) {
            t[v][i] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        t[v][3] = static_cast<char>(count);
    }
    return t;
}();

// A whole number in decimal; most of the row's are small and non-negative, and take four
// bytes of room however short they are.
char* Number(char* p, int32_t value) {
    if (value >= 0 && value < 1000) {
        const std::array<char, 4>& digits = SmallNumbers[static_cast<size_t>(value)];
        std::memcpy(p, digits.data(), digits.size());
        return p + digits[3];
    }
    return std::to_chars(p, p + NumberRoom, value).ptr;
}

// Copies a column's text; a short one goes as one 16-byte piece into the row's slack.
template <class Text>
char* Put(char* p, const Text& text) {
    const size_t n = text.size();
    if (n <= Text::Slack) {
        std::memcpy(p, text.data(), Text::Slack);
    } else {
        std::memcpy(p, text.data(), n);
    }
    return p + n;
}

// "prn,elevation,azimuth,snr,used" of one satellite; at most 49 bytes, 52 written.
char* FormatEntry(const SatelliteEntry& e, char* q) {
    q = Number(q, e.prn);
    *q++ = ',';
    q = Number(q, e.elevation);
    *q++ = ',';
    q = Number(q, e.azimuth);
    *q++ = ',';
    q = Number(q, e.snr);
    *q++ = ',';
    *q++ = e.used ? '1' : '0';
    return q;
}

// Wide texts compared in place: the row's are a few characters and almost always equal to
// the last row's, and a library comparison costs more than the characters.
bool SameText(const WideText& a, const WideText& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

}  // namespace

char* FormatFixed9(double value, char (&out)[Fixed9Room]) {
    // A normal double of magnitude below 2^53 (every position and angle) is m * 2^-shift with
    // 0 < shift <= 120: its whole part is m >> shift, and its nine decimals are the rest times
    // 10^9, rounded to nearest with exact ties to even (the parity of the last decimal is that
    // of the nine-decimal count, 10^9 being even), in 128 bits, without a division.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const int shift = 1075 - exponent;
    if (exponent != 0 && shift > 0 && shift <= 120) {
        const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
        uint64_t whole = shift < 64 ? mantissa >> shift : 0;
        const uint64_t rest = shift < 64 ? mantissa - (whole << shift) : mantissa;
        __extension__ typedef unsigned __int128 Wide;
        constexpr uint32_t Billion = 1000000000;
        const Wide scaled = static_cast<Wide>(rest) * Billion;
        uint64_t decimals = static_cast<uint64_t>(scaled >> shift);
        const Wide below = scaled - (static_cast<Wide>(decimals) << shift);
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        if (below > half || (below == half && (decimals & 1) != 0)) {
            if (++decimals == Billion) {
                decimals = 0;
                ++whole;
            }
        }
        char* p = out;
        if ((bits >> 63) != 0)
            *p++ = '-';
        p = std::to_chars(p, out + Fixed9Room, whole).ptr;
        *p++ = '.';
        for (int i = 8; i >= 0; --i) {
            p[i] = static_cast<char>('0' + decimals % 10);
            decimals /= 10;
        }
        return p + 9;
    }
    const std::to_chars_result r =
        std::to_chars(out, out + Fixed9Room, value, std::chars_format::fixed, 9);
    if (r.ec == std::errc())
        return r.ptr;
    // Not reached: the room holds the longest text. Still, never a wrong one.
    const int n = std::snprintf(out, Fixed9Room, "%.9f", value);
    return out + std::clamp<int>(n, 0, static_cast<int>(Fixed9Room) - 1);
}

void RowWriter::Text::assign(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ = text.size();
}

char* RowWriter::Text::room(size_t size) {
    if (bytes_.size() < size + Slack)
        bytes_.resize(size + Slack);
    return bytes_.data();
}

const RowWriter::Text& RowWriter::RealColumn::text(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (!valid_ || bits != bits_) {
        char room[Fixed9Room];
        const char* end = FormatFixed9(value, room);
        text_.assign(std::string_view(room, static_cast<size_t>(end - room)));
        bits_ = bits;
        valid_ = true;
    }
    return text_;
}

const RowWriter::Text& RowWriter::WideColumn::text(const WideText& value) {
    if (!valid_ || !SameText(value, last_)) {
        format(value);
        last_ = value;
    }
    return text_;
}

const RowWriter::Text& RowWriter::WideColumn::text(const WideText& value, bool changed) {
    // A write of the same text (every GSA writes the DOP texts) leaves the text as it was.
    if (!valid_ || (changed && !SameText(value, last_))) {
        format(value);
        last_ = value;
    }
    return text_;
}

void RowWriter::WideColumn::format(const WideText& value) {
    utf8_.clear();
    AppendEscaped(ToUtf8(value), utf8_);
    text_.assign(utf8_);
    valid_ = true;
}

const RowWriter::Text& RowWriter::UtcColumn::text(const char (&utc)[UtcTextRoom], bool changed) {
    if (valid_ && !changed)
        return text_;
    const std::array<PrintedByte, 256>& printed = PrintedBytes();
    const size_t length = strnlen(utc, UtcTextRoom);
    char* p = text_.room(length * 3);
    char* const start = p;
    for (size_t i = 0; i < length; ++i) {
        const PrintedByte& b = printed[static_cast<unsigned char>(utc[i])];
        std::memcpy(p, b.bytes.data(), b.bytes.size());
        p += b.size;
    }
    text_.setSize(static_cast<size_t>(p - start));
    valid_ = true;
    return text_;
}

const RowWriter::Text& RowWriter::SatelliteColumn::text(
    const SatelliteEntry (&table)[SatelliteCount], bool changed) {
    if (valid_ && !changed)
        return text_;
    // Every entry's text plus a space fits 64 bytes; the whole column 12 of them. The room
    // only ever grows to this once, so the text of the last build stays in place.
    char* const start = text_.room(SatelliteCount * 64);
    char* p = start;
    // While the entries are those of the last build, their texts are still in place.
    bool inPlace = valid_;
    int count = 0;
    for (; count < SatelliteCount && table[count].prn != 0; ++count) {
        const SatelliteEntry& e = table[count];
        Entry& kept = entries_[static_cast<size_t>(count)];
        const bool same = kept.valid && kept.prn == e.prn && kept.elevation == e.elevation &&
                          kept.azimuth == e.azimuth && kept.snr == e.snr && kept.used == e.used;
        inPlace = inPlace && same && count < builtCount_;
        if (inPlace) {
            p = start + kept.end;
            continue;
        }
        if (count > 0)
            *p++ = ' ';
        if (!same) {
            // Formatted twice, into the column and into the kept text: copying the bytes
            // just written would wait for the stores of the formatting to land.
            const char* end = FormatEntry(e, p);
            FormatEntry(e, kept.text.data());
            kept.size = static_cast<uint8_t>(end - p);
            kept.prn = e.prn;
            kept.elevation = e.elevation;
            kept.azimuth = e.azimuth;
            kept.snr = e.snr;
            kept.used = e.used;
            kept.valid = true;
        } else {
            // The whole 64 bytes: the column's room has them, and one fixed copy is cheaper
            // than one of the entry's own length.
            std::memcpy(p, kept.text.data(), kept.text.size());
        }
        p += kept.size;
        kept.end = static_cast<uint16_t>(p - start);
    }
    builtCount_ = count;
    text_.setSize(static_cast<size_t>(p - start));
    valid_ = true;
    return text_;
}

const RowWriter::Text& RowWriter::gnssText(bool changed) {
    if (gnssValid_ && !changed)
        return gnssText_;
    char* const start = gnssText_.room(GnssSatelliteCount * 64);
    char* p = start;
    for (int i = 0; i < sky_.count; ++i) {
        const GnssSatellite& s = sky_.satellites[i];
        if (i > 0)
            *p++ = ' ';
        *p++ = ConstellationLetters[static_cast<int>(s.system)];
        p = FormatEntry(s.entry, p);
    }
    gnssText_.setSize(static_cast<size_t>(p - start));
    gnssValid_ = true;
    return gnssText_;
}

RowWriter::RowWriter(RowSink& sink, bool withTarget, bool withOwn, const NavState& state,
                     const GnssSky& sky)
    : sink_(sink),
      state_(state),
      sky_(sky),
      withTarget_(withTarget),
      withOwn_(withOwn),
      block_(BlockSize) {}

RowWriter::~RowWriter() {
    flush();
}

void RowWriter::flush() {
    if (used_ != 0 && !sink_.failed())
        sink_.write(std::string_view(block_.data(), used_));
    used_ = 0;
}

char* RowWriter::reserve(size_t size) {
    if (block_.size() - used_ < size) {
        flush();
        if (block_.size() < size)
            block_.resize(size);
    }
    return block_.data() + used_;
}

void RowWriter::header() {
    std::string text =
        "#code\tutc\tsats\tfixColat\tfixWest\taltitude\tgeoidSep\tspeedKmh\tcourse\thdop"
        "\tvdop\tsatellites";
    if (withTarget_)
        text += "\ttargetDistance\ttargetCourse";
    if (withOwn_) {
        text +=
            "\tposColat\tposWest\tposAltitude\tposObsFlag\tposObsCourse\trouteToNext"
            "\trouteRadius\trouteLoop\twptTitle\twptPath\tcalMapName\tmapTop\tmapBottom"
            "\tmapLeft\tmapRight\tmapTopNeighbour\tmapBottomNeighbour\tmapLeftNeighbour"
            "\tmapRightNeighbour";
    }
    text += '\n';
    char* p = reserve(text.size());
    // A row buffer, not a C string: no terminating zero belongs after the header.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(p, text.data(), text.size());
    used_ += text.size();
}

size_t RowWriter::refreshOwn() {
    const NavState& s = state_;
    size_t size = posColat_.text(s.posColat).size() + posWest_.text(s.posWest).size() +
                  wptTitle_.text(s.wptTitle).size() + wptPath_.text(s.wptPath).size() +
                  calMapName_.text(s.calMapName).size();
    const double edges[4] = {s.mapTop, s.mapBottom, s.mapLeft, s.mapRight};
    const WideText* neighbours[4] = {&s.mapTopNeighbour, &s.mapBottomNeighbour, &s.mapLeftNeighbour,
                                     &s.mapRightNeighbour};
    for (int i = 0; i < 4; ++i) {
        size += mapEdge_[i].text(edges[i]).size() + neighbour_[i].text(*neighbours[i]).size();
    }
    return size;
}

char* RowWriter::putOwn(char* p) {
    const NavState& s = state_;
    *p++ = '\t';
    p = Put(p, posColat_.text(s.posColat));
    *p++ = '\t';
    p = Put(p, posWest_.text(s.posWest));
    *p++ = '\t';
    p = Number(p, s.posAltitude);
    *p++ = '\t';
    *p++ = s.posObsFlag ? '1' : '0';
    *p++ = '\t';
    p = Number(p, s.posObsCourse);
    *p++ = '\t';
    *p++ = s.routeToNext ? '1' : '0';
    *p++ = '\t';
    p = Number(p, s.routeRadius);
    *p++ = '\t';
    *p++ = s.routeLoop ? '1' : '0';
    *p++ = '\t';
    p = Put(p, wptTitle_.text(s.wptTitle));
    *p++ = '\t';
    p = Put(p, wptPath_.text(s.wptPath));
    *p++ = '\t';
    p = Put(p, calMapName_.text(s.calMapName));
    const double edges[4] = {s.mapTop, s.mapBottom, s.mapLeft, s.mapRight};
    for (int i = 0; i < 4; ++i) {
        *p++ = '\t';
        p = Put(p, mapEdge_[i].text(edges[i]));
    }
    const WideText* neighbours[4] = {&s.mapTopNeighbour, &s.mapBottomNeighbour, &s.mapLeftNeighbour,
                                     &s.mapRightNeighbour};
    for (int i = 0; i < 4; ++i) {
        *p++ = '\t';
        p = Put(p, neighbour_[i].text(*neighbours[i]));
    }
    return p;
}

void RowWriter::row(SentenceCode code, ParseChanges changed) {
    const NavState& s = state_;
    const bool satellitesChanged = (changed & ChangedSatellites) != 0;
    const Text& utc = utc_.text(s.utcText, (changed & ChangedUtcText) != 0);
    const Text& fixColat = fixColat_.text(s.fixColat);
    const Text& fixWest = fixWest_.text(s.fixWest);
    const Text& hdop = hdop_.text(s.hdopText, (changed & ChangedDopTexts) != 0);
    const Text& vdop = vdop_.text(s.vdopText, (changed & ChangedDopTexts) != 0);
    const Text& satellites =
        gnss_ ? gnssText(satellitesChanged) : satellites_.text(s.satellites, satellitesChanged);
    size_t texts = utc.size() + fixColat.size() + fixWest.size() + hdop.size() + vdop.size() +
                   satellites.size();
    if (withOwn_)
        texts += refreshOwn();

    char* const start = reserve(texts + RowRoomBesideTexts);
    char* p = start;
    p = Number(p, static_cast<int32_t>(code));
    *p++ = '\t';
    p = Put(p, utc);
    *p++ = '\t';
    p = Number(p, s.satsInUse);
    *p++ = '\t';
    p = Put(p, fixColat);
    *p++ = '\t';
    p = Put(p, fixWest);
    *p++ = '\t';
    p = Number(p, s.altitude);
    *p++ = '\t';
    p = Number(p, s.geoidSeparation);
    *p++ = '\t';
    p = Number(p, s.speedKmh);
    *p++ = '\t';
    p = Number(p, s.courseOverGround);
    *p++ = '\t';
    p = Put(p, hdop);
    *p++ = '\t';
    p = Put(p, vdop);
    *p++ = '\t';
    p = Put(p, satellites);
    if (withTarget_) {
        *p++ = '\t';
        p = Number(p, s.targetDistance);
        *p++ = '\t';
        p = Number(p, s.targetCourse);
    }
    if (withOwn_)
        p = putOwn(p);
    *p++ = '\n';
    used_ += static_cast<size_t>(p - start);
}

}  // namespace marvenna::nmea
