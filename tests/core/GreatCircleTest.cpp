#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "core/GreatCircle.h"
#include "core/NavState.h"

using namespace marvenna;

namespace {

struct Leg {
    double fixLat, fixLon, targetLat, targetLon;  // signed degrees, north and east positive
};

void Compute(const Leg& leg) {
    navState.fixColat = 90.0 - leg.fixLat;
    navState.fixWest = -leg.fixLon;
    navState.targetColat = 90.0 - leg.targetLat;
    navState.targetWest = -leg.targetLon;
    ComputeCourseDistance();
}

class GreatCircleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        navState = NavState{};
        InitDegToRad();
    }
};

}  // namespace

TEST_F(GreatCircleTest, DegToRadIsTheSinglePrecisionProduct) {
    EXPECT_EQ(DegToRad, 0.01745329424738884);
    EXPECT_NE(DegToRad, 0.017453292519943295);
}

TEST_F(GreatCircleTest, CourseAndDistance) {
    struct Case {
        Leg leg;
        int32_t distance;  // [m]
        int32_t course;    // [deg]
        const char* legend;
    } const cases[] = {
        // Expected values: the haversine distance and the atan2 initial bearing, written in
        // colatitudes with the same DegToRad and EarthRadius, computed independently.
        {{48, 11, 48, 11}, 0, 0, "same place"},
        {{0, 0, 0, 1}, 111194, 90, "equator, 1 degree east: DegToRad x EarthRadius"},
        {{0, 0, 0, -1}, 111194, 270, "equator, 1 degree west"},
        {{0, 0, 1, 0}, 111194, 0, "1 degree north"},
        {{0, 0, -1, 0}, 111194, 180, "1 degree south"},
        {{48, 11, 48, 11.01}, 744, 90, "0.01 degree east at 48 N"},
        {{10, 170, 10, -170}, 2189764, 88, "across the date line the target lies east"},
        {{10, -170, 10, 170}, 2189764, 272, "across the date line the other way"},
        {{48, 11, 90, -120}, 4670167, 0, "north pole from anywhere"},
        {{48, 11, -90, 60}, 15344833, 180, "south pole from anywhere"},
        {{48, 11, 52.5, 13.4}, 528595, 18, "Munich area to Berlin area"},
        {{-33.9, 18.4, 51.5, -0.1}, 9666503, 349, "southern to northern hemisphere"},
        {{0, 0, 10, -0.01}, 1111945, 360, "just west of north reads 360"},
    };
    for (const Case& c : cases) {
        Compute(c.leg);
        EXPECT_EQ(navState.targetDistance, c.distance) << c.legend;
        EXPECT_EQ(navState.targetCourse, c.course) << c.legend;
    }
}

TEST_F(GreatCircleTest, BeforeAnyFixTheDistanceIsFromTheNorthPole) {
    navState.targetColat = 42.0;
    navState.targetWest = -11.0;
    ComputeCourseDistance();
    EXPECT_EQ(navState.targetDistance, static_cast<int32_t>(42.0 * DegToRad * EarthRadius + 0.5));
    EXPECT_EQ(navState.targetCourse, 180);
}

TEST_F(GreatCircleTest, AntipodalTargetHasHalfTheCircumferenceAndNoCourse) {
    // Antipodal in the routine's own arithmetic: angles that are exactly pi apart once
    // multiplied by DegToRad.
    const double halfTurn = std::numbers::pi / DegToRad;  // [deg] a little under 180
    navState.fixColat = halfTurn / 2;
    navState.fixWest = 0.0;
    navState.targetColat = halfTurn / 2;
    navState.targetWest = halfTurn;
    ComputeCourseDistance();
    EXPECT_EQ(navState.targetDistance, 20014999);
    EXPECT_EQ(navState.targetCourse, 0);

    navState.fixColat = 0.0;
    navState.targetColat = halfTurn;
    navState.targetWest = 33.0;
    ComputeCourseDistance();
    EXPECT_EQ(navState.targetDistance, 20014999);
    EXPECT_EQ(navState.targetCourse, 0);

    // A real leg of exactly half an earth radius keeps its course: with the antipodal case
    // reported as half the circumference, that distance marks nothing.
    navState.fixColat = 90.0;
    navState.fixWest = 0.0;
    navState.targetColat = 90.0;
    navState.targetWest = -0.5 / DegToRad;
    ComputeCourseDistance();
    EXPECT_EQ(navState.targetDistance, 3185486);
    EXPECT_EQ(navState.targetCourse, 90);

    // Nearly antipodal in degrees is an ordinary, if long, leg.
    Compute({0, 0, 0, 180});
    EXPECT_EQ(navState.targetDistance, 20014996);
}

TEST_F(GreatCircleTest, NonFiniteInputGivesZeroNotUndefinedBehaviour) {
    navState.fixColat = std::numeric_limits<double>::quiet_NaN();
    ComputeCourseDistance();
    EXPECT_EQ(navState.targetDistance, 0);
    EXPECT_EQ(navState.targetCourse, 0);
}

TEST_F(GreatCircleTest, DistanceFromOneFixIsTheDistanceTheFullRoutineStores) {
    // A deterministic spread of pairs over the sphere, with the cases the routine treats
    // apart: the same point, the antipode, across the date line, the poles, beyond +-180.
    // clang-format off
    std::vector<Leg> legs = {
        {48.0, 10.0, 48.0, 10.0},  {48.0, 10.0, -48.0, -170.0}, {10.0, 179.9, 10.0, -179.9},
        {90.0, 0.0, -90.0, 0.0},   {0.0, 0.0, 0.0, 180.0},      {50.0, 10.0, 50.0001, 10.0},
        {-33.9, 18.4, 51.5, -0.1}, {0.0, 350.0, 0.0, -350.0},
    };
    // clang-format on
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 2000; ++i)
        legs.push_back(
            {next() * 180 - 90, next() * 360 - 180, next() * 180 - 90, next() * 360 - 180});
    for (const Leg& leg : legs) {
        Compute(leg);
        const GreatCircleFrom from(90.0 - leg.fixLat, -leg.fixLon);
        EXPECT_EQ(from.distanceTo(90.0 - leg.targetLat, -leg.targetLon), navState.targetDistance)
            << leg.fixLat << " " << leg.fixLon << " -> " << leg.targetLat << " " << leg.targetLon;
    }
}
