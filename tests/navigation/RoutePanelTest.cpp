// Route following: "Load File" of route files written here by hand (as an independent writer
// would), switching on and off with its side effects on go-to navigation and the map,
// stepping with the loop rule, the automatic advance within the route's radius, and the
// waypoints on the map's surface.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Coordinates.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "map/WaypointOverlay.h"
#include "platform/widgets/Services.h"
#include "resources/Commands.h"
#include "resources/GoToPanelLayout.h"
#include "resources/NavigateLayout.h"
#include "resources/ObsPanelLayout.h"
#include "resources/RoutePanelLayout.h"
#include "screenbase/Palette.h"
#include "tests/navigation/NavigationFixture.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::routepanel;
namespace navids = resources::navigatescreen;

// Three positions: A at 48° N 10° E (500 m), B 0.1° east of it with an OBS course of 270
// (510 m above a separation of 0), C 0.1° north of B (520 m).
constexpr const char* LineA = "$GPHOM,01000.0000,E,4800.0000,N,500,0,0,0*12\r\n";
constexpr const char* LineB = "$GPHOM,01006.0000,E,4800.0000,N,510,0,1,270*12\r\n";
constexpr const char* LineC = "$GPHOM,01006.0000,E,4806.0000,N,520,0,0,0*12\r\n";
// Their internal forms: colatitude, west longitude [deg].
constexpr double ColatA = 42.0, WestA = -10.0;
constexpr double ColatB = 42.0, WestB = -10.1;
constexpr double ColatC = 41.9, WestC = -10.1;
// About 150 m and 250 m [deg of latitude].
constexpr double Near = 0.00135;
constexpr double Far = 0.00225;

std::u16string Wide(const std::string& utf8) {
    return FromWindows1252(utf8);
}

bool Same(const platform::Brush& brush, const Palette::BrushObject& object) {
    return brush.colour == object.brush.colour;
}

class RoutePanelTest : public NavigationTest {
  protected:
    void SetUp() override {
        NavigationTest::SetUp();
        pathA = writeFile("A.pos", LineA);
        pathB = writeFile("B.pos", LineB);
        pathC = writeFile("C.pos", LineC);
    }

    // A route file with the header fields as given and waypoints A, B, C.
    std::string routeFile(const std::string& name, const std::string& toNext,
                          const std::string& radius, const std::string& loop) {
        return writeFile(name, "$GPRT," + toNext + "," + radius + "," + loop + "*12\r\n" +
                                   "$GPWPT,A," + pathA + "*12\r\n" + "$GPWPT,B," + pathB +
                                   "*12\r\n" + "$GPWPT,C," + pathC + "*12\r\n");
    }
    void load(const std::string& path) {
        if (!modes.routeShown)
            nav->showRoute(true);
        prompts.chooseFile(Wide(path));
        ASSERT_TRUE(Press(*route, ids::LoadButton));
    }
    void switchOn() {
        ASSERT_FALSE(modes.routeOn);
        ASSERT_TRUE(Press(*route, ids::SwitchButton));
        ASSERT_TRUE(modes.routeOn);
    }
    // A GGA at (colat, west) through the live fan-out: the Navigate screen measures the
    // distance to the target, then the route panel's hook runs.
    void gga(double colat, double west) {
        navState.fixColat = colat;
        navState.fixWest = west;
        navState.satsInUse = 7;
        gps::updateFanOut.dispatchLive(SentenceCode::Gga, "$GPGGA\r\n");
    }
    std::u16string current() const {
        const Waypoint* w = route->currentWaypoint();
        return w == nullptr ? u"(none)" : w->title;
    }
    void expectSteeringTo(const std::u16string& title, double colat, double west);
    void expectTarget(double colat, double west) {
        EXPECT_NEAR(navState.targetColat, colat, 1e-9);
        EXPECT_NEAR(navState.targetWest, west, 1e-9);
    }

    std::string pathA, pathB, pathC;
};

