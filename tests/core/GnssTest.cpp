// The multi-GNSS talkers option: the sentences of other talkers with and without it, the one
// table of every satellite in view with its constellation, and "used" per constellation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/Gnss.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"

namespace marvenna {
namespace {

// Parsing depends on three globals: the stored state, the accepted talkers and the satellite
// table. They are reset before and after each test, so that an accepted talker does not carry over
// into tests outside this fixture.
class GnssTest : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        navState = NavState{};
        acceptedTalkers = TalkerSet{};
        gnssSky = GnssSky();
    }
    static void Accept(const char* list) { acceptedTalkers = ParseTalkerList(list); }
    // The table as "Cprn/used" texts, in order.
    static std::vector<std::string> Sky() {
        std::vector<std::string> out;
        for (int i = 0; i < gnssSky.count; ++i) {
            const GnssSatellite& s = gnssSky.satellites[i];
            // The enum value is the index into the letters, so the two have to keep the same
            // order.
            std::string text(1, ConstellationLetters[static_cast<int>(s.system)]);
            text.append(std::to_string(s.entry.prn));
            if (s.entry.used)
                text.push_back('*');
            out.push_back(text);
        }
        return out;
    }
};

// Names may be separated by commas or spaces and written in either case. GP is neither added nor
// counted as unknown, and empty items are skipped. In GN,XX,GLO the last two are unknown, as GLO
// is not cut down to GL.
TEST(TalkerList, ReadsTheNamesItKnowsAndCountsTheOthers) {
    struct Case {
        const char* text;
        std::vector<Talker> talkers;
        int unknown;
    };
    const Case cases[] = {
        {"", {}, 0},
        {"GP", {}, 0},
        {"GN,GL,GA,GB,BD", {Talker::Gn, Talker::Gl, Talker::Ga, Talker::Gb, Talker::Bd}, 0},
        {" gn , gl ", {Talker::Gn, Talker::Gl}, 0},
        {"GQ GI", {Talker::Gq, Talker::Gi}, 0},
        {"GN,XX,GLO", {Talker::Gn}, 2},
        {",,,", {}, 0},
    };
    for (const Case& c : cases) {
        TalkerSet expected;
        for (Talker t : c.talkers) expected.add(t);
        // Starts at -1 so that a count of 0 has to be written by the call and cannot be left over.
        int unknown = -1;
        EXPECT_EQ(ParseTalkerList(c.text, &unknown), expected) << c.text;
        EXPECT_EQ(unknown, c.unknown) << c.text;
    }
}

struct SentenceCase {
    const char* sentence;
    SentenceCode withoutOption;
    SentenceCode withOption;
};

class OtherTalkers : public GnssTest, public ::testing::WithParamInterface<SentenceCase> {};

// The first parse must run before Accept, while the talker set is still empty; it has to leave
// both the state and the table as they started. The second parse then shows that the option alone
// changes the result.
TEST_P(OtherTalkers, ReadAsTheirGpFormOnlyWithTheOption) {
    const SentenceCase& c = GetParam();
    EXPECT_EQ(ParseSentence(c.sentence), c.withoutOption);
    EXPECT_EQ(navState, NavState{}) << "stored without the option";
    EXPECT_EQ(gnssSky, GnssSky{});
    Accept("GN,GL,GA,GB,BD");
    EXPECT_EQ(ParseSentence(c.sentence), c.withOption);
}

