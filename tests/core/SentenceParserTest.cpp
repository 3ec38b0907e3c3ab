// Each case starts from a known record and compares the whole record afterwards, so a field
// that a sentence must not touch is checked as well as the ones it sets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Coordinates.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "tests/core/NavStatePrinter.h"

using namespace marvenna;

namespace {

class SentenceParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        navState = NavState{};
        navState.geoidSeparation = 48;  // as the display setup leaves it at start-up
    }
    static void SetText(char* room, const char* text) { std::strcpy(room, text); }
};

SentenceCode Parse(const std::string& line) { return ParseSentence(line.c_str()); }

}  // namespace

TEST_F(SentenceParserTest, GgaStoresTimeSatellitesPositionAndAltitude) {
    NavState expected = navState;
    const SentenceCode code =
        Parse("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_EQ(code, SentenceCode::Gga);
    SetText(expected.utcText, "12:35:19");
    expected.satsInUse = 8;
    expected.fixColat = SentenceLatToColat("4807.038", "N");
    expected.fixWest = SentenceLonToWest("01131.000", "E");
    SetText(expected.latText, "4807.038,N");
    SetText(expected.lonText, "01131.000,E");
    SetText(expected.altText, "545.4");
    expected.geoidSeparation = 46;
    SetText(expected.sepText, "46.9");
    expected.altitude = 499;
    EXPECT_EQ(navState, expected);
}

TEST_F(SentenceParserTest, GgaWithoutPositionKeepsFixButTakesTimeAndSatellites) {
    Parse("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    NavState expected = navState;
    EXPECT_EQ(Parse("$GPGGA,123520,,,,,0,00,,,M,,M,,*66\r\n"), SentenceCode::Gga);
    SetText(expected.utcText, "12:35:20");
    expected.satsInUse = 0;
    EXPECT_EQ(navState, expected);
}

TEST_F(SentenceParserTest, GgaWithoutSeparationSubtractsTheLastOne) {
    EXPECT_EQ(Parse("$GPGGA,000001,4807.038,N,01131.000,E,1,05,1.0,100.9,M,,M,,*00\r\n"),
              SentenceCode::Gga);
    EXPECT_EQ(navState.altitude, 100 - 48) << "the display setup's separation at start";
    Parse("$GPGGA,000002,4807.038,N,01131.000,E,1,05,1.0,200,M,30.5,M,,*00\r\n");
    EXPECT_EQ(navState.altitude, 170);
    Parse("$GPGGA,000003,4807.038,N,01131.000,E,1,05,1.0,300,M,,M,,*00\r\n");
    EXPECT_EQ(navState.altitude, 270) << "the receiver's last separation, not 48";
    EXPECT_STREQ(navState.sepText, "30.5");
    // Field 11 without field 9 is not looked at.
    Parse("$GPGGA,000004,4807.038,N,01131.000,E,1,05,1.0,,M,12,M,,*00\r\n");
    EXPECT_EQ(navState.geoidSeparation, 30);
    EXPECT_EQ(navState.altitude, 270);
}

TEST_F(SentenceParserTest, GgaOddFields) {
    // A time shorter than six characters leaves the shown time as it was.
    Parse("$GPGGA,123519,,,,,0,00,,,M,,M,,*47\r\n");
    Parse("$GPGGA,1235,,,,,0,00,,,M,,M,,*47\r\n");
    EXPECT_STREQ(navState.utcText, "12:35:19");
    // Position texts longer than their room lose minute decimals but keep the hemisphere.
    Parse("$GPGGA,123519,4807.0381234567,N,01131.0001234567,E,1,08,0.9,545.4123456789,M,"
          "46.91234567891,M,,*47\r\n");
    EXPECT_STREQ(navState.latText, "4807.03812345,N");
    EXPECT_STREQ(navState.lonText, "01131.0001234,E");
    EXPECT_STREQ(navState.altText, "545.4123456");
    EXPECT_STREQ(navState.sepText, "46.91234567");
    EXPECT_DOUBLE_EQ(navState.fixColat, SentenceLatToColat("4807.0381234567", "N"));
    // A text that cannot be shortened keeps the last one.
    Parse("$GPGGA,123519,48070381234567890,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_STREQ(navState.latText, "4807.03812345,N");
    // The fix quality is not looked at.
    Parse("$GPGGA,123519,1000.000,S,02000.000,W,0,00,,,M,,M,,*47\r\n");
    EXPECT_DOUBLE_EQ(navState.fixColat, 100.0);
    EXPECT_DOUBLE_EQ(navState.fixWest, 20.0);
    // Wrap-around instead of overflow on absurd numbers.
    Parse("$GPGGA,123519,,,,,0,00,,-2147483648,M,1,M,,*47\r\n");
    EXPECT_EQ(navState.altitude, 2147483647);
}

TEST_F(SentenceParserTest, RmcSpeedAndCourse) {
    struct Case {
        const char* line;
        int32_t speedKmh;
        int32_t course;
        const char* legend;
    } const cases[] = {
        {"$GPRMC,1,A,,,,,0.5,270.0,,,*00\r\n", 0, 0, "0.926 km/h keeps the course"},
        {"$GPRMC,1,A,,,,,1.1,270.0,,,*00\r\n", 2, 270, "2 km/h takes it"},
        {"$GPRMC,1,A,,,,,,45.0,,,*00\r\n", 2, 45, "no speed: the last one decides"},
        {"$GPRMC,1,A,,,,,0.54,90,,,*00\r\n", 1, 45, "exactly 1 km/h keeps the course"},
        {"$GPRMC,1,A,,,,,022.4,084.4,230394,003.1,W*6A\r\n", 41, 84, "a normal report"},
        {"$GPRMC,1,V,,,,,1e300,10,,,*00\r\n", 2147483647, 10, "absurd speed saturates"},
    };
    for (const Case& c : cases) {
        NavState expected = navState;
        EXPECT_EQ(Parse(c.line), SentenceCode::Rmc) << c.legend;
        expected.speedKmh = c.speedKmh;
        expected.courseOverGround = c.course;
        EXPECT_EQ(navState, expected) << c.legend;
    }
}

TEST_F(SentenceParserTest, GsvCycleFillsTheTable) {
    Parse("$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n");
    Parse("$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74\r\n");
    EXPECT_EQ(Parse("$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,00,,,,*4D\r\n"),
              SentenceCode::Gsv);
    const int prns[] = {3, 4, 6, 13, 14, 16, 18, 19, 22, 24, 27, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(navState.satellites[i].prn, prns[i]) << i;
    EXPECT_EQ(navState.satellites[5].elevation, 57);
    EXPECT_EQ(navState.satellites[5].azimuth, 208);
    EXPECT_EQ(navState.satellites[5].snr, 39);
    EXPECT_EQ(navState.gsvFill, 11);
    EXPECT_EQ(navState.gsvInView, 11);
    EXPECT_EQ(navState.gsvMessage, 3);
    EXPECT_EQ(navState.gsvTotal, 3);

    // A message 2 alone (its message 1 lost) appends after the last filled entry, up to the
    // announced count.
    navState.gsvInView = 12;
    Parse("$GPGSV,3,2,12,30,10,100,20,31,11,110,21,32,12,120,22,33,13,130,23*00\r\n");
    EXPECT_EQ(navState.satellites[11].prn, 30);
    EXPECT_EQ(navState.gsvFill, 12);
}

TEST_F(SentenceParserTest, GsvEdgeCases) {
    // More than twelve in view: the thirteenth and later are not stored.
    Parse("$GPGSV,4,1,14,01,1,1,1,02,2,2,2,03,3,3,3,04,4,4,4*00\r\n");
    Parse("$GPGSV,4,2,14,05,1,1,1,06,2,2,2,07,3,3,3,08,4,4,4*00\r\n");
    Parse("$GPGSV,4,3,14,09,1,1,1,10,2,2,2,11,3,3,3,12,4,4,4*00\r\n");
    NavState full = navState;
    Parse("$GPGSV,4,4,14,13,1,1,1,14,2,2,2*00\r\n");
    full.gsvMessage = 4;
    EXPECT_EQ(navState, full);

    // Message 1 without field 3 restarts the fill with the old count: all four groups are
    // taken (empty ones as zeros); later entries lose only their prn.
    Parse("$GPGSV,1,1,,21,10,20,30*00\r\n");
    EXPECT_EQ(navState.gsvInView, 14);
    EXPECT_EQ(navState.gsvFill, 4);
    EXPECT_EQ(navState.satellites[0].prn, 21);
    EXPECT_EQ(navState.satellites[1], SatelliteEntry{});
    EXPECT_EQ(navState.satellites[5].prn, 0);
    EXPECT_EQ(navState.satellites[5].elevation, 2);

    // Empty SNR reads 0; a missing field 1 or 2 is not a GSV at all and stores nothing.
    Parse("$GPGSV,1,1,01,07,45,180,*00\r\n");
    EXPECT_EQ(navState.satellites[0].snr, 0);
    NavState before = navState;
    EXPECT_EQ(Parse("$GPGSV,,1,01,08,45,180,40*00\r\n"), SentenceCode::Other);
    EXPECT_EQ(Parse("$GPGSV,1,,01,08,45,180,40*00\r\n"), SentenceCode::Other);
    EXPECT_EQ(navState, before);
}

TEST_F(SentenceParserTest, GsaMarksExactlyTheListedSatellites) {
    Parse("$GPGSV,2,1,06,03,1,1,1,05,1,1,1,07,1,1,1,09,1,1,1*00\r\n");
    Parse("$GPGSV,2,2,06,11,1,1,1,13,1,1,1*00\r\n");
    navState.satellites[0].used = true;  // from an earlier GSA
    NavState expected = navState;
    EXPECT_EQ(Parse("$GPGSA,A,3,05,07,11,13,20,,,,,,,,2.5,1.3,2.1*39\r\n"), SentenceCode::Gsa);
    for (SatelliteEntry& e : expected.satellites) {
        e.used = e.prn == 5 || e.prn == 7 || e.prn == 11 || e.prn == 13;
    }
    expected.hdopText = u"1.3";
    expected.vdopText = u"2.1";
    EXPECT_EQ(navState, expected);

    // Listing stops at the first empty field; absent DOP fields empty the texts.
    EXPECT_EQ(Parse("$GPGSA,A,3,,07,,,,,,,,,,,*00\r\n"), SentenceCode::Gsa);
    for (const SatelliteEntry& e : navState.satellites) EXPECT_FALSE(e.used);
    EXPECT_EQ(navState.hdopText, u"");
    EXPECT_EQ(navState.vdopText, u"");
}

TEST_F(SentenceParserTest, PositionsFileLine) {
    NavState expected = navState;
    EXPECT_EQ(Parse("$GPHOM,01131.0000,E,4807.0380,N,545,46,1,275*12\r\n"),
              SentenceCode::Position);
    expected.posWest = SentenceLonToWest("01131.0000", "E");
    expected.posColat = SentenceLatToColat("4807.0380", "N");
    expected.posAltitude = 499;
    expected.posObsFlag = true;
    expected.posObsCourse = 275;
    EXPECT_EQ(navState, expected);

    // Without field 7 the flag is cleared and the course kept.
    Parse("$GPHOM,01131.0000,E,4807.0380,N,545,46*12\r\n");
    expected.posObsFlag = false;
    EXPECT_EQ(navState, expected);
}

TEST_F(SentenceParserTest, RouteAndWaypointLines) {
    EXPECT_EQ(Parse("$GPRT,0,250,1*12\r\n"), SentenceCode::Route);
    EXPECT_FALSE(navState.routeToNext);
    EXPECT_EQ(navState.routeRadius, -1);
    EXPECT_TRUE(navState.routeLoop);
    Parse("$GPRT,1,250,0*12\r\n");
    EXPECT_TRUE(navState.routeToNext);
    EXPECT_EQ(navState.routeRadius, 250);
    EXPECT_FALSE(navState.routeLoop);

    EXPECT_EQ(Parse("$GPWPT,M\xFCnchen \xB0,/home/u/pos/M\xFCnchen.pos*12\r\n"),
              SentenceCode::Waypoint);
    EXPECT_EQ(navState.wptTitle, u"M\u00FCnchen \u00B0");
    EXPECT_EQ(navState.wptPath, u"/home/u/pos/M\u00FCnchen.pos");
}

TEST_F(SentenceParserTest, MapCalibrationLines) {
    struct Case {
        const char* line;
        SentenceCode code;
    } const cases[] = {
        {"$GPMAP,Alps \x80 1.bmp*\r\n", SentenceCode::MapName},
        {"$GPMT,48.25,north.cal*\r\n", SentenceCode::MapTop},
        {"$GPMB,47.75,*\r\n", SentenceCode::MapBottom},
        {"$GPML,11.5,west.cal*\r\n", SentenceCode::MapLeft},
        {"$GPMR,-0.5,*\r\n", SentenceCode::MapRight},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.line), c.code) << c.line;
    EXPECT_EQ(navState.calMapName, u"Alps \u20AC 1.bmp");
    EXPECT_DOUBLE_EQ(navState.mapTop, 90.0 - 48.25);
    EXPECT_DOUBLE_EQ(navState.mapBottom, 90.0 - 47.75);
    EXPECT_DOUBLE_EQ(navState.mapLeft, -11.5);
    EXPECT_DOUBLE_EQ(navState.mapRight, 0.5);
    EXPECT_EQ(navState.mapTopNeighbour, u"north.cal");
    EXPECT_EQ(navState.mapBottomNeighbour, u"");
    EXPECT_EQ(navState.mapLeftNeighbour, u"west.cal");
    // An empty number still stores.
    Parse("$GPMT,,*\r\n");
    EXPECT_DOUBLE_EQ(navState.mapTop, 90.0);
}

TEST_F(SentenceParserTest, NamesAreWholeCaseSensitiveAndGpOnly) {
    const char* const others[] = {
        "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "$gpgga,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "$GPGGAX,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n",
        "", "$", "$GP", "$GPRTE,2,1,c,0*00\r\n", "\r\n",
    };
    const NavState before = navState;
    for (const char* line : others) EXPECT_EQ(Parse(line), SentenceCode::Other) << line;
    EXPECT_EQ(Parse("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n"), SentenceCode::Vtg);
    EXPECT_EQ(navState, before);
}

TEST_F(SentenceParserTest, FieldSplit) {
    SentenceFields f;
    // More than 20 fields: the first 20 are kept.
    SplitSentence("$GPX,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21*00", f);
    EXPECT_EQ(f.count, 20);
    EXPECT_EQ(f.field[19], "19");
    // "*" ends the split; what follows is ignored.
    SplitSentence("$GPX,a,b*c,d", f);
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.field[2], "b");
    EXPECT_EQ(f.field[3], "");
    // Without "*" the last field runs to the end of the text, line end included.
    SplitSentence("$GPX,a,b\r\n", f);
    EXPECT_EQ(f.field[2], "b\r\n");
    // A long field is kept whole.
    const std::string path(240, 'p');
    const std::string line = "$GPWPT,t," + path + "*12\r\n";
    SplitSentence(line, f);
    EXPECT_EQ(f.field[2], path);
    // The text ends at its first zero byte.
    const char withZero[] = "$GPX,a\0,b";
    SplitSentence(std::string_view(withZero, sizeof withZero - 1), f);
    EXPECT_EQ(f.count, 2);
    EXPECT_EQ(f.field[1], "a");
}

// The split reads 32 bytes at a time; its fields must be those of the plain reading (a "," closes
// a field, a "*" or a zero byte closes it and ends the split, so does the closing of field 19)
// for texts of every length around the piece sizes, with stops at every place, runs of stops
// and more than twenty fields. Each text lies in a heap block of exactly its size, so that a
// read past its end shows under the address sanitizer; the same SentenceFields is reused, as
// a caller may.
TEST_F(SentenceParserTest, FieldSplitAgreesWithTheByteByByteReadingOnEveryShape) {
    auto expectedSplit = [](std::string_view text, std::vector<std::string_view>& fields) {
        fields.clear();
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c != ',' && c != '*' && c != '\0')
                continue;
            fields.push_back(text.substr(start, i - start));
            if (fields.size() == MaxSentenceFields || c != ',')
                return;
            start = i + 1;
        }
        fields.push_back(text.substr(start));
    };
    std::mt19937 random(77);
    const char bytes[] = {'a', '1', ',', ',', ',', '*', '\0', '.', '\r', '\n', '\xFF'};
    SentenceFields f;
    std::vector<std::string_view> expected;
    int failures = 0;
    for (int round = 0; round < 60000 && failures < 5; ++round) {
        const size_t length = round < 200 ? static_cast<size_t>(round) : random() % 140;
        const std::unique_ptr<char[]> text(new char[length > 0 ? length : 1]);
        // Mostly field bytes with a few stops, or mostly stops.
        const auto stopShare = static_cast<unsigned>(random() % 3);
        for (size_t i = 0; i < length; ++i) {
            text[i] = random() % 4 < stopShare ? bytes[2 + random() % 5] : bytes[random() % 2];
            if (random() % 50 == 0)
                text[i] = bytes[random() % sizeof bytes];
        }
        const std::string_view view(text.get(), length);
        SplitSentence(view, f);
        expectedSplit(view, expected);
        bool same = f.count == static_cast<int>(expected.size());
        for (int i = 0; i < MaxSentenceFields; ++i) {
            const std::string_view want = i < static_cast<int>(expected.size())
                                              ? expected[static_cast<size_t>(i)]
                                              : std::string_view();
            same = same && f.field[i].size() == want.size() &&
                   (want.empty() || f.field[i].data() == want.data());
        }
        if (!same) {
            ++failures;
            ADD_FAILURE() << "text \"" << std::string(view) << "\" (" << length
                          << " bytes): " << f.count << " fields, " << expected.size()
                          << " expected";
        }
    }
}

