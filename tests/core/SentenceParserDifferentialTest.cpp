// The program's sentence parser against the reference copy of it (ReferenceSentenceParser),
// over a long run of sentences of every kind, most of them damaged: the return code, the
// change mask and the whole of navState and gnssSky the same after every one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Gnss.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "tests/core/NavStatePrinter.h"
#include "tests/core/ReferenceSentenceParser.h"

using namespace marvenna;

namespace {

// Starting points for the damage, with and without a line end. The \xe9 bytes lie outside ASCII,
// so the conversion of names to UTF-16 is exercised as well.
const char* const Samples[] = {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
    "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76",
    "$GPGGA,123520,,,,,0,00,,,M,,M,,*66",
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68",
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
    "$GPGSA,A,3,19,28,14,18,27,22,31,39,,,,,1.7,1.0,1.3*35",
    "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74",
    "$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74",
    "$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,00,,,,*4D",
    "$GPGSV,1,1,03,12,45,123,40,07,10,045,,30,80,300,35*7A",
    "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75",
    "$GPGSV,2,2,08,15,62,132,,17,10,098,,22,33,305,42,25,05,210,*7F",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48",
    "$GNGSV,2,1,07,01,40,083,46,65,17,308,41,12,07,344,39,70,22,228,45*75",
    "$GLGSV,1,1,04,65,40,083,46,66,17,308,41,72,07,344,39,80,22,228,45*70",
    "$GAGSV,1,1,02,301,40,083,46,305,17,308,41*70",
    "$GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
    "$GLGSA,A,3,65,66,72,,,,,,,,,,2.5,1.3,2.1*39",
    "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "$GPHOM,01131.000,E,4807.038,N,545,46,1,270",
    "$GPMT,47.5,North map",
    "$GPMB,47.0,South map",
    "$GPML,11.0,West map",
    "$GPMR,11.5,East map",
    "$GPMAP,Alps \xe9t\xe9",
    "$GPRT,1,250,0",
    "$GPWPT,Summit,route/summit.wpt",
};

// Bytes that change how a field reads or where it ends, and some that change nothing.
constexpr char Tricky[] = ",,,,***\0\0 \t\r\n+-.0123456789eExXaAnNiI$G";

// One generator drives each choice, so adding or removing a single draw changes all sentences
// after it. The standard fixes the output of mt19937 but not that of uniform_int_distribution, so
// a seed repeats its sentences only with the same standard library.
class Damager {
  public:
    explicit Damager(uint32_t seed) : random_(seed) {}

    // A quarter of the sentences are built from random numbers, the rest are samples. The edits
    // work on the same string in turn, so a later one can hit what an earlier one inserted.
    std::string Next() {
        std::string s = Pick(4) == 0 ? RandomNumbersSentence() : std::string(Sample());
        const int damages = static_cast<int>(Pick(6));  // a sixth stay as they are
        for (int i = 0; i < damages; ++i) Damage(s);
        return s;
    }

  private:
    // Gives 0 to n - 1. n must not be 0: n - 1 would wrap to the largest uint32_t.
    uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }

    const char* Sample() { return Samples[Pick(std::size(Samples))]; }

    // Repeated characters in Tricky are weights. The - 1 leaves out the literal's own terminator,
    // while the two zeros written inside it can still be drawn.
    char TrickyByte() { return Tricky[Pick(sizeof Tricky - 1)]; }

    char AnyByte() { return Pick(3) == 0 ? static_cast<char>(Pick(256)) : TrickyByte(); }

    std::string Digits(size_t n) {
        std::string d;
        for (size_t i = 0; i < n; ++i) d += static_cast<char>('0' + Pick(10));
        return d;
    }

    // A sentence name of the hot kinds, then up to twenty-four fields of numbers of any length.
    std::string RandomNumbersSentence() {
        // Repeats are weights here too. The last name ends in a comma, so the next field's comma
        // makes "$GPGSV,," with an empty field 1.
        static const char* const Names[] = {"$GPGSV", "$GPGSV", "$GPGSV", "$GPGGA", "$GPRMC",
                                            "$GPGSA", "$GNGSV", "$GLGSV", "$GPGSV,"};
        std::string s = Names[Pick(std::size(Names))];
        // Up to 24 fields after the name goes past the twenty that the split keeps.
        const int fields = static_cast<int>(Pick(25));
        for (int i = 0; i < fields; ++i) {
            s += ',';
            switch (Pick(8)) {
                case 0:
                    break;  // empty
                case 1:
                    // 9 to 22 digits: INT32_MAX has ten and INT64_MAX nineteen, so both limits are
                    // crossed.
                    s += Digits(9 + Pick(14));  // at and past nine digits
                    break;
                case 2:
                    s += Pick(2) ? "-" : " +";
                    s += Digits(1 + Pick(4));
                    break;
                case 3:
                    s += Digits(1 + Pick(3));
                    s += '.';
                    // May add no digits, which leaves a number such as "12." ending in its stop.
                    s += Digits(Pick(3));
                    break;
                default:
                    s += Pick(8) == 0 ? "1" : Digits(1 + Pick(3));
                    break;
            }
        }
        // Without the '*' the last field runs to the end of the text.
        if (Pick(2)) {
            s += '*';
            s += Digits(2);
        }
        return s;
    }

