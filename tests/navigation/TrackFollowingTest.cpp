// The rules of track following on a straight track: point i lies at metre pos[i] of a line,
// the fix at metre `fix`, so the distance to point i is |pos[i] - fix|.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "navigation/TrackFollowing.h"

using namespace marvenna;

namespace {

struct LineTrack {
    std::vector<int32_t> pos;
    int32_t fix = 0;
    std::vector<size_t> targets;  // every point made the target, in order

    TrackTargetSetter setter() {
        return [this](size_t i) {
            targets.push_back(i);
            return std::abs(pos.at(i) - fix);
        };
    }
    int32_t distanceTo(size_t i) const { return std::abs(pos.at(i) - fix); }
};

// Points every 300 m: 0, 300, ..., 2700.
LineTrack EvenTrack() {
    LineTrack t;
    for (int i = 0; i < 10; ++i) t.pos.push_back(300 * i);
    return t;
}

}  // namespace

TEST(TrackFollowing, AcquireTakesAnEndOrTheNearestPointWithTiesToTheLowerIndex) {
    LineTrack t{{0, 100, 500, 900, 500, 1200}, 500, {}};
    TrackFollowing f;
    f.nearest = false;
    EXPECT_EQ(AcquireTrackPoint(f, t.pos.size(), t.setter()), 500);
    EXPECT_EQ(f.pointIndex, 0u);
    f.back = true;
    EXPECT_EQ(AcquireTrackPoint(f, t.pos.size(), t.setter()), 700);
    EXPECT_EQ(f.pointIndex, 5u);
    f.nearest = true;  // points 2 and 4 are both 0 m away: the lower index wins, either way
    f.distanceGrowth = 55;
    t.targets.clear();
    EXPECT_EQ(AcquireTrackPoint(f, t.pos.size(), t.setter()), 0);
    EXPECT_EQ(f.pointIndex, 2u);
    EXPECT_EQ(f.distanceGrowth, 0);
    EXPECT_EQ(f.lastDistance, 0);
    EXPECT_EQ(t.targets, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 2}));  // each once, then the choice
}

TEST(TrackFollowing, ForwardsPassesEveryPointWithinTheRadiusInOneStep) {
    LineTrack t{{0, 1000, 2000, 3000, 4000, 5000, 5050, 5100, 5200, 7000}, 5050, {}};
    TrackFollowing f;
    f.pointIndex = 5;
    f.lastDistance = t.distanceTo(5);  // 50
    const TrackAdvance a = AdvanceTrackPoint(f, t.pos.size(), t.distanceTo(5), t.setter());
    EXPECT_FALSE(a.switchOff);
    EXPECT_FALSE(a.reacquired);
    EXPECT_EQ(f.pointIndex, 8u);
    EXPECT_EQ(t.targets, (std::vector<size_t>{6, 7, 8}));
    EXPECT_EQ(f.lastDistance, 150);
    EXPECT_EQ(f.distanceGrowth, 100);  // 150 - 50: not more than the radius
}

TEST(TrackFollowing, ForwardsEndsAtTheLastPointAndLeavesItTheTarget) {
    LineTrack t = EvenTrack();
    TrackFollowing f;
    f.pointIndex = 9;
    t.fix = 2700;
    const TrackAdvance a = AdvanceTrackPoint(f, t.pos.size(), 0, t.setter());
    EXPECT_TRUE(a.switchOff);
    EXPECT_TRUE(t.targets.empty());  // nothing measured after the end: the target stays point 9
}

TEST(TrackFollowing, BackwardsEndsAsSoonAsTheFirstPointBecomesTheTarget) {
    LineTrack t = EvenTrack();
    TrackFollowing f;
    f.back = true;
    f.pointIndex = 9;
    f.lastDistance = 250;
    t.fix = 2700;
    TrackAdvance a = AdvanceTrackPoint(f, t.pos.size(), 0, t.setter());
    EXPECT_FALSE(a.switchOff);
    EXPECT_EQ(f.pointIndex, 8u);
    t.fix = 300;  // at point 1
    f.pointIndex = 1;
    f.lastDistance = 0;
    t.targets.clear();
    a = AdvanceTrackPoint(f, t.pos.size(), 0, t.setter());
    EXPECT_TRUE(a.switchOff);
    EXPECT_EQ(f.pointIndex, 0u);
    EXPECT_EQ(t.targets, std::vector<size_t>{0});
    EXPECT_FALSE(a.reacquired);  // 300 m more than before, but following has ended
}

