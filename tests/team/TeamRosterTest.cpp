// The team as this device knows it: a member's later report replaces the earlier, members
// by name, stale after three intervals (at least a minute), and the age texts.

#include "team/TeamRoster.h"

#include <gtest/gtest.h>

namespace marvenna::team {
namespace {

// Feeds small reports to a roster and checks what it remembers, when it calls a member stale, and
// how ages read. Reports are taken in batches with the time they were heard, so the tests set the
// clock themselves and never wait. Only name and latitude vary, the latitude serving to tell an
// earlier report from a later one.
TeamReport Of(const char* name, double lat) {
    return TeamReport{name, "", lat, 0, 0, 0, 0};
}

TEST(TeamRoster, LaterReportsReplaceEarlierOnesAndMembersKeepTheirNamesOrder) {
    TeamRoster roster(10);
    roster.take({Of("Charlie", 1), Of("Alpha", 2)}, 1000);
    // Alpha comes again with latitude 4 and time 5000, so both must change while the count stays
    // at three. Charlie is not in this batch and keeps 1000.
    roster.take({Of("Bravo", 3), Of("Alpha", 4)}, 5000);
    ASSERT_EQ(roster.members().size(), 3u);
    EXPECT_EQ(roster.members()[0].report.name, "Alpha");
    EXPECT_EQ(roster.members()[0].report.lat, 4);
    EXPECT_EQ(roster.members()[0].heardMs, 5000);
    EXPECT_EQ(roster.members()[1].report.name, "Bravo");
    EXPECT_EQ(roster.members()[2].report.name, "Charlie");
    EXPECT_EQ(roster.members()[2].heardMs, 1000);
    ASSERT_NE(roster.find("Bravo"), nullptr);
    EXPECT_EQ(roster.find("Delta"), nullptr);
}

TEST(TeamRoster, StaleAfterThreeIntervalsAndAtLeastAMinute) {
    struct Case {
        int32_t interval;
        int64_t staleAfter;
    };
    // Three intervals of 10 s are only 30000 ms, so the minute applies; 30 s gives 90000 ms.
    for (const Case& c : {Case{10, 60000}, Case{1, 60000}, Case{0, 60000}, Case{30, 90000}}) {
        TeamRoster roster(c.interval);
        roster.take({Of("A", 0)}, 0);
        // Heard at 0, the member's age equals the time passed in. The limit itself already counts
        // as stale.
        EXPECT_FALSE(roster.stale(roster.members()[0], c.staleAfter - 1)) << c.interval;
        EXPECT_TRUE(roster.stale(roster.members()[0], c.staleAfter)) << c.interval;
    }
}

TEST(TeamRoster, AgeTexts) {
    // Ages are cut down, not rounded, and a negative one reads as zero.
    EXPECT_EQ(AgeText(-5), "0 s");
    EXPECT_EQ(AgeText(59999), "59 s");
    EXPECT_EQ(AgeText(60000), "1 min");
    EXPECT_EQ(AgeText(3599999), "59 min");
    EXPECT_EQ(AgeText(3600000), "1 h");
    EXPECT_EQ(AgeText(86400000), "1 d");
}

}  // namespace
}  // namespace marvenna::team