TEST_F(RoutePanelTest, LoadFileShowsTheRouteItsFirstWaypointAndFitsItsView) {
    load(routeFile("Tour.wpt", "1", "200", "0"));
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0], (FileRequest{false, u"Route|*.wpt|txt|*.txt||", u""}));
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(route->route().count(), 3);
    EXPECT_EQ(route->getText(ids::RouteNameLabel), u"Tour");
    EXPECT_EQ(route->getText(ids::WaypointTitleLabel), u"A");
    EXPECT_EQ(route->getText(ids::LatitudeLabel), u"48\u00B0 0' 0\" N");
    EXPECT_EQ(route->getText(ids::LongitudeLabel), u"10\u00B0 0' 0\" E");
    EXPECT_EQ(route->getText(ids::AltitudeLabel), u"500 m");
    EXPECT_EQ(route->getText(ids::ApproachCourseLabel), u"--- \u00B0");
    // Extents of 0.1 degree each way: the else branch with no margin.
    const RouteView& box = route->route().routeView;
    EXPECT_DOUBLE_EQ(box.viewBottom, 42.0);
    EXPECT_DOUBLE_EQ(box.viewTop, 41.9);
    EXPECT_DOUBLE_EQ(box.viewLeft, -10.0);
    EXPECT_DOUBLE_EQ(box.viewRight, -10.1);
    EXPECT_NEAR(box.degPerScreenX, 0.1 / 240, 1e-15);
    EXPECT_EQ(box.degPerScreenX, box.degPerScreenY);
    // Loading switches following off (it was off) but never on.
    EXPECT_FALSE(modes.routeOn);
    EXPECT_EQ(route->getText(ids::SwitchButton), u"switch ON");
    EXPECT_TRUE(Same(modes.routeStateBrush, palette.RedBrush));

    ASSERT_TRUE(Press(*route, ids::NextButton));
    EXPECT_EQ(route->getText(ids::WaypointTitleLabel), u"B");
    EXPECT_EQ(route->getText(ids::AltitudeLabel), u"510 m");
    EXPECT_EQ(route->getText(ids::ApproachCourseLabel), u"270 \u00B0");
    EXPECT_FALSE(modes.navOn) << "stepping while off loads no target";
}

TEST_F(RoutePanelTest, SwitchingOnSteersToTheFirstWaypointAndOffEndsGoTo) {
    load(routeFile("Tour.wpt", "1", "200", "0"));
    ASSERT_TRUE(Press(*route, ids::NextButton));  // switching on starts from the first anyway
    switchOn();
    EXPECT_EQ(current(), u"A");
    expectTarget(ColatA, WestA);
    EXPECT_EQ(navState.targetAltitude, 500);
    EXPECT_TRUE(modes.navOn);
    EXPECT_TRUE(hsi->bearingActive);
    EXPECT_EQ(goTo->getText(resources::gotopanel::FileNameLabel), u"A");
    EXPECT_TRUE(goTo->posPath.empty()) << "the Go-To panel's own file is not changed";
    EXPECT_TRUE(Same(modes.goToButtonBrush, palette.GreenBrush));
    EXPECT_TRUE(Same(modes.routeStateBrush, palette.GreenBrush));
    EXPECT_EQ(route->getText(ids::SwitchButton), u"switch OFF");
    EXPECT_EQ(FaceOf(*route, ids::SwitchButton), ToColour(palette.GreenBrush.brush));
    EXPECT_EQ(FaceOf(*nav, navids::RouteButton), ToColour(palette.YellowBrush.brush));
    EXPECT_TRUE(map->waypointsShown);
    EXPECT_TRUE(map->geoView) << "the waypoints give the map its frame";

    nav->showRoute(false);  // "Track" stays locked while following is on
    ASSERT_TRUE(Press(*nav, navids::TrackButton));
    EXPECT_FALSE(modes.trackShown);
    nav->showRoute(true);

    ASSERT_TRUE(Press(*route, ids::SwitchButton));
    EXPECT_FALSE(modes.routeOn);
    EXPECT_FALSE(modes.navOn);
    EXPECT_FALSE(hsi->bearingActive);
    EXPECT_TRUE(Same(modes.goToButtonBrush, palette.RedBrush));
    EXPECT_TRUE(Same(modes.routeStateBrush, palette.RedBrush));
    EXPECT_EQ(route->getText(ids::SwitchButton), u"switch ON");
    EXPECT_FALSE(map->waypointsShown);
    EXPECT_FALSE(map->geoView);
    nav->showRoute(false);
    EXPECT_EQ(FaceOf(*nav, navids::GoToButton), ToColour(palette.RedBrush.brush));
}

