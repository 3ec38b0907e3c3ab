// The bundled demo data, read the way the program reads it: the trace through the sentence
// parser, the threshold through the positions-file line, distance and course through the
// great-circle routine. The flight must be one a newcomer can follow on the HSI.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "gps/DemoReceiver.h"
#include "tests/support/NmeaBuilder.h"

using marvenna::navState;
using marvenna::ParseSentence;
using marvenna::SentenceCode;
using marvenna::gps::DemoReceiver;

namespace {

// An unreadable file comes back as empty text; the trace tests then fail on their minimum number
// of lines or reports.
std::string ReadDemo(const char* name) {
    auto text = DemoReceiver::ReadTraceFile(std::string(MARVENNA_DEMO_DIR "/") + name);
    return text ? *text : std::string();
}

// Each piece keeps its line feed, since the tests check the line ends too. A last line without one
// is kept as it stands, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

TEST(DemoTrace, EveryLineIsAGpSentenceWithItsChecksumAndCrLf) {
    const std::vector<std::string> lines = Lines(ReadDemo("demo-flight.nmea"));
    ASSERT_GT(lines.size(), 600u);
    for (const std::string& line : lines) {
        ASSERT_GE(line.size(), 10u) << line;
        ASSERT_EQ(line.substr(0, 3), "$GP") << line;
        ASSERT_LE(line.size(), 82u) << line;  // NMEA 0183 limit, "$" through CR LF
        ASSERT_EQ(line.substr(line.size() - 2), "\r\n") << line;
        size_t star = line.find('*');
        // Five characters end a line: the star, two hex digits, CR and LF. This also ends the test
        // when there is no star, before the position is used to cut out the checksum.
        ASSERT_EQ(star, line.size() - 5) << line;
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X",
                      marvenna::test::NmeaChecksum(std::string_view(line).substr(1, star - 1)));
        ASSERT_EQ(line.substr(star + 1, 2), expected) << line;
    }
}

TEST(DemoTrace, EachSecondIsGgaGsaThreeGsvAndRmc) {
    const std::vector<std::string> reports =
        DemoReceiver::SplitReports(ReadDemo("demo-flight.nmea"));
    ASSERT_GE(reports.size(), 240u);  // some minutes
    for (const std::string& report : reports) {
        std::vector<SentenceCode> codes;
        for (const std::string& line : Lines(report)) codes.push_back(ParseSentence(line.c_str()));
        ASSERT_EQ(codes, (std::vector<SentenceCode>{SentenceCode::Gga, SentenceCode::Gsa,
                                                    SentenceCode::Gsv, SentenceCode::Gsv,
                                                    SentenceCode::Gsv, SentenceCode::Rmc}))
            << report;
    }
}

TEST(DemoThreshold, IsOnePositionsLineWithTheRunwayCourse) {
    const std::string line = ReadDemo("threshold.pos");
    ASSERT_GE(line.size(), 7u);
    EXPECT_EQ(line.substr(0, 7), "$GPHOM,");
    EXPECT_EQ(line.substr(line.size() - 5), "*12\r\n");
    // find returns the first line feed, so meeting it at the very end proves that the file holds a
    // single line.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    navState = marvenna::NavState{};
    EXPECT_EQ(ParseSentence(line.c_str()), SentenceCode::Position);
    EXPECT_TRUE(navState.posObsFlag);
    EXPECT_EQ(navState.posObsCourse, 258);
    EXPECT_EQ(navState.posAltitude, 468);
}

// The flight against the threshold as go-to target, second by second.
struct FlightSample {
    int32_t distance;  // [m] to the threshold
    int32_t course;    // [deg] to the threshold
    int32_t height;    // [m] above the threshold
    int32_t speed;     // [km/h]
    int32_t track;     // [deg]
    int32_t inView;
};