TEST(TrackFollowing, GrowthBeyondTheRadiusReacquiresAndDecreasesCountAgainstIt) {
    LineTrack t = EvenTrack();
    TrackFollowing f;
    f.nearest = false;
    f.pointIndex = 4;  // at 1200 m
    t.fix = 1000;
    f.lastDistance = 200;
    // Away by 60, back by 30, away by 60: 90 in total, not yet beyond 100.
    for (int32_t fix : {940, 970, 910}) {
        t.fix = fix;
        EXPECT_FALSE(AdvanceTrackPoint(f, t.pos.size(), t.distanceTo(4), t.setter()).reacquired);
    }
    EXPECT_EQ(f.distanceGrowth, 90);
    // Coming closer never takes the total below 0.
    t.fix = 1100;
    AdvanceTrackPoint(f, t.pos.size(), t.distanceTo(4), t.setter());
    EXPECT_EQ(f.distanceGrowth, 0);
    t.fix = 1000;  // 100 m of growth: not more than the radius
    EXPECT_FALSE(AdvanceTrackPoint(f, t.pos.size(), t.distanceTo(4), t.setter()).reacquired);
    t.fix = 999;  // 101 m: without "nearest" the first point again
    const TrackAdvance a = AdvanceTrackPoint(f, t.pos.size(), t.distanceTo(4), t.setter());
    EXPECT_TRUE(a.reacquired);
    EXPECT_EQ(f.pointIndex, 0u);
    EXPECT_EQ(a.entryDistance, 999);
    EXPECT_EQ(f.lastDistance, 999);
    EXPECT_EQ(f.distanceGrowth, 0);
}

TEST(TrackFollowing, AnAdvanceToAFarPointReacquiresAtOnce) {
    // The growth is measured against the distance to the former target.
    LineTrack t{{0, 50, 400}, 40, {}};
    TrackFollowing f;
    f.pointIndex = 1;
    f.lastDistance = 10;
    const TrackAdvance a = AdvanceTrackPoint(f, 3, 10, t.setter());
    EXPECT_TRUE(a.reacquired);    // 360 - 10 > 100
    EXPECT_EQ(f.pointIndex, 1u);  // nearest to the fix at 40 m
}

TEST(TrackFollowing, APointIndexBeyondAShorterTrackEndsFollowingWithoutReadingIt) {
    LineTrack t{{0, 300}, 0, {}};
    TrackFollowing f;
    f.pointIndex = 7;
    EXPECT_TRUE(AdvanceTrackPoint(f, 2, 5, t.setter()).switchOff);
    EXPECT_TRUE(AdvanceTrackPoint(f, 0, 5, t.setter()).switchOff);
    EXPECT_TRUE(t.targets.empty());
}

TEST(TrackFollowing, EntryDistanceText) {
    struct Row {
        int32_t distance;
        const char* text;
    };
    for (const Row& r : {Row{12345, "12,345 Km"}, Row{999, "0,999 Km"}, Row{0, "0,000 Km"},
                         Row{1000, "1,000 Km"}, Row{20015000, "20015,000 Km"}}) {
        EXPECT_EQ(EntryDistanceText(r.distance), r.text);
    }
}

TEST(TrackFollowing, WithAMeasureTheScanMakesOnlyTheChosenPointTheTarget) {
    LineTrack t{{900, 100, 40, 500, 40}, 60, {}};
    std::vector<size_t> measured;
    const TrackDistance measure = [&](size_t i) {
        measured.push_back(i);
        return t.distanceTo(i);
    };
    TrackFollowing f;
    f.back = true;  // "nearest" chooses whatever the direction
    EXPECT_EQ(AcquireTrackPoint(f, t.pos.size(), t.setter(), measure), 20);
    EXPECT_EQ(f.pointIndex, 2u);
    EXPECT_EQ(measured, (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(t.targets, std::vector<size_t>{2});
    // Without "nearest" nothing is measured: the end is made the target.
    f.nearest = false;
    measured.clear();
    t.targets.clear();
    EXPECT_EQ(AcquireTrackPoint(f, t.pos.size(), t.setter(), measure), 20);
    EXPECT_EQ(f.pointIndex, 4u);
    EXPECT_TRUE(measured.empty());
}

TEST(TrackFollowing, AReacquirerGivenRunsInsteadOfTheScan) {
    LineTrack t = EvenTrack();
    TrackFollowing f;
    f.pointIndex = 4;
    f.lastDistance = 200;
    t.fix = 1000;
    int runs = 0;
    const TrackAdvance a = AdvanceTrackPoint(f, t.pos.size(), 450, t.setter(), [&] {
        ++runs;
        f.pointIndex = 3;
        f.lastDistance = 100;
        return 100;
    });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(a.reacquired);
    EXPECT_EQ(a.entryDistance, 100);
    EXPECT_EQ(f.lastDistance, 100);
    EXPECT_TRUE(t.targets.empty());
}