TEST_F(RoutePanelTest, WithinTheRadiusTheNextWaypointBecomesTheTargetAtTheSameGga) {
    load(routeFile("Tour.wpt", "1", "200", "0"));
    switchOn();
    gga(ColatA - Far, WestA);  // 250 m: not yet
    EXPECT_EQ(current(), u"A");
    gga(ColatA - Near, WestA);  // 150 m
    EXPECT_EQ(current(), u"B");
    expectTarget(ColatB, WestB);
    EXPECT_EQ(route->getText(ids::WaypointTitleLabel), u"B");
    // B carries an OBS course: the OBS display goes on with it.
    EXPECT_TRUE(modes.obsOn);
    EXPECT_EQ(navState.selectedObsCourse, 270);
    EXPECT_TRUE(hsi->obsActive);
    EXPECT_EQ(hsi->obsCourse, 270);
    EXPECT_EQ(obs->getText(resources::obspanel::CourseLabel), u"270");
    // The next GGA at the same place measures to B, 7 km away: one step per GGA only.
    gga(ColatA - Near, WestA);
    EXPECT_EQ(current(), u"B");
    gga(ColatB, WestB + Near);
    EXPECT_EQ(current(), u"C");
    expectTarget(ColatC, WestC);
    EXPECT_EQ(navState.selectedObsCourse, 0) << "C has no OBS course of its own";
    EXPECT_EQ(obs->getText(resources::obspanel::CourseLabel), u"0");
    // At the last waypoint of a route without loop every GGA within reach loads C again.
    gga(ColatC, WestC);
    EXPECT_EQ(current(), u"C");
    EXPECT_TRUE(modes.navOn);
    EXPECT_TRUE(modes.routeOn);
}

TEST_F(RoutePanelTest, WithoutToNextOnlyTheButtonsAndTheMapsMenuStep) {
    load(routeFile("Tour.wpt", "0", "200", "0"));
    EXPECT_FALSE(route->route().toNext);
    EXPECT_EQ(route->route().toNextRadius, -1);
    switchOn();
    gga(ColatA, WestA);
    gga(ColatA, WestA);
    EXPECT_EQ(current(), u"A");
    ASSERT_TRUE(Press(*route, ids::NextButton));
    EXPECT_EQ(current(), u"B");
    expectTarget(ColatB, WestB);
    ASSERT_TRUE(ChooseMenuItem(*map, resources::commands::NextWaypoint));
    EXPECT_EQ(current(), u"C");
    expectTarget(ColatC, WestC);
    ASSERT_TRUE(ChooseMenuItem(*map, resources::commands::PreviousWaypoint));
    EXPECT_EQ(current(), u"B");
    expectTarget(ColatB, WestB);
}

TEST_F(RoutePanelTest, TheEndsWrapOnlyWhenTheRouteLoops) {
    struct Row {
        const char* loop;
        const char16_t* afterMinusAtFirst;
        const char16_t* afterPlusAtLast;
    };
    for (const Row& row : {Row{"1", u"C", u"A"}, Row{"0", u"A", u"C"}}) {
        SCOPED_TRACE(row.loop);
        if (modes.routeOn) {
            ASSERT_TRUE(Press(*route, ids::SwitchButton));
        }
        load(routeFile("Tour.wpt", "0", "200", row.loop));
        switchOn();
        ASSERT_TRUE(Press(*route, ids::PreviousButton));
        EXPECT_EQ(current(), row.afterMinusAtFirst);
        // Three steps on: C A B C with loop, B C C without.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Press(*route, ids::NextButton));
        EXPECT_EQ(current(), u"C");
        ASSERT_TRUE(Press(*route, ids::NextButton));
        EXPECT_EQ(current(), row.afterPlusAtLast);
        EXPECT_EQ(route->getText(ids::WaypointTitleLabel), row.afterPlusAtLast);
    }
}

// Panel, Go-To panel and HSI name the one target whatever became of the waypoints' files.
void RoutePanelTest::expectSteeringTo(const std::u16string& title, double colat, double west) {
    EXPECT_EQ(current(), title);
    EXPECT_EQ(route->getText(ids::WaypointTitleLabel), title);
    EXPECT_EQ(goTo->getText(resources::gotopanel::FileNameLabel), title);
    expectTarget(colat, west);
    char dms[DmsTextRoom];
    EXPECT_EQ(route->getText(ids::LatitudeLabel),
              FromWindows1252(FormatDmsLat(colat, dms, sizeof dms)));
    EXPECT_EQ(route->getText(ids::LongitudeLabel),
              FromWindows1252(FormatDmsLon(west, dms, sizeof dms)));
    EXPECT_TRUE(modes.navOn);
    EXPECT_TRUE(hsi->bearingActive);
}