// Rows with Other twice are refused even with the option on: a GSV with an empty message count, a
// talker outside the accepted list, a sentence type that has no such form, and GGAX, which merely
// begins like GGA.
INSTANTIATE_TEST_SUITE_P(
    Table, OtherTalkers,
    ::testing::Values(
        SentenceCase{"$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59\r\n",
                     SentenceCode::Other, SentenceCode::Gga},
        SentenceCase{"$GNRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*74",
                     SentenceCode::Other, SentenceCode::Rmc},
        SentenceCase{"$GNVTG,084.4,T,,M,022.4,N,041.5,K*52", SentenceCode::Other,
                     SentenceCode::Vtg},
        SentenceCase{"$GNGSA,A,3,04,05,09,12,24,,,,,,,,2.5,1.3,2.1*2B", SentenceCode::Other,
                     SentenceCode::Gsa},
        SentenceCase{"$GLGSV,1,1,02,65,40,083,46,72,17,308,41*6A", SentenceCode::Other,
                     SentenceCode::Gsv},
        SentenceCase{"$GAGSV,1,1,01,11,40,083,46*5B", SentenceCode::Other, SentenceCode::Gsv},
        SentenceCase{"$GBGSV,1,1,01,11,40,083,46*58", SentenceCode::Other, SentenceCode::Gsv},
        SentenceCase{"$BDGSV,1,1,01,11,40,083,46*48", SentenceCode::Other, SentenceCode::Gsv},
        SentenceCase{"$GLGSV,,1,01,65,40,083,46*5C", SentenceCode::Other, SentenceCode::Other},
        // Not accepted here, or not one of the five.
        SentenceCase{"$GQGSV,1,1,01,193,40,083,46*66", SentenceCode::Other, SentenceCode::Other},
        SentenceCase{"$GNGLL,4807.038,N,01131.000,E,123519,A*2E", SentenceCode::Other,
                     SentenceCode::Other},
        SentenceCase{"$GNHOM,01131.000,E,4807.038,N*00", SentenceCode::Other, SentenceCode::Other},
        SentenceCase{"$GNGGAX,1*00", SentenceCode::Other, SentenceCode::Other}));

// The two sentences have the same fields, so the whole NavState can be compared. The count of 17
// comes from the GGA field itself; no satellite has been listed here.
TEST_F(GnssTest, AGnGgaStoresAsTheGpOneDoesAndSatStaysTheGgaCount) {
    Accept("GN");
    ParseSentence("$GNGGA,123519,4807.038,N,01131.000,E,1,17,0.9,545.4,M,46.9,M,,*59");
    NavState gn = navState;
    // Cleared so that the second sentence has to store every field itself and cannot pass on
    // values left by the first.
    navState = NavState{};
    ParseSentence("$GPGGA,123519,4807.038,N,01131.000,E,1,17,0.9,545.4,M,46.9,M,,*47");
    EXPECT_EQ(gn, navState);
    EXPECT_EQ(navState.satsInUse, 17);
    EXPECT_STREQ(navState.latText, "4807.038,N");
}

// The GP table still works without the option: the GSV lists satellite 1 and the GSA marks it
// used.
TEST_F(GnssTest, WithoutTheOptionGpSentencesLeaveTheMultiTableAlone) {
    ParseSentence("$GPGSV,1,1,02,01,40,083,46,02,17,308,41*70");
    ParseSentence("$GPGSA,A,3,01,,,,,,,,,,,,2.5,1.3,2.1*39");
    EXPECT_EQ(gnssSky, GnssSky{});
    EXPECT_EQ(navState.satellites[0].prn, 1);
    EXPECT_TRUE(navState.satellites[0].used);
}

// GP sentences are read although the accepted list does not name GP. E11 and C11 share a number
// but stay two entries, because the constellation is part of a satellite's identity.
TEST_F(GnssTest, EachConstellationsGsvCycleFillsOneTableOfAllSatellitesInView) {
    Accept("GL,GA,BD");
    // GPS: 14 in view over four messages, more than the GP table's 12.
    ParseSentence("$GPGSV,4,1,14,01,40,083,46,02,17,308,41,03,07,344,39,04,22,228,45*75");
    ParseSentence("$GPGSV,4,2,14,05,40,083,46,06,17,308,41,07,07,344,39,08,22,228,45*75");
    ParseSentence("$GPGSV,4,3,14,09,40,083,46,10,17,308,41,11,07,344,39,12,22,228,45*75");
    // The last message brings the remaining two satellites: 4 + 4 + 4 + 2 = 14.
    ParseSentence("$GPGSV,4,4,14,13,40,083,46,14,17,308,41*75");
    ParseSentence("$GLGSV,1,1,02,65,40,083,46,72,17,308,41*6A");
    ParseSentence("$GAGSV,1,1,01,11,40,083,46*5B");
    ParseSentence("$BDGSV,1,1,01,11,40,083,46,1*48");  // a signal id after the last group
    const std::vector<std::string> expected = {"G1",  "G2",  "G3",  "G4",  "G5",  "G6",
                                               "G7",  "G8",  "G9",  "G10", "G11", "G12",
                                               "G13", "G14", "R65", "R72", "E11", "C11"};
    EXPECT_EQ(Sky(), expected);
    // The 14 GPS entries take indexes 0 to 13 and R65 takes 14, so index 15 is R72.
    EXPECT_EQ(gnssSky.satellites[15].entry.elevation, 17);
    EXPECT_EQ(gnssSky.satellites[15].entry.azimuth, 308);
    EXPECT_EQ(gnssSky.satellites[15].entry.snr, 41);
    // The GP table is as the GP sentences alone make it: twelve entries.
    EXPECT_EQ(navState.satellites[11].prn, 12);
    EXPECT_EQ(navState.gsvFill, 12);

    // A new GLONASS cycle replaces the GLONASS satellites only.
    ParseSentence("$GLGSV,1,1,01,80,10,100,30*6A");
    // Two GLONASS entries go and one comes, 18 - 2 + 1 = 17. The new one is added at the end, so
    // E11 moves up to index 14.
    EXPECT_EQ(Sky().size(), expected.size() - 1);
    EXPECT_EQ(Sky().back(), "R80");
    EXPECT_EQ(Sky()[14], "E11");
}