// Parses the threshold line first and copies its position and altitude into the target, which
// stays fixed while the trace moves navState along. A GGA line brings the new position, so
// distance and course are computed there; the RMC line closes the second, so a sample taken there
// holds values of one and the same second.
std::vector<FlightSample> FlyAgainstThreshold() {
    marvenna::InitDegToRad();
    navState = marvenna::NavState{};
    ParseSentence(ReadDemo("threshold.pos").c_str());
    navState.targetColat = navState.posColat;
    navState.targetWest = navState.posWest;
    navState.targetAltitude = navState.posAltitude;
    std::vector<FlightSample> samples;
    for (const std::string& line : Lines(ReadDemo("demo-flight.nmea"))) {
        SentenceCode code = ParseSentence(line.c_str());
        if (code == SentenceCode::Gga)
            marvenna::ComputeCourseDistance();
        if (code == SentenceCode::Rmc) {
            samples.push_back({navState.targetDistance, navState.targetCourse,
                               navState.altitude - navState.targetAltitude, navState.speedKmh,
                               navState.courseOverGround, navState.gsvInView});
        }
    }
    return samples;
}

TEST(DemoFlight, StartsAndEndsOnTheRunwayAndFliesACircuitBetween) {
    const std::vector<FlightSample> flight = FlyAgainstThreshold();
    ASSERT_FALSE(flight.empty());
    EXPECT_LT(flight.front().distance, 20);
    EXPECT_EQ(flight.front().speed, 0);
    EXPECT_LT(flight.back().distance, 1000);  // rolled out on the runway
    EXPECT_EQ(flight.back().speed, 0);
    EXPECT_NEAR(flight.back().height, 0, 2);
    int32_t farthest = 0;
    int32_t highest = 0;
    bool downwind = false;
    for (const FlightSample& s : flight) {
        farthest = std::max(farthest, s.distance);
        highest = std::max(highest, s.height);
        // 258 - 180 = 78, so tracks from 76 to 80 count as downwind.
        downwind = downwind || std::abs(s.track - 78) <= 2;
    }
    EXPECT_GT(farthest, 4000);
    EXPECT_NEAR(highest, 250, 5);
    EXPECT_TRUE(downwind);  // the reciprocal of the runway course
}

TEST(DemoFlight, TheFinalFollowsTheRunwayCourseOnAThreeDegreeGlidePath) {
    const std::vector<FlightSample> flight = FlyAgainstThreshold();
    // The final begins where the track last differed from the runway course.
    size_t finalStart = 0;
    // Each sample off the runway course moves the start just past itself, so the last one decides:
    // tracks 258, 78, 168, 258 give 3. If the flight ended off course, finalStart would equal the
    // size, and the ASSERT_LT below would end the test before it serves as an index.
    for (size_t i = 0; i < flight.size(); ++i) {
        if (std::abs(flight[i].track - 258) > 5)
            finalStart = i + 1;
    }
    int onFinal = 0;
    for (size_t i = finalStart; i < flight.size(); ++i) {
        const FlightSample& s = flight[i];
        if (s.distance < 1000 || s.distance > 4500)
            continue;
        // Counted because a flight without samples between 1000 and 4500 m would otherwise skip
        // the checks in this loop and pass them.
        ++onFinal;
        EXPECT_NEAR(s.track, 258, 2) << "at " << s.distance << " m";
        // The track alone would also fit a flight parallel to the runway; the course to the
        // threshold shows that it is lined up.
        EXPECT_NEAR(s.course, 258, 2) << "at " << s.distance << " m";
        // At 2000 m, 3 degrees means about 105 m above the threshold; the tolerance of 0.2 degrees
        // allows about 98 to 112 m.
        const double angle = std::atan2(s.height, s.distance) * 180.0 / M_PI;
        EXPECT_NEAR(angle, 3.0, 0.2) << "at " << s.distance << " m";
    }
    EXPECT_GT(onFinal, 60);  // more than a minute on the glide path
    ASSERT_LT(finalStart, flight.size());
    EXPECT_GT(flight[finalStart].distance, 4500);
}

TEST(DemoFlight, TheConstellationChanges) {
    const std::vector<FlightSample> flight = FlyAgainstThreshold();
    // The search starts from opposite ends: a flight without samples would leave 12 and 0, which
    // fails the comparison of fewest with most.
    int32_t fewest = 12;
    int32_t most = 0;
    for (const FlightSample& s : flight) {
        fewest = std::min(fewest, s.inView);
        most = std::max(most, s.inView);
    }
    // A GSV message holds up to four satellites, so 9 to 12 need three messages, while 8 would fit
    // into two.
    EXPECT_GE(fewest, 9);  // always three GSV messages
    EXPECT_LT(fewest, most);
    EXPECT_EQ(most, 12);
}

}  // namespace