TEST_F(RoutePanelTest, AStepPassesOverAWaypointWhoseFileIsGoneAndSaysSo) {
    load(routeFile("Tour.wpt", "0", "200", "0"));
    switchOn();
    std::filesystem::remove(pathB);
    ASSERT_TRUE(Press(*route, ids::NextButton));
    expectSteeringTo(u"C", ColatC, WestC);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0], (BoxRecord{u"1 waypoint could not be read: B", Wide(pathB),
                                             platform::BoxStyle::OkForeground}));
    // Backwards the same: from C over B to A.
    ASSERT_TRUE(Press(*route, ids::PreviousButton));
    expectSteeringTo(u"A", ColatA, WestA);
    EXPECT_EQ(prompts.boxes().size(), 2u) << "a press names it every time";
}

TEST_F(RoutePanelTest, WhereNoLaterWaypointGivesAPositionTheCurrentOneStaysTheTarget) {
    load(routeFile("Tour.wpt", "0", "200", "0"));
    switchOn();
    // B is no positions file any more (a route file written over it), C is gone.
    writeFile("B.pos", "$GPRT,1,200,0*12\r\n");
    std::filesystem::remove(pathC);
    ASSERT_TRUE(Press(*route, ids::NextButton));
    expectSteeringTo(u"A", ColatA, WestA);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0], (BoxRecord{u"2 waypoints could not be read: B, C", u"Tour",
                                             platform::BoxStyle::OkForeground}));
    EXPECT_EQ(navState.targetAltitude, 500);
}

TEST_F(RoutePanelTest, TheAutomaticAdvanceNamesAnUnreadableWaypointOnce) {
    load(routeFile("Tour.wpt", "1", "200", "0"));
    switchOn();
    std::filesystem::remove(pathB);
    std::filesystem::remove(pathC);
    for (int i = 0; i < 3; ++i) gga(ColatA - Near, WestA);
    expectSteeringTo(u"A", ColatA, WestA);
    EXPECT_EQ(prompts.boxes().size(), 1u) << "not at every GGA within the radius";
    ASSERT_TRUE(Press(*route, ids::NextButton));
    EXPECT_EQ(prompts.boxes().size(), 2u);
    // Back again: the advance goes on.
    writeFile("C.pos", LineC);
    gga(ColatA - Near, WestA);
    expectSteeringTo(u"C", ColatC, WestC);
    EXPECT_EQ(prompts.boxes().size(), 2u) << "B was named already";
}

// A box that serves events while it is up, as the window's own does: `meanwhile` runs inside.
class BoxServingEvents final : public platform::Prompts {
  public:
    BoxServingEvents(ScriptedPrompts& scripted, std::function<void()> meanwhile)
        : scripted_(scripted), meanwhile_(std::move(meanwhile)) {}
    platform::BoxAnswer messageBox(const std::u16string& text, const std::u16string& caption,
                                   platform::BoxStyle style) override {
        meanwhile_();
        return scripted_.messageBox(text, caption, style);
    }
    platform::FileChoice openFile(const std::u16string& filter,
                                  const std::u16string& proposed) override {
        return scripted_.openFile(filter, proposed);
    }
    platform::FileChoice saveFile(const std::u16string& filter,
                                  const std::u16string& proposed) override {
        return scripted_.saveFile(filter, proposed);
    }

  private:
    ScriptedPrompts& scripted_;
    std::function<void()> meanwhile_;
};