// The order of the sentences matters here, since each check builds on the flags and the table
// order left by the ones before.
TEST_F(GnssTest, GsaMarksUsedPerConstellationAndUsedSurvivesTheNextGsvCycle) {
    Accept("GN,GL");
    ParseSentence("$GPGSV,1,1,03,01,40,083,46,02,17,308,41,03,07,344,39*70");
    ParseSentence("$GLGSV,1,1,02,65,40,083,46,72,17,308,41*6A");
    // Two GNGSA an epoch, GPS then GLONASS: the second does not clear the first.
    ParseSentence("$GNGSA,A,3,01,03,,,,,,,,,,,1.8,0.9,1.5*2B");
    // Without a system id the satellite numbers tell the constellation: 01 and 03 are GPS, 72 is
    // GLONASS.
    ParseSentence("$GNGSA,A,3,72,,,,,,,,,,,,1.8,0.9,1.5*2B");
    EXPECT_EQ(Sky(), (std::vector<std::string>{"G1*", "G2", "G3*", "R65", "R72*"}));
    EXPECT_EQ(navState.hdopText, u"0.9");
    // The GSV cycle after the GSA keeps what the GSA said.
    ParseSentence("$GPGSV,1,1,02,01,41,084,46,02,18,309,41*70");
    // The new cycle drops G3, which is no longer listed, and puts the GPS entries behind the
    // GLONASS ones. G1 gets fresh angles but keeps its used mark.
    EXPECT_EQ(Sky(), (std::vector<std::string>{"R65", "R72*", "G1*", "G2"}));
    // NMEA 4.10: the system id says which constellation a GSA is for.
    ParseSentence("$GNGSA,A,3,65,,,,,,,,,,,,1.8,0.9,1.5,2*2B");
    // System id 2 is GLONASS, so R65 becomes used and R72 loses its mark, while the GPS marks
    // stay.
    EXPECT_EQ(Sky(), (std::vector<std::string>{"R65*", "R72", "G1*", "G2"}));
    // The GP table's used flags come from GP GSA only.
    EXPECT_FALSE(navState.satellites[0].used);
}

// The sentences end in *00 whatever they contain, so this test relies on the parser not comparing
// the checksum.
TEST_F(GnssTest, TheTableHoldsAtMostItsRoomAndAnEmptyGroupEndsAMessage) {
    Accept("GN");
    for (int message = 1; message <= 30; ++message) {
        char line[128];
        // Gives every message four numbers of its own, 4 to 7 up to 120 to 123, so that no
        // satellite repeats and all 120 compete for room.
        const int n = message * 4;
        std::snprintf(line, sizeof line,
                      "$GNGSV,30,%d,120,%d,10,20,30,%d,10,20,30,%d,10,20,30,%d,10,20,30*00",
                      message, n, n + 1, n + 2, n + 3);
        ParseSentence(line);
    }
    EXPECT_EQ(gnssSky.count, GnssSatelliteCount);
    gnssSky = GnssSky();
    // Four satellites are announced but just one group is filled; the empty group after it must
    // not become a satellite numbered 0.
    ParseSentence("$GNGSV,1,1,04,05,40,083,46,,,,*00");
    EXPECT_EQ(Sky(), std::vector<std::string>{"G5"});
}

}  // namespace
}  // namespace marvenna
