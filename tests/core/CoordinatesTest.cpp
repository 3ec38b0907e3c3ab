/*
 * Checks the conversions between coordinate text and the internal degrees, where latitude is the
 * angle from the north pole (0 to 180) and longitude counts west as positive. The sentence and
 * display functions work on their arguments alone, while the typed-text parsers return a validity
 * flag and leave their number in the global navState. Those tests therefore call the parser first
 * and read navState afterwards, and the fixture resets it before each test. One test closes the
 * loop, from typed text through navState back to display text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Coordinates.h"
#include "core/NavState.h"

using namespace marvenna;

namespace {

// The result is copied into a std::string because the buffer ends with this call.
std::string Dms(double value, bool latitude) {
    char out[DmsTextRoom];
    return latitude ? FormatDmsLat(value, out, sizeof out) : FormatDmsLon(value, out, sizeof out);
}

class CoordinatesTest : public ::testing::Test {
  protected:
    void SetUp() override { navState = NavState{}; }
};

}  // namespace

TEST_F(CoordinatesTest, SentenceFieldsToInternalForm) {
    // 4807.038 is 48 degrees and 7.038 minutes, so 48.1173; north gives 90 - 48.1173 = 41.8827,
    // south 90 + 48.1173 = 138.1173.
    EXPECT_DOUBLE_EQ(SentenceLatToColat("4807.038", "N"), 90.0 - (48.0 + 7.038 / 60.0));
    EXPECT_NEAR(SentenceLatToColat("4807.038", "N"), 41.8827, 1e-12);
    EXPECT_NEAR(SentenceLatToColat("4807.038", "S"), 138.1173, 1e-12);
    EXPECT_NEAR(SentenceLonToWest("01131.000", "E"), -11.516666666666667, 1e-12);
    // Only the E changes the sign here: an empty or unknown letter counts as west.
    EXPECT_NEAR(SentenceLonToWest("01131.000", ""), 11.516666666666667, 1e-12);
    EXPECT_NEAR(SentenceLonToWest("01131.000", "x"), 11.516666666666667, 1e-12);
    // Any number of minute decimals.
    EXPECT_DOUBLE_EQ(SentenceLatToColat("5541.19550167", "N"), 90.0 - (55.0 + 41.19550167 / 60));
    // A field shorter than its degree digits: what is there is the degrees.
    EXPECT_DOUBLE_EQ(SentenceLatToColat("4", "N"), 86.0);
    // An empty field reads as 0 degrees, so the result equals that of a position on the equator.
    EXPECT_DOUBLE_EQ(SentenceLatToColat("", "N"), 90.0);
}

TEST_F(CoordinatesTest, SentenceFormTruncatesEveryPart) {
    char lat[SentenceLatRoom], lon[SentenceLonRoom];
    EXPECT_STREQ(FormatSentenceLat(41.8827, lat, sizeof lat), "4807.0380,N");
    EXPECT_STREQ(FormatSentenceLat(138.1173, lat, sizeof lat), "4807.0380,S");
    EXPECT_STREQ(FormatSentenceLat(90.0, lat, sizeof lat), "0000.0000,N");
    // Rounding 59.99999 to four decimals would print 60.0000 minutes; cutting keeps the minutes
    // below 60.
    EXPECT_STREQ(FormatSentenceLat(90.0 - (47.0 + 59.99999 / 60.0), lat, sizeof lat),
                 "4759.9999,N");
    EXPECT_STREQ(FormatSentenceLon(-11.516666666666667, lon, sizeof lon), "01131.0000,E");
    // Zero longitude gets E in the sentence form but W in the display form.
    EXPECT_STREQ(FormatSentenceLon(0.0, lon, sizeof lon), "00000.0000,E");
    EXPECT_STREQ(FormatSentenceLon(122.5, lon, sizeof lon), "12230.0000,W");
    // Out of range never writes past the buffer.
    EXPECT_EQ(std::string(FormatSentenceLat(-1e9, lat, sizeof lat)).size(), SentenceLatRoom - 1);
}

TEST_F(CoordinatesTest, DisplayForm) {
    // 0.1173 degrees is 7.038 minutes, and 0.038 minutes is 2.28 seconds, shown as 2. The degree
    // sign is the single byte B0.
    EXPECT_EQ(Dms(41.8827, true), "48\xB0 7' 2\" N");
    EXPECT_EQ(Dms(138.1173, true), "48\xB0 7' 2\" S");
    EXPECT_EQ(Dms(90.0, true), "0\xB0 0' 0\" N");
    EXPECT_EQ(Dms(0.0, false), "0\xB0 0' 0\" W");
    EXPECT_EQ(Dms(-11.516666666666667, false), "11\xB0 31' 0\" E");
}

TEST_F(CoordinatesTest, TypedDisplayFormComesBackUnchanged) {
    for (int d : {0, 1, 7, 10, 47, 89, 90, 135, 179}) {
        for (int m = 0; m < 60; ++m) {
            for (int s = 0; s < 60; ++s) {
                for (char letter : {'E', 'W'}) {
                    // No part gets a leading zero, since the parser would read it as octal.
                    const std::string typed = std::to_string(d) + "\xB0" + std::to_string(m) + "'" +
                                              std::to_string(s) + "\" " + letter;
                    std::u16string wide;
                    // Going through unsigned char keeps the degree sign at 00B0; a signed char
                    // would widen it to FFB0.
                    for (unsigned char c : typed) wide += static_cast<char16_t>(c);
                    ASSERT_TRUE(ParseLonText(wide)) << typed;
                    const std::string shown = Dms(navState.posWest, false);
                    // Zero is the same value east and west, so its letter cannot survive the round
                    // trip.
                    const std::string expected = std::to_string(d) + "\xB0 " + std::to_string(m) +
                                                 "' " + std::to_string(s) + "\" " +
                                                 (d == 0 && m == 0 && s == 0 ? 'W' : letter);
                    ASSERT_EQ(shown, expected) << typed;
                }
                if (d > 90)
                    continue;
                const std::string typed = std::to_string(d) + "\xB0" + std::to_string(m) + "'" +
                                          std::to_string(s) + "\" S";
                std::u16string wide;
                for (unsigned char c : typed) wide += static_cast<char16_t>(c);
                // At 90 degrees only 0'0" is accepted, as one second more lies beyond the pole.
                ASSERT_EQ(ParseLatText(wide), d < 90 || (m == 0 && s == 0)) << typed;
                if (d < 90) {
                    const std::string expected = std::to_string(d) + "\xB0 " + std::to_string(m) +
                                                 "' " + std::to_string(s) + "\" " +
                                                 (d == 0 && m == 0 && s == 0 ? 'N' : 'S');
                    ASSERT_EQ(Dms(navState.posColat, true), expected) << typed;
                }
            }
        }
    }
}

TEST_F(CoordinatesTest, TypedLongitudeCases) {
    // The rows show that a direction letter selects the degree form, with no fallback to a plain
    // number when it fails to scan. Its divisors 59.999 and 3599 make the value slightly too
    // large: 20'30" comes to about 20'30.03", so a display that drops fractions still gives 30.
    struct Case {
        const char16_t* text;
        bool valid;
        double posWest;  // after the call; 999 marks "left as it was"
        const char* legend;
    } const cases[] = {
        {u"12.5", true, -12.5, "plain number is east positive"},
        {u"-0.25", true, 0.25, "plain negative number is west"},
        {u"Longitude", false, 999, "initial field text: has an e, does not scan"},
        {u"", false, 999, "empty text"},
        {u"10\u00B020'30\" e", true, -(10 + 20 / 59.999 + 30 / 3599.0), "lower-case letter"},
        {u"010\u00B00'0\" E", true, -8.0, "leading zero reads octal"},
        {u"08\u00B00'0\" E", false, 999, "08 is not an octal number and does not scan"},
        {u"0x10\u00B00'0\" W", true, 16.0, "%i reads hexadecimal too"},
        {u"10\u00B020' E", false, 999, "seconds missing"},
        {u"10\u00B020'30\"", true, -10.0, "no letter: read as a plain number"},
        {u"200", false, -200.0, "out of range is stored and reported invalid"},
        {u"180\u00B00'0\" W", true, 180.0, "180 is in range"},
    };
    for (const Case& c : cases) {
        // No row stores 999, so finding it afterwards proves the parser left the field alone.
        navState.posWest = 999;
        EXPECT_EQ(ParseLonText(c.text), c.valid) << c.legend;
        EXPECT_NEAR(navState.posWest, c.posWest, 1e-12) << c.legend;
    }
}

TEST_F(CoordinatesTest, TypedLatitudeCases) {
    struct Case {
        const char16_t* text;
        bool valid;
        // Holds 90 minus the latitude even when that is out of range: 95 gives -5.
        double posColat;
        const char* legend;
    } const cases[] = {
        {u"48.5", true, 41.5, "plain number is north positive"},
        {u"-33", true, 123.0, "plain negative number is south"},
        {u"Latitude", false, 999, "initial field text holds no number"},
        {u"48\u00B07'2\" n", true, 90 - (48 + 7 / 59.999 + 2 / 3599.0), "lower-case n"},
        {u"95", false, -5.0, "beyond the pole is stored and reported invalid"},
    };
    for (const Case& c : cases) {
        navState.posColat = 999;
        EXPECT_EQ(ParseLatText(c.text), c.valid) << c.legend;
        EXPECT_NEAR(navState.posColat, c.posColat, 1e-12) << c.legend;
    }
}

TEST_F(CoordinatesTest, TypedAltitudeAndObsCourse) {
    EXPECT_TRUE(ParseAltText(u"1234 m"));
    EXPECT_EQ(navState.posAltitude, 1234);
    // Text without digits is accepted as 0 and replaces the 1234 stored before.
    EXPECT_TRUE(ParseAltText(u"no digits"));
    EXPECT_EQ(navState.posAltitude, 0);
    EXPECT_TRUE(ParseAltText(u"-12"));
    EXPECT_EQ(navState.posAltitude, -12);

    // Valid courses run from 0 to 359; 360 and -1 are stored but reported invalid. Unlike typed
    // degrees, 090 reads as decimal 90.
    struct Case {
        const char16_t* text;
        bool valid;
        int32_t course;
    } const cases[] = {{u"0", true, 0},    {u"359", true, 359}, {u"360", false, 360},
                       {u"-1", false, -1}, {u"", true, 0},      {u"090", true, 90}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseObsText(c.text), c.valid) << "course " << c.course;
        EXPECT_EQ(navState.posObsCourse, c.course);
    }
}