TEST_F(RoutePanelTest, SentencesWhileAStepsBoxIsUpTakeNoStep) {
    const std::string pathD = writeFile("D.pos", LineA);
    load(writeFile("Four.wpt", "$GPRT,1,200,0*12\r\n$GPWPT,A," + pathA + "*12\r\n$GPWPT,B," +
                                   pathB + "*12\r\n$GPWPT,C," + pathC + "*12\r\n$GPWPT,D," + pathD +
                                   "*12\r\n"));
    switchOn();
    std::filesystem::remove(pathB);
    int sentences = 0;
    BoxServingEvents boxes(prompts, [&] {
        ++sentences;
        gga(ColatC, WestC);  // right at C, the target the step has just made
    });
    platform::Services::uninstall();
    platform::Services::install(clock, boxes);
    ASSERT_TRUE(Press(*route, ids::NextButton));
    platform::Services::uninstall();
    platform::Services::install(clock, prompts);
    EXPECT_EQ(sentences, 1);
    EXPECT_EQ(prompts.boxes().size(), 1u);
    expectSteeringTo(u"C", ColatC, WestC);
    gga(ColatC, WestC);  // once the box is gone the advance goes on
    expectSteeringTo(u"D", ColatA, WestA);
}

TEST_F(RoutePanelTest, ASwitchOnStartsAtTheFirstWaypointThatGivesAPosition) {
    load(routeFile("Tour.wpt", "0", "200", "0"));
    std::filesystem::remove(pathA);
    switchOn();
    expectSteeringTo(u"B", ColatB, WestB);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, u"1 waypoint could not be read: A");
    ASSERT_TRUE(Press(*route, ids::SwitchButton));

    // None gives one: following stays off and steers nowhere new.
    std::filesystem::remove(pathB);
    std::filesystem::remove(pathC);
    navState.targetColat = 12.0;
    ASSERT_TRUE(Press(*route, ids::SwitchButton));
    EXPECT_FALSE(modes.routeOn);
    EXPECT_FALSE(modes.navOn);
    EXPECT_EQ(navState.targetColat, 12.0);
    EXPECT_EQ(route->getText(ids::SwitchButton), u"switch ON");
    ASSERT_EQ(prompts.boxes().size(), 2u);
    EXPECT_EQ(prompts.boxes()[1].text, u"3 waypoints could not be read: A, B, C");
}

TEST_F(RoutePanelTest, AWaypointShowsWhatItsFileHoldsWhenItBecomesTheTarget) {
    load(routeFile("Tour.wpt", "0", "200", "0"));
    switchOn();
    writeFile("B.pos", LineC);  // moved since the route was read
    ASSERT_TRUE(Press(*route, ids::NextButton));
    expectSteeringTo(u"B", ColatC, WestC);
    EXPECT_EQ(route->getText(ids::AltitudeLabel), u"520 m");
    EXPECT_EQ(route->getText(ids::ApproachCourseLabel), u"--- \u00B0");
    EXPECT_TRUE(prompts.boxes().empty());
}

// What a load that gives no route must leave: the former route whole, following as it was.
TEST_F(RoutePanelTest, ALoadThatGivesNoWaypointKeepsTheFormerRouteWhole) {
    const std::string gone = dir.file("gone.pos");
    const struct {
        const char* what;
        std::string file;
        BoxRecord box;
    } rows[] = {
        {"no route header",
         writeFile("NotARoute.wpt", "$GPWPT,A," + pathA + "*12\r\n"),
         {u"No Route File ", {}, platform::BoxStyle::OkForeground}},
        {"no waypoint readable",
         writeFile("Gone.wpt", "$GPRT,1,200,0*12\r\n$GPWPT,gone," + gone + "*12\r\n"),
         {u"1 waypoint could not be read: gone", {}, platform::BoxStyle::OkForeground}},
        {"no waypoint at all", writeFile("Empty.wpt", "$GPRT,1,200,0*12\r\n"), {}},
    };
    load(routeFile("Tour.wpt", "0", "200", "0"));
    switchOn();
    ASSERT_TRUE(Press(*route, ids::NextButton));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        prompts.clear();
        load(row.file);
        if (row.box.text.empty()) {
            EXPECT_TRUE(prompts.boxes().empty());
        } else {
            ASSERT_EQ(prompts.boxes().size(), 1u);
            EXPECT_EQ(prompts.boxes()[0], (BoxRecord{row.box.text, Wide(row.file), row.box.style}));
        }
        EXPECT_EQ(route->route().count(), 3);
        EXPECT_EQ(route->route().name, u"Tour");
        EXPECT_EQ(route->getText(ids::RouteNameLabel), u"Tour");
        EXPECT_TRUE(modes.routeOn);
        EXPECT_TRUE(map->waypointsShown);
        expectSteeringTo(u"B", ColatB, WestB);
    }
}

