// The Navigate screen: opening and closing the panels, the mode buttons' colours and top
// row, the locks between track and route following, "MAP"/"HSI"/"Main", and the update hook.

#include <cstring>

#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "gps/UpdateFanOut.h"
#include "resources/NavigateLayout.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"
#include "tests/navigation/NavigationFixture.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::navigatescreen;

using NavigateScreenTest = NavigationTest;

// Which panels are open, as flags and as shown windows.
struct Open {
    // Five bools filled by position: goTo, glideSlope, obs, track, route. The same order numbers
    // the panels in `open()`, the rows of `only` and both axes of `canFollow`. Reordering the
    // members would still compile and would silently shift those expectations.
    bool goTo, glideSlope, obs, track, route;
    // Comparing whole states means that a second panel wrongly left open fails the check, not just
    // a missing one.
    bool operator==(const Open&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Open`; otherwise a failure would show the struct's raw bytes.
void PrintTo(const Open& o, std::ostream* out) {
    *out << "{goTo " << o.goTo << ", gs " << o.glideSlope << ", obs " << o.obs << ", track "
         << o.track << ", route " << o.route << "}";
}

// Reads the same state twice: `flags()` from the shared `NavModes`, `windows()` from the dialogs
// themselves. A show method that updated one and forgot the other would make the two disagree.
class NavigatePanelsTest : public NavigationTest {
protected:
    Open flags() const {
        return {modes.goToShown, modes.glideSlopeShown, modes.obsShown, modes.trackShown,
                modes.routeShown};
    }
    Open windows() const {
        return {goTo->isVisible(), glideSlope->isVisible(), obs->isVisible(), track->isVisible(),
                route->isVisible()};
    }
    // Calls the show methods directly instead of pressing buttons, so OBS and glide slope can be
    // opened even while the top row hides their buttons, as it does after start-up. A number
    // outside 0 to 4 opens nothing.
    void open(int which) {
        switch (which) {
        case 0: nav->showGoTo(true); break;
        case 1: nav->showGlideSlope(true); break;
        case 2: nav->showObs(true); break;
        case 3: nav->showTrack(true); break;
        case 4: nav->showRoute(true); break;
        }
    }
};

TEST_F(NavigatePanelsTest, OpeningAPanelClosesTheOthersThatCouldBeOpenWithIt) {
    // `only[i]` is the state in which panel i alone is open, with i numbered as in `open()`.
    const Open only[] = {{true, false, false, false, false}, {false, true, false, false, false},
                         {false, false, true, false, false}, {false, false, false, true, false},
                         {false, false, false, false, true}};
    // Opening the go-to panel closes any other; the OBS and glide slope panels close each
    // other and the go-to panel, the track and route panels likewise. (The top row never
    // offers "OBS" or "GS" beside an open track or route panel, nor the reverse.)
    const bool canFollow[5][5] = {
        {true, true, true, true, true},     // go-to, then ...
        {true, true, true, false, false},   // glide slope
        {true, true, true, false, false},   // OBS
        {true, false, false, true, true},   // track
        {true, false, false, true, true},   // route
    };
    for (int first = 0; first < 5; ++first) {
        for (int second = 0; second < 5; ++second) {
            // Leaves 17 of the 25 pairs. The diagonal is among them, so showing a panel that is
            // already open must keep it open rather than toggle it.
            if (!canFollow[first][second]) continue;
            SCOPED_TRACE(::testing::Message() << "open " << first << " then " << second);
            open(first);
            open(second);
            EXPECT_EQ(flags(), only[second]);
            EXPECT_EQ(windows(), only[second]);
            nav->showGoTo(true);  // closes whatever is open, then itself
            nav->showGoTo(false);
            // The pairs share one fixture, so a panel still open here would spoil the starting
            // state of the next pair.
            EXPECT_EQ(windows(), (Open{false, false, false, false, false}));
        }
    }
}

// Nothing has been pressed and go-to is off, which gives the row with track and route and hides
// OBS and glide slope.
TEST_F(NavigateScreenTest, StartsWithTheTrackRowAndAllModeButtonsRed) {
    EXPECT_FALSE(nav->isControlShown(ids::ObsButton));
    EXPECT_FALSE(nav->isControlShown(ids::GlideSlopeButton));
    for (int id : {ids::GoToButton, ids::TrackButton, ids::RouteButton}) {
        EXPECT_TRUE(nav->isControlShown(id));
        EXPECT_EQ(FaceOf(*nav, id), ToColour(palette.RedBrush.brush)) << id;
    }
    EXPECT_EQ(PixelOf(*nav, platform::BackgroundId, 120, 60),
              ToColour(palette.BlueBrush.brush));
}

TEST_F(NavigateScreenTest, NavToTwiceOpensYellowAndClosesToTheGoToStateColour) {
    // Running both states shows that the closing colour is taken from `goToStateBrush`; a fixed
    // red would pass with go-to off and fail with it on.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "go-to on" : "go-to off");
        // Flag and brush are set together by hand, because this test does not go through the go-to
        // switch.
        modes.navOn = on;
        modes.goToStateBrush = on ? palette.GreenBrush.brush : palette.RedBrush.brush;
        ASSERT_TRUE(Press(*nav, ids::GoToButton));
        EXPECT_TRUE(goTo->isVisible());
        EXPECT_EQ(FaceOf(*nav, ids::GoToButton), ToColour(palette.YellowBrush.brush));
        tapControl(*nav, ids::GoToButton);  // where the user taps, above the open panel
        EXPECT_FALSE(goTo->isVisible());
        EXPECT_FALSE(modes.goToShown);
        EXPECT_EQ(FaceOf(*nav, ids::GoToButton), ToColour(modes.goToStateBrush));
    }
}

// The OBS row needs two things at once: go-to switched on, and a go-to, OBS or glide slope panel
// open. The steps change one condition at a time: panel open with go-to off gives the track row,
// switching go-to on gives the OBS row, and closing the last panel with go-to still on gives the
// track row again.
TEST_F(NavigateScreenTest, TheTopRowFollowsGoToAndTheOpenPanel) {
    ASSERT_TRUE(Press(*nav, ids::GoToButton));
    EXPECT_TRUE(nav->isControlShown(ids::TrackButton)) << "go-to still off";
    EXPECT_TRUE(nav->isControlShown(ids::RouteButton));
    EXPECT_FALSE(nav->isControlShown(ids::ObsButton));

    // The row has to change while the panel stays open, without the panel being reopened or the
    // screen shown again.
    goTo->switchGoTo(true);
    EXPECT_FALSE(nav->isControlShown(ids::TrackButton));
    EXPECT_FALSE(nav->isControlShown(ids::RouteButton));
    EXPECT_TRUE(nav->isControlShown(ids::ObsButton));
    EXPECT_TRUE(nav->isControlShown(ids::GlideSlopeButton));

    tapControl(*nav, ids::ObsButton);  // opens the OBS panel: the row stays
    EXPECT_TRUE(obs->isVisible());
    EXPECT_TRUE(nav->isControlShown(ids::GlideSlopeButton));
    // Going straight from OBS to glide slope must hide the OBS panel and also repaint its button
    // from yellow to its state colour, which the checks below cover.
    tapControl(*nav, ids::GlideSlopeButton);
    EXPECT_TRUE(glideSlope->isVisible());
    EXPECT_FALSE(obs->isVisible());
    EXPECT_EQ(FaceOf(*nav, ids::GlideSlopeButton), ToColour(palette.YellowBrush.brush));
    EXPECT_EQ(FaceOf(*nav, ids::ObsButton), ToColour(modes.obsStateBrush));

    // Go-to is still on here, so it is the closing of the panel alone that brings the track row
    // back.
    tapControl(*nav, ids::GlideSlopeButton);  // nothing open any more: the track row
    EXPECT_TRUE(nav->isControlShown(ids::TrackButton));
    EXPECT_TRUE(nav->isControlShown(ids::RouteButton));
    EXPECT_FALSE(nav->isControlShown(ids::ObsButton));
    EXPECT_FALSE(nav->isControlShown(ids::GlideSlopeButton));
}

// Each half turns one kind of following on by setting its flag, then presses the other mode's
// button and its own.
TEST_F(NavigateScreenTest, RouteFollowingLocksTheTrackButtonAndTrackFollowingTheRouteButton) {
    modes.routeOn = true;
    // The press itself is expected to go through; the lock shows in the panel staying shut and
    // `trackShown` staying false.
    ASSERT_TRUE(Press(*nav, ids::TrackButton));
    EXPECT_FALSE(modes.trackShown);
    EXPECT_FALSE(track->isVisible());
    ASSERT_TRUE(Press(*nav, ids::RouteButton));
    EXPECT_TRUE(route->isVisible()) << "its own button still works";
    // Closes the route panel again. The second half expects `routeShown` to be false after a
    // locked press, so it must not start with the panel open.
    ASSERT_TRUE(Press(*nav, ids::RouteButton));

    modes.routeOn = false;
    modes.trackOn = true;
    ASSERT_TRUE(Press(*nav, ids::RouteButton));
    EXPECT_FALSE(modes.routeShown);
    EXPECT_FALSE(route->isVisible());
    ASSERT_TRUE(Press(*nav, ids::TrackButton));
    EXPECT_TRUE(track->isVisible());
}

// Unlike the go-to, OBS and glide slope panels, which leave "Main" reachable, the track panel
// takes "Main" away along with "MAP" and "HSI".
TEST_F(NavigateScreenTest, TheTrackPanelHidesMainAndClosingItShowsMainAgain) {
    ASSERT_TRUE(Press(*nav, ids::TrackButton));
    EXPECT_TRUE(track->isVisible());
    EXPECT_FALSE(nav->isControlShown(ids::BackButton));
    EXPECT_FALSE(nav->isControlShown(ids::MapButton));
    EXPECT_FALSE(nav->isControlShown(ids::HsiButton));
    EXPECT_EQ(FaceOf(*nav, ids::TrackButton), ToColour(palette.YellowBrush.brush));
    // A tap by position, so it also shows that the open track panel does not cover the button that
    // closes it.
    tapControl(*nav, ids::TrackButton);
    EXPECT_FALSE(track->isVisible());
    EXPECT_TRUE(nav->isControlShown(ids::BackButton));
    EXPECT_TRUE(nav->isControlShown(ids::MapButton));
    EXPECT_TRUE(nav->isControlShown(ids::HsiButton));
}

TEST_F(NavigatePanelsTest, AGoToObsOrGlideSlopePanelTakesMapAndHsiButLeavesMainReachable) {
    modes.navOn = true;
    // Nothing closes a panel between rounds: "Main" leaves it open, `nav->show()` brings it back,
    // and the next `open()` replaces it. That works because 0, 1, 2 is an order in which each
    // panel closes the one before.
    for (int which : {0, 1, 2}) {
        SCOPED_TRACE(which);
        open(which);
        EXPECT_FALSE(nav->isControlShown(ids::MapButton));
        EXPECT_FALSE(nav->isControlShown(ids::HsiButton));
        // An ASSERT, since the rectangle and the tap below mean nothing for a hidden button.
        ASSERT_TRUE(nav->isControlShown(ids::BackButton));
        // The panel lies inside the screen and below the top row; "Main" below the panel's
        // frame and within the screen.
        const platform::PixelRect row = nav->controlRect(ids::GoToButton);
        const platform::PixelRect main = nav->controlRect(ids::BackButton);
        // The casts give the branches of the conditional one common type; pointers to three
        // different panel classes would not compile together.
        platform::Dialog* panel = which == 0 ? static_cast<platform::Dialog*>(goTo.get())
                                  : which == 1 ? static_cast<platform::Dialog*>(glideSlope.get())
                                               : static_cast<platform::Dialog*>(obs.get());
        const platform::PixelRect p = panel->rect();
        // Measured at the frame, 8 layout units below the panel's top, so the panel's own
        // rectangle may start higher than the lower edge of the button row.
        EXPECT_GE(p.y + panel->unitsToPixelsY(8), row.y + row.height) << "frame below the row";
        EXPECT_LE(p.x + p.width, nav->rect().width);
        // The frame ends 64 units down; "Main" has to start at or below that, or the panel would
        // cover part of it.
        EXPECT_GE(main.y, p.y + panel->unitsToPixelsY(64));
        EXPECT_LE(main.y + main.height, nav->rect().height);
        tapControl(*nav, ids::BackButton);  // lands on "Main", not on the panel
        EXPECT_FALSE(nav->isVisible());
        // "Main" has just hidden the screen; the next round needs it visible again.
        nav->show();
    }
}

TEST_F(NavigatePanelsTest, MainReturnsToItsPlaceWhenThePanelCloses) {
    // Taken before any panel opens, so this is the resting place that both checks compare with.
    const platform::PixelRect home = nav->controlRect(ids::BackButton);
    modes.navOn = true;
    nav->showGoTo(true);
    nav->showGoTo(false);
    EXPECT_EQ(nav->controlRect(ids::BackButton), home);
    nav->showObs(true);
    // Switches panels without closing the first. A move applied twice, or a home position saved
    // while "Main" was already shifted, would show up in the last check.
    nav->showGlideSlope(true);
    nav->showGlideSlope(false);
    EXPECT_EQ(nav->controlRect(ids::BackButton), home);
}

TEST_F(NavigateScreenTest, MapAndHsiOpenOverTheScreenTheirBackReturnsAndMainGoesBack) {
    struct Case {
        const char* legend;
        int button;
        platform::Dialog* target;
    } const cases[] = {{"MAP", ids::MapButton, map.get()}, {"HSI", ids::HsiButton, hsi.get()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ASSERT_TRUE(Press(*nav, c.button));
        EXPECT_TRUE(c.target->isVisible());
        EXPECT_TRUE(nav->isVisible()) << "the opener stays shown beneath";
        // The back stack gains one entry on opening and must be empty again after the return; an
        // entry left behind by "MAP" would make the count 2 in the "HSI" round.
        EXPECT_EQ(screenStack.count(), 1);
        GoBack(*c.target);  // the map's "return", a tap on an HSI readout
        EXPECT_FALSE(c.target->isVisible());
        EXPECT_TRUE(nav->hasFocus());
        EXPECT_EQ(screenStack.count(), 0);
    }
    ASSERT_TRUE(Press(*nav, ids::BackButton));
    EXPECT_FALSE(nav->isVisible());
}

// Hiding the screen must not clear `goToShown`, and showing it again must bring back the panel as
// well as the flag.
TEST_F(NavigateScreenTest, MainLeavesTheOpenPanelOpenForTheNextVisit) {
    ASSERT_TRUE(Press(*nav, ids::GoToButton));
    ASSERT_TRUE(Press(*nav, ids::BackButton));
    EXPECT_FALSE(nav->isVisible());
    nav->show();
    EXPECT_TRUE(modes.goToShown);
    EXPECT_TRUE(goTo->isVisible());
}

TEST_F(NavigateScreenTest, TheOkKeyDoesNothing) {
    nav->setFocus();
    PressOk(*nav);
    EXPECT_TRUE(nav->isVisible());
}

// ---- the update hook ----

struct SentenceCase {
    const char* text;
    // True if dispatching this sentence is expected to update `targetDistance` and `targetCourse`.
    bool recomputes;
};

class NavigateUpdateTest : public NavigationTest,
                           public ::testing::WithParamInterface<SentenceCase> {};

TEST_P(NavigateUpdateTest, OnlyAGgaRecomputesDistanceAndCourseEvenWhileHidden) {
    // The hook has to work from the fan-out alone, without the screen being on display.
    nav->hide();
    // The target one degree of longitude east of a fix on the equator.
    navState.fixColat = 90.0;
    navState.fixWest = 0.0;
    navState.targetColat = 90.0;
    // West is positive, so -1 lies one degree east of the fix; a colatitude of 90 is the equator.
    // The course must therefore be due east, 90.
    navState.targetWest = -1.0;
    const char* text = GetParam().text;
    const SentenceCode code = ParseSentence(text);
    navState.fixColat = 90.0;  // whatever the sentence carried, measure from here
    navState.fixWest = 0.0;
    // Hands the sentence to the fan-out directly, with the code the parser returned, so the test
    // needs no receiver.
    gps::updateFanOut.dispatchLive(code, text);
    if (GetParam().recomputes) {
        // On a sphere of radius 6371 km one degree is 6371000 * pi / 180 = 111194.9 m; the
        // expected value is that number cut to whole metres, not rounded to 111195.
        EXPECT_EQ(navState.targetDistance, 111194);
        EXPECT_EQ(navState.targetCourse, 90);
    } else {
        // Both fields start at 0, so 0 here means the hook left them alone.
        EXPECT_EQ(navState.targetDistance, 0);
        EXPECT_EQ(navState.targetCourse, 0);
    }
}

// The GGA has an empty position and fix quality 0 and must still recompute, while the RMC carries
// a full position and must not: the kind of sentence decides, not its content.
INSTANTIATE_TEST_SUITE_P(
    Sentences, NavigateUpdateTest,
    ::testing::Values(
        SentenceCase{"$GPGGA,123519,,,,,0,00,,,M,,M,,*47\r\n", true},
        SentenceCase{"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n", false},
        SentenceCase{"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
                     false},
        SentenceCase{"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n", false},
        SentenceCase{"$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n",
                     false}));

TEST_F(NavigateScreenTest, TheHookIsFirstInTheFanOutAndLeavesWithTheScreen) {
    ASSERT_TRUE(gps::updateFanOut.plugged(gps::UpdateHookSlot::Navigate));
    // Destroying the screen is what must unplug the hook, since a hook left in the fan-out would
    // call into a dead object.
    nav.reset();
    // Both the registration and the `screens` pointer still refer to the destroyed screen, so they
    // are cleared before TearDown runs. This form of the call is not handed the pointer, hence the
    // separate assignment.
    RegisterScreen(ScreenId::Navigate, nullptr);
    screens.navigate = nullptr;
    EXPECT_FALSE(gps::updateFanOut.plugged(gps::UpdateHookSlot::Navigate));
}

}  // namespace
}  // namespace marvenna::testing