TEST_F(SentenceParserTest, TwentyFieldLimitAppliesToSentences) {
    // GSV groups only reach field 19: a fifth satellite group is never read.
    Parse("$GPGSV,1,1,05,01,1,1,1,02,2,2,2,03,3,3,3,04,4,4,4,05,5,5,5*00\r\n");
    EXPECT_EQ(navState.gsvFill, 4);
    EXPECT_EQ(navState.satellites[4].prn, 0);
}

// Readers that keep the UTC text, the satellite table or the DOP texts as text format them
// again only when the parser's change mask has their bit: every change the parser makes must
// set it.
TEST_F(SentenceParserTest, EveryChangeOfTheUtcTextTheTableOrTheDopTextsIsInTheChangeMask) {
    struct Step {
        const char* legend;
        const char* line;
    } const steps[] = {
        {"GGA with a time",
         "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
        {"GGA with a new time", "$GPGGA,123520,,,,,0,00,,,M,,M,,*66\r\n"},
        {"GGA with a short time keeps it", "$GPGGA,12352,,,,,0,00,,,M,,M,,*66\r\n"},
        {"first GSV of a cycle", "$GPGSV,2,1,06,03,1,1,1,05,2,2,2,07,3,3,3,09,4,4,4*00\r\n"},
        {"second GSV", "$GPGSV,2,2,06,11,5,5,5,13,6,6,6*00\r\n"},
        {"GSA marks some", "$GPGSA,A,3,05,07,11,,,,,,,,,,2.5,1.3,2.1*39\r\n"},
        {"GSA marks others", "$GPGSA,A,3,03,13,,,,,,,,,,,2.5,1.3,2.1*39\r\n"},
        {"GSA with other DOPs", "$GPGSA,A,3,03,13,,,,,,,,,,,2.6,1.4,2.2*39\r\n"},
        {"a shorter cycle", "$GPGSV,1,1,02,21,10,20,30,22,11,21,31*00\r\n"},
        {"GSA with no list clears the marks", "$GPGSA,A,1,,,,,,,,,,,,,,,*00\r\n"},
        {"GSV with one SNR changed", "$GPGSV,1,1,02,21,10,20,30,22,11,21,32*00\r\n"},
        {"RMC", "$GPRMC,123521,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"},
        {"positions line", "$GPHOM,01131.0000,E,4807.0380,N,545,46,1,275*12\r\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.legend);
        const NavState before = navState;
        ParseChanges changed = 0;
        ParseSentence(step.line, changed);
        if (std::strcmp(before.utcText, navState.utcText) != 0) {
            EXPECT_NE(changed & ChangedUtcText, 0u);
        }
        if (before.hdopText != navState.hdopText || before.vdopText != navState.vdopText) {
            EXPECT_NE(changed & ChangedDopTexts, 0u);
        }
        for (int i = 0; i < SatelliteCount; ++i) {
            const SatelliteEntry& a = before.satellites[i];
            const SatelliteEntry& b = navState.satellites[i];
            if (a.prn != b.prn || a.elevation != b.elevation || a.azimuth != b.azimuth ||
                a.snr != b.snr || a.used != b.used) {
                EXPECT_NE(changed & ChangedSatellites, 0u) << "entry " << i;
                break;
            }
        }
    }
}