TEST_F(RoutePanelTest, AFailedLoadOnAFreshPanelLeavesItEmptyAndTrackOpens) {
    load(writeFile("NotARoute.wpt", std::string("$GPWPT,A,") + pathA + "*12\r\n"));
    EXPECT_TRUE(route->route().isEmpty());
    EXPECT_EQ(route->currentWaypoint(), nullptr);
    EXPECT_EQ(route->getText(ids::RouteNameLabel), u"Route");
    EXPECT_EQ(route->getText(ids::WaypointTitleLabel), u"Waypoint");
    // With no waypoint the switch does nothing, and "Track" opens.
    ASSERT_TRUE(Press(*route, ids::SwitchButton));
    EXPECT_FALSE(modes.routeOn);
    EXPECT_FALSE(modes.navOn);
    gga(ColatA, WestA);  // nothing to step
    ASSERT_TRUE(ChooseMenuItem(*map, resources::commands::NextWaypoint));
    ASSERT_TRUE(Press(*nav, navids::TrackButton));
    EXPECT_TRUE(modes.trackShown);
}

TEST_F(RoutePanelTest, MissingPositionsFilesAreLeftOutWithOneMessage) {
    const std::string missing = dir.file("gone.pos");
    const std::string file =
        writeFile("Gaps.wpt", "$GPRT,1,200,0*12\r\n$GPWPT,A," + pathA + "*12\r\n$GPWPT,gone," +
                                  missing + "*12\r\n$GPWPT,C," + pathC + "*12\r\n");
    load(file);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0], (BoxRecord{u"1 waypoint could not be read: gone", Wide(file),
                                             platform::BoxStyle::OkForeground}));
    ASSERT_EQ(route->route().count(), 2);
    EXPECT_EQ(route->route().at(1)->title, u"C");
    EXPECT_EQ(route->route().at(1)->index, 1);
}

TEST_F(RoutePanelTest, ACancelledLoadChangesNothing) {
    load(routeFile("Tour.wpt", "0", "200", "0"));
    switchOn();
    ASSERT_TRUE(Press(*route, ids::NextButton));
    prompts.cancelFile();
    ASSERT_TRUE(Press(*route, ids::LoadButton));
    EXPECT_TRUE(modes.routeOn);
    EXPECT_TRUE(map->waypointsShown);
    EXPECT_EQ(route->route().count(), 3);
    expectSteeringTo(u"B", ColatB, WestB);
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(RoutePanelTest, TheMapDrawsTheFollowedRouteWithTheCurrentWaypointGreen) {
    load(routeFile("Tour.wpt", "0", "200", "1"));
    switchOn();
    const auto colourAt = [this](int index) {
        const Waypoint* w = route->route().at(index);
        return map->area().pixel(w->mapX - 6, w->mapY + 6);
    };
    const platform::ColourRef green = palette.GreenBrush.brush.colour;
    const platform::ColourRef blue = palette.BlueBrush.brush.colour;
    // The route's view box: A at the bottom-left corner, C at the top-right one; pick the
    // view one step wider so that all three discs lie wholly inside.
    map->view.viewBottom += 0.02;
    map->view.viewTop -= 0.02;
    map->view.viewLeft += 0.02;
    map->view.viewRight -= 0.02;
    map->view.degPerScreenX = map->view.degPerScreenY = 0.14 / 240;
    map->drawArea();
    EXPECT_EQ(colourAt(0), green);
    EXPECT_EQ(colourAt(1), blue);
    EXPECT_EQ(colourAt(2), blue);
    ASSERT_TRUE(Press(*route, ids::NextButton));
    map->drawArea();
    EXPECT_EQ(colourAt(0), blue);
    EXPECT_EQ(colourAt(1), green);
    // With loop the line closes from C back to A: its middle is blue.
    const Waypoint& a = *route->route().at(0);
    const Waypoint& c = *route->route().at(2);
    EXPECT_EQ(map->area().pixel((a.mapX + c.mapX) / 2, (a.mapY + c.mapY) / 2), blue);
    // Following off: nothing of the route remains.
    ASSERT_TRUE(Press(*route, ids::SwitchButton));
    map->drawArea();
    EXPECT_NE(colourAt(1), green);
    EXPECT_NE(colourAt(1), blue);
}

}  // namespace
}  // namespace marvenna::testing
