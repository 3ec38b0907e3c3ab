#include "core/SentenceParser.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Coordinates.h"
#include "core/Gnss.h"
#include "core/NavState.h"
#include "core/NumberReading.h"
#include "core/Windows1252.h"

namespace marvenna {

namespace {

using Fields = SentenceFields;

bool Present(std::string_view field) {
    return !field.empty();
}

// Stores `text` (plus an optional ",H" suffix) in a fixed room of navState. A text too long
// for its room loses decimals from the end of `text` (the value stays a truncated reading of
// the same number, the hemisphere stays); when even that cannot fit, the room keeps its last
// text.
template <size_t Room>
void StoreFixedText(char (&room)[Room], std::string_view text, std::string_view suffix = {},
                    bool withComma = false) {
    const size_t extra = (withComma ? 1 : 0) + suffix.size();
    size_t keep = text.size();
    if (keep + extra > Room - 1) {
        const size_t point = text.find('.');
        if (point == std::string_view::npos || point + 1 + extra > Room - 1)
            return;
        keep = Room - 1 - extra;
    }
    char* out = room;
    std::memcpy(out, text.data(), keep);
    out += keep;
    if (withComma)
        *out++ = ',';
    if (!suffix.empty()) {  // an empty view may have no data pointer at all
        std::memcpy(out, suffix.data(), suffix.size());
        out += suffix.size();
    }
    *out = '\0';
}

ParseChanges ParseGga(const Fields& f) {
    NavState& s = navState;
    ParseChanges changed = 0;
    // Field 1, hhmmss.ss; a time of fewer than six characters is damaged and not shown.
    if (Present(f.field[1]) && f.field[1].size() >= 6) {
        const std::string_view t = f.field[1];
        char* u = s.utcText;
        u[0] = t[0], u[1] = t[1], u[2] = ':', u[3] = t[2], u[4] = t[3], u[5] = ':';
        u[6] = t[4], u[7] = t[5], u[8] = '\0';
        changed = ChangedUtcText;
    }
    if (Present(f.field[7]))
        s.satsInUse = ReadWholeNumber(f.field[7]);
    if (Present(f.field[2]) && Present(f.field[4])) {
        s.fixColat = SentenceLatToColat(f.field[2], f.field[3]);
        s.fixWest = SentenceLonToWest(f.field[4], f.field[5]);
        StoreFixedText(s.latText, f.field[2], f.field[3], true);
        StoreFixedText(s.lonText, f.field[4], f.field[5], true);
    }
    if (Present(f.field[9])) {
        const int32_t a = ReadWholeNumber(f.field[9]);
        StoreFixedText(s.altText, f.field[9]);
        if (Present(f.field[11])) {
            s.geoidSeparation = ReadWholeNumber(f.field[11]);
            StoreFixedText(s.sepText, f.field[11]);
        }
        s.altitude = WrappingSub(a, s.geoidSeparation);
    }
    return changed;
}

void ParseRmc(const Fields& f) {
    NavState& s = navState;
    if (Present(f.field[7]))
        s.speedKmh = TruncToInt(ReadRealNumber(f.field[7]) * 1.852);
    if (Present(f.field[8]) && s.speedKmh > 1)
        s.courseOverGround = ReadWholeNumber(f.field[8]);
}

// The prns a GSA lists. An entry is used when its prn is among them: those below 256 as bits,
// any other (a damaged field) in a list, instead of every entry compared with every prn.
class ListedPrns {
  public:
    void add(int32_t prn) {
        const auto bit = static_cast<uint32_t>(prn);
        if (bit < 256)
            small_[bit >> 6] |= uint64_t{1} << (bit & 63);
        else
            large_[largeCount_++] = prn;
    }

    void markUsed(SatelliteEntry (&entries)[SatelliteCount]) const {
        for (SatelliteEntry& e : entries) {
            const auto bit = static_cast<uint32_t>(e.prn);
            bool used = false;
            if (bit < 256) {
                used = (small_[bit >> 6] >> (bit & 63)) & 1;
            } else {
                for (int i = 0; i < largeCount_; ++i) used |= large_[i] == e.prn;
            }
            e.used = used;
        }
    }