    void Damage(std::string& s) {
        // An empty string gets position 0, because Pick(0) is not allowed. Inserting at 0 and
        // resizing to 0 are valid then; the cases that index or erase check for it themselves.
        const size_t at = s.empty() ? 0 : Pick(static_cast<uint32_t>(s.size()));
        switch (Pick(7)) {
            case 0:
                if (!s.empty())
                    s[at] = AnyByte();
                break;
            case 1:
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), AnyByte());
                break;
            case 2:
                if (!s.empty())
                    s.erase(at, 1 + Pick(3));
                break;
            case 3:
                s.resize(at);  // cut short
                break;
            case 4:
                s.insert(at, Digits(1 + Pick(20)));
                break;
            case 5:
                // Moves the later fields up by one to six places, so values land in fields meant
                // for something else.
                s.insert(at, std::string(1 + Pick(6), ','));
                break;
            default:
                if (!s.empty())
                    s[at] = TrickyByte();
                break;
        }
    }

    std::mt19937 random_;
};

std::string Visible(std::string_view s) {
    std::string out;
    for (const char c : s) {
        // Without the cast a signed char such as 0xE9 would be negative and print as a
        // sign-extended number, not as \xe9.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        }
    }
    return out;
}

}  // namespace

// Both parsers write the same globals, so each keeps its own copy of the records and the copies
// are swapped in around the reference's call. The records carry over from sentence to sentence,
// which also covers state built up over several, such as a GSV cycle.
TEST(SentenceParserDifferentialTest, EveryRecordAsTheReferenceLeavesIt) {
    // Talker sets: none (the usual case), GN and GL, and every one.
    TalkerSet some;
    some.add(Talker::Gn);
    some.add(Talker::Gl);
    TalkerSet all;
    for (int t = 0; t < TalkerCount; ++t) all.add(static_cast<Talker>(t));
    const TalkerSet sets[] = {TalkerSet{}, some, all};

    navState = NavState{};
    // A GGA without a separation subtracts the last one, so this value reaches the altitudes:
    // 100.9 gives 100 - 48 = 52.
    navState.geoidSeparation = 48;
    gnssSky = GnssSky{};
    NavState referenceNav = navState;
    GnssSky referenceSky = gnssSky;
    const TalkerSet savedTalkers = acceptedTalkers;

    Damager damager(20270101);
    constexpr int Sentences = 1'500'000;
    int failures = 0;
    // The talker set changes every 50,000 sentences. Blocks 0 to 2 of each five use none; block 3
    // gives 1 + 3 % 2 = 2, every talker, and block 4 gives 1 + 4 % 2 = 1, GN and GL.
    for (int i = 0; i < Sentences && failures < 5; ++i) {
        // Mostly no talkers, as the tool and the program run by default.
        acceptedTalkers = sets[(i / 50'000) % 5 < 3 ? 0 : 1 + (i / 50'000) % 2];
        const std::string line = damager.Next();
        // Every seventh sentence takes the pointer form, which ends at the first zero byte and
        // hands back no change mask, so both masks stay 0 for it.
        const bool zeroTerminated = i % 7 == 0;

        ParseChanges changed = 0;
        const SentenceCode code = zeroTerminated ? ParseSentence(line.c_str())
                                                 : ParseSentence(std::string_view(line), changed);
        // Puts the reference's records in place before its call; the second pair of swaps must
        // follow it, or the two histories would mix.
        std::swap(navState, referenceNav);
        std::swap(gnssSky, referenceSky);
        ParseChanges referenceChanged = 0;
        const SentenceCode referenceCode =
            zeroTerminated ? reference::ParseSentence(line.c_str())
                           : reference::ParseSentence(std::string_view(line), referenceChanged);
        std::swap(navState, referenceNav);
        std::swap(gnssSky, referenceSky);

        const bool same = code == referenceCode && changed == referenceChanged &&
                          reference::SameRecord(navState, referenceNav) && gnssSky == referenceSky;
        if (!same) {
            ++failures;
            // Only navState is printed: if the two records look the same here, the difference may
            // lie in gnssSky, the code, the mask or the late digits of a real.
            ADD_FAILURE() << "sentence " << i << " \"" << Visible(line) << "\": code "
                          << static_cast<int>(code) << " / " << static_cast<int>(referenceCode)
                          << ", changes " << changed << " / " << referenceChanged << "\nparser    "
                          << ::testing::PrintToString(navState) << "\nreference "
                          << ::testing::PrintToString(referenceNav);
            // Otherwise one wrong field could differ again after each later sentence and use up
            // the five reports.
            referenceNav = navState;  // go on from one state
            referenceSky = gnssSky;
        }
    }
    // Reached after failures too, since ADD_FAILURE does not leave the test; later tests in the
    // process see the same global.
    acceptedTalkers = savedTalkers;
}
