// The route's list: indices always equal to positions, the editor's moves and deletion, and
// stepping as the route panel follows a route.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "route/RouteModel.h"

using namespace marvenna;

namespace {

// Builds small routes of titled waypoints and checks that every edit leaves indices, links, ends
// and count in agreement. RouteOf makes the starting route, and Titles reads the resulting order
// while checking the structure, so comparing its result with an expected Order tests both at once.
// Two parameterized suites cover moving or removing one waypoint and stepping with or without the
// loop flag. The remaining tests cover the empty route, ownership on unlinking, waypoints of
// another route and removal of unreadable ones.
Route RouteOf(std::initializer_list<const char16_t*> titles) {
    Route route;
    for (const char16_t* t : titles) {
        Waypoint w;
        w.title = t;
        // The explicit std::u16string starts the concatenation, since two character pointers
        // cannot be added; title A gives the path /w/A.pos.
        w.path = std::u16string(u"/w/") + t + u".pos";
        route.append(std::move(w));
    }
    return route;
}

// Titles from first to last, each checked against its index and its neighbours' links.
std::vector<std::u16string> Titles(const Route& route) {
    std::vector<std::u16string> titles;
    // Trails one waypoint behind the walk. Null at first, so the first waypoint must have no
    // predecessor; after the loop it is the last one visited, or null for an empty route, and must
    // equal last().
    const Waypoint* before = nullptr;
    for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w)) {
        EXPECT_EQ(w->index, static_cast<int32_t>(titles.size())) << "index of " << titles.size();
        EXPECT_EQ(route.previous(*w), before);
        EXPECT_EQ(route.at(w->index), w);
        titles.push_back(w->title);
        before = w;
    }
    EXPECT_EQ(route.last(), before);
    EXPECT_EQ(route.count(), static_cast<int32_t>(titles.size()));
    return titles;
}

using Order = std::vector<std::u16string>;

}  // namespace

TEST(RouteModel, AnEmptyRouteHasNoEndsAndAppendNumbersInOrder) {
    Route route;
    EXPECT_EQ(route.first(), nullptr);
    EXPECT_EQ(route.last(), nullptr);
    EXPECT_EQ(route.at(0), nullptr);
    EXPECT_TRUE(route.isEmpty());
    route = RouteOf({u"A", u"B", u"C"});
    EXPECT_EQ(Titles(route), (Order{u"A", u"B", u"C"}));
    // With three waypoints the valid indices are 0 to 2, so 3 is just past the end; an index out
    // of range gives null on either side.
    EXPECT_EQ(route.at(3), nullptr);
    EXPECT_EQ(route.at(-1), nullptr);
}

TEST(RouteModel, ClearReleasesTheWaypointsAndKeepsTheHeader) {
    Route route = RouteOf({u"A", u"B"});
    route.name = u"tour";
    route.toNext = true;
    route.toNextRadius = 150;
    route.loop = true;
    route.clear();
    EXPECT_EQ(route.count(), 0);
    EXPECT_EQ(route.first(), nullptr);
    EXPECT_EQ(route.name, u"tour");
    EXPECT_EQ(route.toNextRadius, 150);
    EXPECT_TRUE(route.toNext && route.loop);
}

// Each row: a route of A, B, C, an operation on one waypoint, and the order afterwards.
struct MoveCase {
    const char* legend;
    // Index of the waypoint before the operation: 0 is A, 1 is B and 2 is C.
    int target;
    enum { Up, Down, Remove } op;
    // The expected return value: false when a move would pass an end, in which case the order
    // stays as it was.
    bool changed;
    Order after;
};

class RouteMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(RouteMoves, KeepIndicesEqualToPositions) {
    const MoveCase& c = GetParam();
    Route route = RouteOf({u"A", u"B", u"C"});
    Waypoint* w = route.at(c.target);
    ASSERT_NE(w, nullptr);
    // A copy, not a reference, so that the later comparison is with the title from before the
    // operation.
    const std::u16string title = w->title;
    bool changed = false;
    switch (c.op) {
        case MoveCase::Up:
            changed = route.moveUp(*w);
            break;
        case MoveCase::Down:
            changed = route.moveDown(*w);
            break;
        case MoveCase::Remove:
            changed = route.remove(*w);
            break;
    }
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(Titles(route), c.after);
    // After Remove the waypoint has left the route, so w must not be read again.
    if (c.op != MoveCase::Remove) {
        EXPECT_EQ(w->title, title) << "the same object, moved";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteMoves,
    ::testing::Values(
        MoveCase{"B up swaps it with A", 1, MoveCase::Up, true, {u"B", u"A", u"C"}},
        MoveCase{"C up lands between A and B", 2, MoveCase::Up, true, {u"A", u"C", u"B"}},
        MoveCase{"the first up does nothing", 0, MoveCase::Up, false, {u"A", u"B", u"C"}},
        MoveCase{"A down swaps it with B", 0, MoveCase::Down, true, {u"B", u"A", u"C"}},
        MoveCase{"B down becomes the last", 1, MoveCase::Down, true, {u"A", u"C", u"B"}},
        MoveCase{"the last down does nothing", 2, MoveCase::Down, false, {u"A", u"B", u"C"}},
        MoveCase{"removing the first", 0, MoveCase::Remove, true, {u"B", u"C"}},
        MoveCase{"removing the middle", 1, MoveCase::Remove, true, {u"A", u"C"}},
        MoveCase{"removing the last", 2, MoveCase::Remove, true, {u"A", u"B"}}),
    [](const auto& row) {
        // The legend becomes part of the test's name, where spaces are not allowed: "removing the
        // last" turns into removing_the_last. Legends must therefore stay distinct after the
        // replacement.
        std::string name = row.param.legend;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for negative char values.
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

TEST(RouteModel, RemovingTheOnlyWaypointLeavesNoEnds) {
    Route route = RouteOf({u"A"});
    // The sole waypoint is both first and last, so removing it has to reset both ends.
    ASSERT_TRUE(route.remove(*route.first()));
    EXPECT_EQ(route.count(), 0);
    EXPECT_EQ(route.first(), nullptr);
    EXPECT_EQ(route.last(), nullptr);
}

TEST(RouteModel, UnlinkAndInsertBeforeHandOverTheSameWaypoint) {
    Route route = RouteOf({u"A", u"B", u"C", u"D"});
    Waypoint* c = route.at(2);
    // Ownership passes to `taken`, which keeps the waypoint alive, and `c` valid, while it is in
    // no route.
    std::unique_ptr<Waypoint> taken = route.unlink(*c);
    ASSERT_EQ(taken.get(), c);
    EXPECT_EQ(Titles(route), (Order{u"A", u"B", u"D"}));
    // In front of the first, it becomes the first.
    route.insertBefore(std::move(taken), route.first());
    EXPECT_EQ(Titles(route), (Order{u"C", u"A", u"B", u"D"}));
    // Without another, at the end.
    route.insertBefore(route.unlink(*route.at(1)), nullptr);
    // Index 1 of C, A, B, D was A; it is unlinked and appended, and the others close up.
    EXPECT_EQ(Titles(route), (Order{u"C", u"B", u"D", u"A"}));
    EXPECT_EQ(route.first(), c);
}

TEST(RouteModel, AWaypointOfAnotherRouteIsNotTouched) {
    Route editor = RouteOf({u"A", u"B"});
    Route followed = RouteOf({u"X", u"Y"});
    // Its index, 1, also exists in `editor`, where it belongs to B. A lookup by index alone would
    // act on B, so these calls must tell the waypoints apart by identity.
    Waypoint& foreign = *followed.at(1);
    EXPECT_FALSE(editor.contains(foreign));
    EXPECT_EQ(editor.unlink(foreign), nullptr);
    EXPECT_FALSE(editor.moveUp(foreign));
    EXPECT_FALSE(editor.remove(foreign));
    EXPECT_EQ(editor.next(*followed.at(0)), nullptr) << "index 0 of another route";
    EXPECT_EQ(editor.step(&foreign, true), nullptr);
    EXPECT_EQ(Titles(editor), (Order{u"A", u"B"}));
    EXPECT_EQ(Titles(followed), (Order{u"X", u"Y"}));
}

// Each row: from waypoint `from` of A, B, C, one step, with or without loop.
struct StepCase {
    const char* legend;
    int from;
    bool forward;
    bool loop;
    // Index of the waypoint that the step must return. Without loop, a step past an end returns
    // the starting waypoint, not null; with loop, forward from 2 gives 0 and backward from 0 gives
    // 2.
    int expected;
};

class RouteSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(RouteSteps, FollowTheLoopFlagAtTheEnds) {
    const StepCase& c = GetParam();
    Route route = RouteOf({u"A", u"B", u"C"});
    route.loop = c.loop;
    // This suite has no name generator, so the legend is printed on failure to identify the row.
    EXPECT_EQ(route.step(route.at(c.from), c.forward), route.at(c.expected)) << c.legend;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteSteps,
    ::testing::Values(StepCase{"forward in the middle", 1, true, false, 2},
                      StepCase{"backward in the middle", 1, false, false, 0},
                      StepCase{"forward at the last stays", 2, true, false, 2},
                      StepCase{"backward at the first stays", 0, false, false, 0},
                      StepCase{"forward at the last loops", 2, true, true, 0},
                      StepCase{"backward at the first loops", 0, false, true, 2}));

TEST(RouteModel, StepWithoutACurrentWaypointGivesNone) {
    Route route = RouteOf({u"A"});
    // Loop is on to show that even then a null current waypoint does not start at an end.
    route.loop = true;
    EXPECT_EQ(route.step(nullptr, true), nullptr);
    EXPECT_EQ(route.step(route.first(), true), route.first()) << "one waypoint loops onto itself";
}

TEST(RouteModel, RemovingTheUnreadableKeepsTheOthersInOrderAtTheSamePlaceInMemory) {
    Route route = RouteOf({u"A", u"x", u"B", u"y", u"z", u"C"});
    // All are marked before anything is removed, so these are still the original indices of x, y
    // and z; y and z are adjacent, which covers two removals in a row.
    for (const int32_t i : {1, 3, 4}) route.at(i)->readable = false;
    const Waypoint* b = route.at(2);
    EXPECT_EQ(route.removeUnreadable(), 3);
    EXPECT_EQ(Titles(route), (Order{u"A", u"B", u"C"}));
    // B moves from index 2 to 1 but stays the same object, so pointers to the waypoints that
    // remain stay valid.
    EXPECT_EQ(route.at(1), b);
    EXPECT_EQ(route.removeUnreadable(), 0);
    // Now all three are marked, so the removal takes both ends and must leave an empty route.
    route.first()->readable = false;
    route.last()->readable = false;
    route.at(1)->readable = false;
    EXPECT_EQ(route.removeUnreadable(), 3);
    EXPECT_TRUE(route.isEmpty());
}