  private:
    uint64_t small_[4] = {};
    int32_t large_[12];  // a GSA lists at most twelve
    int largeCount_ = 0;
};

void ParseGsa(const Fields& f) {
    NavState& s = navState;
    ListedPrns listed;
    for (int i = 3; i <= 14; ++i) {
        if (!Present(f.field[i]))
            break;
        listed.add(ReadWholeNumber(f.field[i]));
    }
    listed.markUsed(s.satellites);
    AssignFromWindows1252(s.hdopText, f.field[16]);
    AssignFromWindows1252(s.vdopText, f.field[17]);
}

SentenceCode ParseGsv(const Fields& f) {
    NavState& s = navState;
    if (!Present(f.field[1]) || !Present(f.field[2]))
        return SentenceCode::Other;
    s.gsvTotal = ReadWholeNumber(f.field[1]);
    s.gsvMessage = ReadWholeNumber(f.field[2]);
    if (s.gsvMessage == 1) {
        if (Present(f.field[3]))
            s.gsvInView = ReadWholeNumber(f.field[3]);
        s.gsvFill = 0;
        for (SatelliteEntry& e : s.satellites) e.prn = 0;
    }
    for (int group = 4; group <= 16; group += 4) {
        if (s.gsvFill >= s.gsvInView || s.gsvFill >= SatelliteCount)
            break;
        SatelliteEntry& e = s.satellites[s.gsvFill];
        e.prn = ReadWholeNumber(f.field[group]);
        e.elevation = ReadWholeNumber(f.field[group + 1]);
        e.azimuth = ReadWholeNumber(f.field[group + 2]);
        e.snr = ReadWholeNumber(f.field[group + 3]);
        ++s.gsvFill;
    }
    return SentenceCode::Gsv;
}

// What ends a field: ",", "*" and a zero byte.
bool IsStop(char c) {
    return c == ',' || c == '*' || c == '\0';
}

// The fields of a sentence in order, cut as the split cuts them ("," closes a field, "*" or a
// zero byte closes it and the split, the text's end closes the last), each read as a whole
// number as it is found: a sentence of numbers in one pass over its bytes. Only the first
// twenty fields are ever asked for, so the split's limit on their number never shows.
class FieldCursor {
  public:
    // `start` at the first field after the name; `end` when the split ended with the name.
    FieldCursor(const char* start, const char* end) : p_(start), end_(end) {}

    // The next field's ReadWholeNumber; false when the field is empty. Past the split's end
    // every field is empty, as is a last field at the text's end: both stand at `end_`.
    bool ReadNext(int32_t& value) {
        const char* const start = p_;
        const char* q;
        uint32_t v;
        if (end_ - start >= 4) {
            // Most fields are two or three digits: the first three bytes at once, without a
            // branch per byte, then the loop only for longer ones.
            const unsigned d0 = Digit(start[0]);
            const unsigned d1 = Digit(start[1]);
            const unsigned d2 = Digit(start[2]);
            const bool one = d0 <= 9;
            const bool two = one && d1 <= 9;
            const bool three = two && d2 <= 9;
            const uint32_t v1 = d0;
            const uint32_t v2 = v1 * 10 + d1;
            const uint32_t v3 = v2 * 10 + d2;
            v = three ? v3 : two ? v2 : one ? v1 : 0;
            q = start + static_cast<int>(one) + static_cast<int>(two) + static_cast<int>(three);
            if (three) {
                const char* const digitsEnd = end_ - start > 9 ? start + 9 : end_;
                for (unsigned d; q != digitsEnd && (d = Digit(*q)) <= 9; ++q) v = v * 10 + d;
            }
        } else {
            q = start;
            v = 0;
            for (unsigned d; q != end_ && (d = Digit(*q)) <= 9; ++q) v = v * 10 + d;
        }
        if (q == end_) {
            p_ = end_;
        } else if (*q == ',') {
            p_ = q + 1;
        } else if (*q == '*' || *q == '\0') {
            p_ = end_;
        } else {
            // Not one to nine digits alone: the field as the split cuts it, read the general way.
            while (q != end_ && !IsStop(*q)) ++q;
            value = ReadWholeNumber(std::string_view(start, static_cast<size_t>(q - start)));
            p_ = q != end_ && *q == ',' ? q + 1 : end_;
            return true;
        }
        value = static_cast<int32_t>(v);
        return q != start;
    }

