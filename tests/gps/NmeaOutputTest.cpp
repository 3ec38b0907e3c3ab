// The steering sentences sent to other programs: whole sentences against ones whose checksums
// were worked out apart from the program (XOR of the bytes between "$" and "*"), the
// cross-track error's side and size, and names made safe for a field.

#include "gps/NmeaOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace marvenna::gps {
namespace {

// On the final of the demo airfield: 2408 m to the threshold, bearing 258, the selected
// course 255, 177 km/h over ground along the bearing.
SteeringSnapshot OnFinal() {
    SteeringSnapshot s;
    s.targetColat = 90.0 - 48.125;  // 48° 07.5' N
    s.targetWest = -11.5;           // 11° 30' E
    s.targetDistance = 2408;
    s.targetCourse = 258;
    s.courseOverGround = 258;
    s.speedKmh = 177;
    s.obsActive = true;
    s.obsCourse = 255;
    s.originName = "TWR";
    s.destinationName = "THR 26";
    return s;
}

// Past a waypoint of a route, moving away from it, without a selected course.
SteeringSnapshot PastTheWaypoint() {
    SteeringSnapshot s;
    s.targetColat = 90.0 + 33.5;  // 33° 30' S
    s.targetWest = 70.25;         // 70° 15' W
    s.targetDistance = 185;
    s.targetCourse = 90;
    s.courseOverGround = 270;
    s.speedKmh = 18;  // 9.7 kn
    s.arrivalRadius = 200;
    s.destinationName = "A,B*C";
    return s;
}

TEST(NmeaOutput, SentencesWithTheirChecksums) {
    struct Case {
        const char* legend;
        std::string sentence;
        const char* expected;
    };
    SteeringSnapshot farOff = OnFinal();
    farOff.targetDistance = 100000;
    farOff.targetCourse = 225;  // 30 degrees left of the course: 50 km off, more than carried
    const Case cases[] = {
        {"RMB on final: 126 m right of the course line is 0.07 NM", RmbSentence(OnFinal()),
         "$GPRMB,A,0.07,R,TWR,THR 26,4807.5000,N,01130.0000,E,1.3,258.0,95.6,V,A*43\r\n"},
        {"APB on final: the course line is the selected course", ApbSentence(OnFinal()),
         "$GPAPB,A,A,0.07,R,N,V,V,255.0,T,THR 26,258.0,T,258.0,T,A*3E\r\n"},
        {"XTE on final", XteSentence(OnFinal()), "$GPXTE,A,A,0.07,R,N,A*1A\r\n"},
        {"RMB within the arrival radius, closing negative, name made safe",
         RmbSentence(PastTheWaypoint()),
         "$GPRMB,A,0.00,L,,A_B_C,3330.0000,S,07015.0000,W,0.1,90.0,-9.7,A,A*18\r\n"},
        {"XTE beyond 9.99 NM is carried as 9.99", XteSentence(farOff),
         "$GPXTE,A,A,9.99,L,N,A*0A\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.sentence, c.expected) << c.legend;
}

TEST(NmeaOutput, CrossTrackSideAndSizeFollowTheHsisDeviation) {
    struct Case {
        int32_t bearing, course, distance;
        double metres;  // positive: steer right
    };
    const Case cases[] = {
        {258, 255, 2408, 2408 * std::sin(3 * M_PI / 180)},
        {252, 255, 2408, -2408 * std::sin(3 * M_PI / 180)},
        {2, 358, 1000, 1000 * std::sin(4 * M_PI / 180)},   // across north
        {358, 2, 1000, -1000 * std::sin(4 * M_PI / 180)},  // across north, the other way
        {90, 90, 5000, 0.0},
        {270, 90, 5000, 0.0},                                   // behind: sine of 180
        {720 + 10, 0, 1000, 1000 * std::sin(10 * M_PI / 180)},  // a damaged course
    };
    for (const Case& c : cases) {
        SteeringSnapshot s = OnFinal();
        s.targetCourse = c.bearing;
        s.obsCourse = c.course;
        s.targetDistance = c.distance;
        EXPECT_NEAR(CrossTrackMetres(s), c.metres, 1e-6) << c.bearing << " " << c.course;
    }
    SteeringSnapshot noCourse = OnFinal();
    noCourse.obsActive = false;
    EXPECT_EQ(CrossTrackMetres(noCourse), 0.0);
}

TEST(NmeaOutput, WithChecksumMakesTheChecksumRight) {
    EXPECT_EQ(WithChecksum("$GPXTE,A,A,0.07,R,N,A*12\r\n"), "$GPXTE,A,A,0.07,R,N,A*1A\r\n");
    EXPECT_EQ(WithChecksum("$GPXTE,A,A,0.07,R,N,A\r\n"), "$GPXTE,A,A,0.07,R,N,A*1A\r\n");
    EXPECT_EQ(WithChecksum("$GPXTE,A,A,0.07,R,N,A"), "$GPXTE,A,A,0.07,R,N,A*1A\r\n");
    EXPECT_EQ(WithChecksum("!AIVDM,1*00"), "!AIVDM,1*4A\r\n");
    EXPECT_EQ(WithChecksum("GPXTE,A"), "");
    EXPECT_EQ(WithChecksum(""), "");
    EXPECT_EQ(SentenceChecksum("GPXTE,A,A,0.07,R,N,A"), 0x1A);
}

}  // namespace
}  // namespace marvenna::gps