    // The next field as the split cuts it.
    std::string_view NextView() {
        const char* q = p_;
        while (q != end_ && !IsStop(*q)) ++q;
        const std::string_view field(p_, static_cast<size_t>(q - p_));
        p_ = q != end_ && *q == ',' ? q + 1 : end_;
        return field;
    }

  private:
    static unsigned Digit(char c) {
        return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
    }

    const char* p_;  // where the next field starts; `end_` once the split has ended
    const char* end_;
};

// A GP GSV when no talkers are accepted, from the bytes after "$GPGSV,": what ParseGsv does
// with the split fields, read in one pass.
SentenceCode ParseGsvInOnePass(FieldCursor fields) {
    NavState& s = navState;
    int32_t total = 0;
    int32_t message = 0;
    const bool hasTotal = fields.ReadNext(total);
    const bool hasMessage = fields.ReadNext(message);
    if (!hasTotal || !hasMessage)
        return SentenceCode::Other;
    s.gsvTotal = total;
    s.gsvMessage = message;
    int32_t inView = 0;
    const bool hasInView = fields.ReadNext(inView);
    if (message == 1) {
        if (hasInView)
            s.gsvInView = inView;
        s.gsvFill = 0;
        for (SatelliteEntry& e : s.satellites) e.prn = 0;
    }
    for (int group = 0; group < 4; ++group) {
        if (s.gsvFill >= s.gsvInView || s.gsvFill >= SatelliteCount)
            break;
        SatelliteEntry& e = s.satellites[s.gsvFill];
        fields.ReadNext(e.prn);
        fields.ReadNext(e.elevation);
        fields.ReadNext(e.azimuth);
        fields.ReadNext(e.snr);
        ++s.gsvFill;
    }
    return SentenceCode::Gsv;
}

// A GP GSA when no talkers are accepted, from the bytes after "$GPGSA,": what ParseGsa does
// with the split fields, read in one pass.
void ParseGsaInOnePass(FieldCursor fields) {
    NavState& s = navState;
    fields.NextView();  // 1, the mode
    fields.NextView();  // 2, the fix
    ListedPrns listed;
    int next = 3;  // the field the cursor stands at
    while (next <= 14) {
        int32_t prn = 0;
        ++next;
        if (!fields.ReadNext(prn))
            break;
        listed.add(prn);
    }
    for (; next < 16; ++next) fields.NextView();
    listed.markUsed(s.satellites);
    AssignFromWindows1252(s.hdopText, fields.NextView());
    AssignFromWindows1252(s.vdopText, fields.NextView());
}

void ParsePosition(const Fields& f) {
    NavState& s = navState;
    if (Present(f.field[1]))
        s.posWest = SentenceLonToWest(f.field[1], f.field[2]);
    if (Present(f.field[3]))
        s.posColat = SentenceLatToColat(f.field[3], f.field[4]);
    if (Present(f.field[5])) {
        s.posAltitude = WrappingSub(ReadWholeNumber(f.field[5]), ReadWholeNumber(f.field[6]));
    }
    s.posObsFlag = false;
    if (Present(f.field[7])) {
        s.posObsFlag = ReadWholeNumber(f.field[7]) != 0;
        s.posObsCourse = ReadWholeNumber(f.field[8]);
    }
}

void ParseMapEdge(double& edge, WideText& neighbour, double value, std::string_view name) {
    edge = value;
    AssignFromWindows1252(neighbour, name);
}

void ParseRoute(const Fields& f) {
    NavState& s = navState;
    // Only the first character decides, so a line ending kept in the field does no harm.
    s.routeToNext = !f.field[1].empty() && f.field[1][0] == '1';
    s.routeRadius = s.routeToNext ? ReadWholeNumber(f.field[2]) : -1;
    s.routeLoop = !f.field[3].empty() && f.field[3][0] == '1';
}

// Field 0, whole and case-sensitive; the GP talker, and the receiver sentences of the
// accepted talkers (`source` 1 + Talker for those, 0 for GP).
enum class Name { Gga, Vtg, Rmc, Gsa, Gsv, Hom, Mt, Mb, Ml, Mr, Map, Rt, Wpt, None };

Name ClassifyOtherTalker(std::string_view n, int& source) {
    // Six characters are the dollar sign, two for the talker and three for the kind. The program's
    // own sentences, such as "$GPHOM", are therefore known under GP alone.
    if (acceptedTalkers.empty() || n.size() != 6)
        return Name::None;
    for (int t = 0; t < TalkerCount; ++t) {
        if (n[1] != TalkerNames[t][0] || n[2] != TalkerNames[t][1])
            continue;
        if (!acceptedTalkers.has(static_cast<Talker>(t)))
            return Name::None;
        // Set only for an accepted talker; a source of 0 keeps meaning GP.
        source = 1 + t;
        const std::string_view kind = n.substr(3);
        if (kind == "GGA")
            return Name::Gga;
        if (kind == "VTG")
            return Name::Vtg;
        if (kind == "RMC")
            return Name::Rmc;
        if (kind == "GSA")
            return Name::Gsa;
        if (kind == "GSV")
            return Name::Gsv;
        return Name::None;
    }
    return Name::None;
}

Name ClassifyName(std::string_view n, int& source) {
    source = 0;
    if (n.size() < 5 || n[0] != '$')
        return Name::None;
    if (n[1] != 'G' || n[2] != 'P')
        return ClassifyOtherTalker(n, source);
    const std::string_view t = n.substr(3);
    switch (t.size()) {
        case 2:
            if (t == "MT")
                return Name::Mt;
            if (t == "MB")
                return Name::Mb;
            if (t == "ML")
                return Name::Ml;
            if (t == "MR")
                return Name::Mr;
            if (t == "RT")
                return Name::Rt;
            return Name::None;
        case 3:
            if (t == "GGA")
                return Name::Gga;
            if (t == "VTG")
                return Name::Vtg;
            if (t == "RMC")
                return Name::Rmc;
            if (t == "GSA")
                return Name::Gsa;
            if (t == "GSV")
                return Name::Gsv;
            if (t == "HOM")
                return Name::Hom;
            if (t == "MAP")
                return Name::Map;
            if (t == "WPT")
                return Name::Wpt;
            return Name::None;
        default:
            return Name::None;
    }
}

// The bytes of field 0 within the text's first eight (8 when it goes on past them). On a
// little-endian machine eight bytes at once: the stops found by the zero-byte test on the word
// compared with each stop, whose lowest hit is exact.
size_t NameLength(std::string_view text) {
    if (text.size() < 8 || std::endian::native != std::endian::little) {
        const size_t look = text.size() < 8 ? text.size() : 8;
        size_t n = 0;
        while (n < look && !IsStop(text[n])) ++n;
        return n;
    }
    uint64_t word;
    std::memcpy(&word, text.data(), sizeof word);
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Highs = 0x8080808080808080u;
    const auto zeroBytes = [](uint64_t v) { return (v - Ones) & ~v & Highs; };
    const uint64_t stops =
        zeroBytes(word ^ (Ones * ',')) | zeroBytes(word ^ (Ones * '*')) | zeroBytes(word);
    return stops == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(stops)) / 8;
}

constexpr uint32_t Key3(char a, char b, char c) {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16;
}

// ClassifyName for a name of six bytes: the receiver sentences of the GP talker by their
// last three bytes at once, everything else the general way.
Name ClassifySixBytes(const char* n, int& source) {
    source = 0;
    if (Key3(n[0], n[1], n[2]) == Key3('$', 'G', 'P')) {
        switch (Key3(n[3], n[4], n[5])) {
            case Key3('G', 'S', 'V'):
                return Name::Gsv;
            case Key3('G', 'G', 'A'):
                return Name::Gga;
            case Key3('G', 'S', 'A'):
                return Name::Gsa;
            case Key3('R', 'M', 'C'):
                return Name::Rmc;
            default:
                break;
        }
    }
    return ClassifyName(std::string_view(n, 6), source);
}

}  // namespace

namespace {

#if defined(__SSE2__)

// The stop bytes of 32 bytes at `p`: bit i of `commas` when p[i] is ",", of `enders` when it
// is "*" or a zero byte.
struct StopMasks {
    uint32_t commas;
    uint32_t enders;
};

StopMasks StopsOf32(const char* p) {
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i star = _mm_set1_epi8('*');
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const auto bits = [](__m128i hits) { return static_cast<uint32_t>(_mm_movemask_epi8(hits)); };
    const uint32_t commas = bits(_mm_cmpeq_epi8(low, comma)) | bits(_mm_cmpeq_epi8(high, comma))
                                                                   << 16;
    const uint32_t enders =
        bits(_mm_or_si128(_mm_cmpeq_epi8(low, star), _mm_cmpeq_epi8(low, zero))) |
        bits(_mm_or_si128(_mm_cmpeq_epi8(high, star), _mm_cmpeq_epi8(high, zero))) << 16;
    return {commas, enders};
}

// Splits `text` into `out`, whose fields are all empty on entry: 32 bytes at a time, a mask
// of the stop bytes, then its bits in order. The last piece is the text's last 32 bytes (its
// bytes already split masked off), or for a shorter text a copy padded with bytes that are no
// stop; nothing past the text is read.
void SplitInto(std::string_view text, SentenceFields& out, int limit = MaxSentenceFields) {
    const char* const begin = text.data();
    const size_t size = text.size();
    const char* fieldStart = begin;
    int count = 0;
    char padded[32];
    for (size_t offset = 0; offset < size; offset += 32) {
        const size_t left = size - offset;
        const char* base = begin + offset;  // where bit 0 of the masks is
        StopMasks m;
        if (left >= 32) {
            m = StopsOf32(base);
        } else if (size >= 32) {
            m = StopsOf32(begin + size - 32);
            m.commas >>= 32 - left;
            m.enders >>= 32 - left;
        } else {
            std::memset(padded, 'x', sizeof padded);
            std::memcpy(padded, base, left);
            m = StopsOf32(padded);
        }
        uint32_t stops = m.commas | m.enders;
        const bool ends = m.enders != 0;
        if (ends)
            stops &= m.enders ^ (m.enders - 1);  // through the first ender
        while (stops != 0) {
            const char* const stop = base + __builtin_ctz(stops);
            stops &= stops - 1;
            out.field[count] = std::string_view(fieldStart, static_cast<size_t>(stop - fieldStart));
            fieldStart = stop + 1;
            if (++count == limit) {
                out.count = count;
                return;
            }
        }
        if (ends) {
            out.count = count;
            return;
        }
    }
    out.field[count++] =
        std::string_view(fieldStart, static_cast<size_t>(begin + size - fieldStart));
    out.count = count;
}

#else

// What ends a field: "," closes it, "*" closes it and the split, a zero byte ends the text.
enum StopKind : uint8_t { NotStop = 0, Comma = 1, Star = 2, Zero = 3 };

constexpr StopKind StopOf(char c) {
    return c == ',' ? Comma : c == '*' ? Star : c == '\0' ? Zero : NotStop;
}

// Splits `text` into `out`, whose fields are all empty on entry, a byte at a time.
void SplitInto(std::string_view text, SentenceFields& out, int limit = MaxSentenceFields) {
    const char* const end = text.data() + text.size();
    const char* fieldStart = text.data();
    int count = 0;
    for (const char* p = text.data(); p != end; ++p) {
        const StopKind kind = StopOf(*p);
        if (kind == NotStop)
            continue;
        out.field[count++] = std::string_view(fieldStart, static_cast<size_t>(p - fieldStart));
        if (count == limit || kind != Comma) {
            out.count = count;
            return;
        }
        fieldStart = p + 1;
    }
    out.field[count++] = std::string_view(fieldStart, static_cast<size_t>(end - fieldStart));
    out.count = count;
}

#endif

}  // namespace

void SplitSentence(std::string_view text, SentenceFields& out) {
    for (std::string_view& field : out.field) field = {};
    SplitInto(text, out);
}

SentenceCode ParseSentence(std::string_view text, ParseChanges& changed) {
    changed = 0;
    // Field 0 is the name: a name the parser knows has five or six bytes, so a text without a
    // stop byte in its first seven has none, and neither needs the split.
    const size_t nameLength = NameLength(text);
    if (nameLength >= 7)
        return SentenceCode::Other;
    int source = 0;
    const Name name = nameLength == 6 ? ClassifySixBytes(text.data(), source)
                                      : ClassifyName(text.substr(0, nameLength), source);
    if (name == Name::None)
        return SentenceCode::Other;
    if (name == Name::Vtg)
        return SentenceCode::Vtg;
    if ((name == Name::Gsv || name == Name::Gsa) && source == 0 && acceptedTalkers.empty()) {
        // Most of a receiver's sentences are GP GSV and GSA: without talkers they take one
        // pass.
        const char* const end = text.data() + text.size();
        const char* const first = nameLength < text.size() && text[nameLength] == ','
                                      ? text.data() + nameLength + 1
                                      : end;
        if (name == Name::Gsa) {
            ParseGsaInOnePass(FieldCursor(first, end));
            changed = ChangedSatellites | ChangedDopTexts;
            return SentenceCode::Gsa;
        }
        const SentenceCode code = ParseGsvInOnePass(FieldCursor(first, end));
        changed = code == SentenceCode::Gsv ? ChangedSatellites : 0;
        return code;
    }
    // The record of the last sentence, kept: zeroing twenty fields on every line costs more
    // than emptying the few the split did not reach that the last sentence had. A GGA reads
    // no field past its 11th, an RMC none past its 8th: the split stops there.
    thread_local SentenceFields f;  // every field empty
    const int lastCount = f.count;
    SplitInto(text, f, name == Name::Gga ? 12 : name == Name::Rmc ? 9 : MaxSentenceFields);
    for (int i = f.count; i < lastCount; ++i) f.field[i] = {};
    NavState& s = navState;
    switch (name) {
        case Name::Gga:
            changed = ParseGga(f);
            return SentenceCode::Gga;
        case Name::Vtg:
            return SentenceCode::Vtg;
        case Name::Rmc:
            ParseRmc(f);
            return SentenceCode::Rmc;
        case Name::Gsa:
            if (source == 0) {
                ParseGsa(f);
                changed = ChangedSatellites | ChangedDopTexts;
            } else {
                AssignFromWindows1252(s.hdopText, f.field[16]);
                AssignFromWindows1252(s.vdopText, f.field[17]);
                changed = ChangedDopTexts;
            }
            if (!acceptedTalkers.empty()) {
                GnssSkyFromGsa(source, f);
                changed |= ChangedSatellites;
            }
            return SentenceCode::Gsa;
        case Name::Gsv: {
            // Another talker's GSV fills the multi-GNSS table only.
            const SentenceCode code = source == 0 ? ParseGsv(f)
                                      : Present(f.field[1]) && Present(f.field[2])
                                          ? SentenceCode::Gsv
                                          : SentenceCode::Other;
            if (code == SentenceCode::Gsv) {
                // The GP table (a GP sentence) or the multi-GNSS table (with talkers).
                if (source == 0)
                    changed = ChangedSatellites;
                if (!acceptedTalkers.empty()) {
                    GnssSkyFromGsv(source, f);
                    changed = ChangedSatellites;
                }
            }
            return code;
        }
        case Name::Hom:
            ParsePosition(f);
            return SentenceCode::Position;
        case Name::Mt:
            ParseMapEdge(s.mapTop, s.mapTopNeighbour, 90.0 - ReadRealNumber(f.field[1]),
                         f.field[2]);
            return SentenceCode::MapTop;
        case Name::Mb:
            ParseMapEdge(s.mapBottom, s.mapBottomNeighbour, 90.0 - ReadRealNumber(f.field[1]),
                         f.field[2]);
            return SentenceCode::MapBottom;
        case Name::Ml:
            ParseMapEdge(s.mapLeft, s.mapLeftNeighbour, -ReadRealNumber(f.field[1]), f.field[2]);
            return SentenceCode::MapLeft;
        case Name::Mr:
            ParseMapEdge(s.mapRight, s.mapRightNeighbour, -ReadRealNumber(f.field[1]), f.field[2]);
            return SentenceCode::MapRight;
        case Name::Map:
            AssignFromWindows1252(s.calMapName, f.field[1]);
            return SentenceCode::MapName;
        case Name::Rt:
            ParseRoute(f);
            return SentenceCode::Route;
        case Name::Wpt:
            AssignFromWindows1252(s.wptTitle, f.field[1]);
            AssignFromWindows1252(s.wptPath, f.field[2]);
            return SentenceCode::Waypoint;
        case Name::None:
            break;
    }
    return SentenceCode::Other;
}

SentenceCode ParseSentence(std::string_view text) {
    ParseChanges changed = 0;
    return ParseSentence(text, changed);
}

SentenceCode ParseSentence(const char* text) {
    // The split stops at the zero byte itself; the length only bounds the wide loads.
    ParseChanges changed = 0;
    return ParseSentence(std::string_view(text, std::strlen(text)), changed);
}

}  // namespace marvenna
