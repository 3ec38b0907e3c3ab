// Track following: the snap radius, "Load File" through the map, acquiring the target (an end
// or the nearest point, ties to the lower index), the advance forwards and backwards with the
// fix flown along a track written here by hand, re-acquiring when the distance grows, and the
// map's track replaced or closed while following is on.

#include <QAccessible>
#include <QImage>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "core/TrackFile.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "platform/widgets/QtAccess.h"
#include "resources/Commands.h"
#include "resources/NavigateLayout.h"
#include "resources/TrackPanelLayout.h"
#include "screenbase/Palette.h"
#include "tests/navigation/NavigationFixture.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::trackpanel;
namespace navids = resources::navigatescreen;
namespace cmd = resources::commands;

// Positions near 50° N 10° E (C 40, W -10), in metres south (`along`) and east of it.
constexpr double MetresPerDegree = 111195.0;
const double EastMetresPerDegree = MetresPerDegree * std::cos(50.0 * 3.14159265358979 / 180);

TrackPoint At(double along, double east = 0) {
    return {40.0 + along / MetresPerDegree, -10.0 - east / EastMetresPerDegree};
}

// The file as the recorder writes it: 16-byte records, C then W, little-endian doubles.
std::string TrackBytes(const std::vector<TrackPoint>& points) {
    std::string bytes;
    for (const TrackPoint& p : points) {
        char record[16];
        std::memcpy(record, &p.colat, 8);
        std::memcpy(record + 8, &p.west, 8);
        bytes.append(record, sizeof record);
    }
    return bytes;
}

// Points every `spacing` metres from 0 along the meridian.
std::vector<TrackPoint> Straight(int count, double spacing) {
    std::vector<TrackPoint> points;
    for (int i = 0; i < count; ++i) points.push_back(At(i * spacing));
    return points;
}

bool Same(const platform::Brush& brush, const Palette::BrushObject& object) {
    return brush.colour == object.brush.colour;
}

class TrackPanelTest : public NavigationTest {
  protected:
    void SetUp() override {
        NavigationTest::SetUp();
        nav->showTrack(true);
    }
    std::string trackFile(const std::string& name, const std::vector<TrackPoint>& points) {
        return writeFile(name, TrackBytes(points));
    }
    void load(const std::string& path) {
        prompts.chooseFile(FromWindows1252(path));
        ASSERT_TRUE(Press(*track, ids::LoadButton));
    }
    void loadTrack(const std::vector<TrackPoint>& points) {
        load(trackFile("flown.trk", points));
        ASSERT_EQ(map->trackCount(), static_cast<int>(points.size()));
    }
    // Places the fix without a sentence (before switching on).
    void place(const TrackPoint& p) {
        navState.fixColat = p.colat;
        navState.fixWest = p.west;
        navState.satsInUse = 7;
    }
    // A GGA at `p` through the live fan-out: the Navigate screen measures the distance to the
    // target, then the track panel's hook runs.
    void gga(const TrackPoint& p) {
        place(p);
        gps::updateFanOut.dispatchLive(SentenceCode::Gga, "$GPGGA\r\n");
    }
    void switchOn() {
        ASSERT_FALSE(modes.trackOn);
        ASSERT_TRUE(Press(*track, ids::SwitchButton));
        ASSERT_TRUE(modes.trackOn);
    }
    void check(int id, bool checked) {
        if (track->isChecked(id) != checked) {
            ASSERT_TRUE(Press(*track, id));
        }
        ASSERT_EQ(track->isChecked(id), checked);
    }
    size_t target() const { return track->following().pointIndex; }
    void expectTargetIs(const TrackPoint& p) {
        EXPECT_DOUBLE_EQ(navState.targetColat, p.colat);
        EXPECT_DOUBLE_EQ(navState.targetWest, p.west);
    }
    void expectOff() {
        EXPECT_FALSE(modes.trackOn);
        EXPECT_EQ(track->getText(ids::SwitchButton), u"switch ON");
        EXPECT_TRUE(Same(modes.trackStateBrush, palette.RedBrush));
        EXPECT_FALSE(hsi->bearingActive);
        EXPECT_TRUE(Same(hsi->pointerBrush, palette.BlueBrush));
    }
};

TEST_F(TrackPanelTest, RadiusStepsThroughItsSevenValuesAndStopsAtTheEnds) {
    EXPECT_EQ(track->getText(ids::RadiusEdit), u"100");
    EXPECT_EQ(track->following().snapRadius, 100);
    EXPECT_TRUE(track->isChecked(ids::NearestCheckBox));
    EXPECT_FALSE(track->isChecked(ids::BackCheckBox));
    struct Row {
        int button;
        std::vector<const char16_t*> shown;
    };
    for (const Row& row : {Row{ids::PlusButton, {u"200", u"500", u"1000", u"1000"}},
                           Row{ids::MinusButton, {u"50", u"20", u"10", u"10"}}}) {
        while (track->radiusStep() != SnapRadiusStartStep)
            ASSERT_TRUE(Press(*track, track->radiusStep() > SnapRadiusStartStep ? ids::MinusButton
                                                                                : ids::PlusButton));
        for (const char16_t* text : row.shown) {
            ASSERT_TRUE(Press(*track, row.button));
            EXPECT_EQ(track->getText(ids::RadiusEdit), text);
            EXPECT_EQ(std::u16string(text),
                      FromWindows1252(std::to_string(track->following().snapRadius)));
        }
    }
}

TEST_F(TrackPanelTest, TypingSetsTheRadiusButNotTheStep) {
    track->setText(ids::RadiusEdit, u"");
    EXPECT_EQ(track->following().snapRadius, 0) << "an empty edit is a radius of 0";
    track->setFocus();
    Press(*track, ids::RadiusEdit);
    Type(*track, u"75");
    EXPECT_EQ(track->getText(ids::RadiusEdit), u"75");
    EXPECT_EQ(track->following().snapRadius, 75);
    ASSERT_TRUE(Press(*track, ids::PlusButton));
    EXPECT_EQ(track->getText(ids::RadiusEdit), u"200");
    EXPECT_EQ(track->following().snapRadius, 200);
}

// Only digits reach the snap radius, typed or through the accessibility interface: "abc"
// never becomes a radius of 0, nor "1,5" one of 1.
TEST_F(TrackPanelTest, TheSnapRadiusTakesNothingButDigits) {
    QWidget* edit = platform::ControlWidget(*track, ids::RadiusEdit);
    ASSERT_NE(edit, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(edit);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->editableTextInterface(), nullptr);
    track->setFocus();
    Press(*track, ids::RadiusEdit);
    for (const char16_t* text : {u"abc", u",", u".", u"-", u" "}) {
        const std::string shown = ToUtf8(text);
        track->setText(ids::RadiusEdit, u"75");
        Type(*track, text);
        EXPECT_EQ(track->getText(ids::RadiusEdit), u"75") << "typed " << shown;
        face->editableTextInterface()->insertText(1, QString::fromStdU16String(text));
        face->setText(QAccessible::Value, QString::fromStdU16String(text));
        EXPECT_EQ(track->getText(ids::RadiusEdit), u"75") << "through accessibility " << shown;
        EXPECT_EQ(track->following().snapRadius, 75) << shown;
    }
}

TEST_F(TrackPanelTest, LoadFileGoesThroughTheMapAndShowsTheTitleOnlyOnSuccess) {
    EXPECT_EQ(track->getText(ids::FileNameLabel), u"File Name");
    load(trackFile("morning.trk", Straight(3, 100)));
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0], (FileRequest{false, u"TRACK|*.trk||", u""}));
    EXPECT_EQ(map->trackCount(), 3);
    EXPECT_EQ(track->getText(ids::FileNameLabel), u"morning");
    // 31 bytes: too few for two points; the map reports it and the title stays.
    load(writeFile("short.trk", std::string(31, '\0')));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, u"empty file or to few data");
    EXPECT_EQ(map->trackCount(), 0);
    EXPECT_EQ(track->getText(ids::FileNameLabel), u"morning");
    prompts.cancelFile();
    ASSERT_TRUE(Press(*track, ids::LoadButton));
    EXPECT_EQ(prompts.boxes().size(), 1u);
}

TEST_F(TrackPanelTest, SwitchOnWithoutATrackDoesNothing) {
    ASSERT_TRUE(Press(*track, ids::SwitchButton));
    EXPECT_FALSE(modes.trackOn);
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(track->getText(ids::EntryDistanceLabel), u"10000 m");
}

TEST_F(TrackPanelTest, SwitchingOnTakesTheNearestPointWithTiesToTheLowerIndex) {
    // Points 1 and 3 lie at the same place, 3 km east of the fix's meridian.
    loadTrack({At(0, 5000), At(1000, 3000), At(2000, 4000), At(1000, 3000), At(0, 9000)});
    EXPECT_EQ(track->getText(ids::EntryDistanceLabel), u"10000 m") << "until first switched on";
    place(At(1000));
    switchOn();
    EXPECT_EQ(target(), 1u);
    expectTargetIs(At(1000, 3000));
    EXPECT_NEAR(navState.targetDistance, 3000, 2);
    EXPECT_EQ(track->getText(ids::EntryDistanceLabel),
              FromWindows1252(EntryDistanceText(navState.targetDistance)));
    EXPECT_EQ(track->getText(ids::SwitchButton), u"switch OFF");
    EXPECT_TRUE(Same(modes.trackStateBrush, palette.GreenBrush));
    EXPECT_EQ(FaceOf(*track, ids::SwitchButton), ToColour(palette.GreenBrush.brush));
    EXPECT_TRUE(hsi->bearingActive);
    EXPECT_TRUE(Same(hsi->pointerBrush, palette.GreenBrush));
    EXPECT_FALSE(modes.navOn) << "go-to navigation is not switched";
    // "ROUTE" stays locked while following is on.
    nav->showTrack(false);
    ASSERT_TRUE(Press(*nav, navids::RouteButton));
    EXPECT_FALSE(modes.routeShown);
    nav->showTrack(true);

    ASSERT_TRUE(Press(*track, ids::SwitchButton));
    expectOff();
}

TEST_F(TrackPanelTest, WithoutNearestTheFirstOrBackwardsTheLastPoint) {
    loadTrack(Straight(4, 100));
    place(At(150));
    check(ids::NearestCheckBox, false);
    switchOn();
    EXPECT_EQ(target(), 0u);
    check(ids::BackCheckBox, true);  // while on: acquired again
    EXPECT_EQ(target(), 3u);
    expectTargetIs(At(300));
    check(ids::NearestCheckBox, true);
    EXPECT_EQ(target(), 1u) << "150 m from points 1 and 2: the lower index";
}

TEST_F(TrackPanelTest, PointsWithinTheRadiusArePassedInOneGga) {
    // Points 5, 6 and 7 within 100 m of the fix at 5040 m, point 8 beyond.
    std::vector<TrackPoint> points;
    for (double m : {0.0, 1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 5040.0, 5080.0, 5190.0, 7000.0})
        points.push_back(At(m));
    loadTrack(points);
    place(At(4800));
    switchOn();
    ASSERT_EQ(target(), 5u);
    gga(At(5040));
    EXPECT_EQ(target(), 8u);
    expectTargetIs(points[8]);
    EXPECT_TRUE(modes.trackOn);
    EXPECT_EQ(track->following().distanceGrowth, 0) << "150 m to point 8 after 200 m to 5";
}

TEST_F(TrackPanelTest, ForwardsFollowingEndsAtTheLastPoint) {
    loadTrack(Straight(3, 100));
    ASSERT_TRUE(Press(*track, ids::MinusButton));  // 50 m
    place(At(-200));
    switchOn();
    // The fix flies south along the track; the target after each GGA, as the rules give it.
    struct Step {
        double along;
        size_t target;
    };
    for (const Step& s : {Step{-100, 0}, Step{-40, 1}, Step{60, 2}}) {
        gga(At(s.along));
        EXPECT_EQ(target(), s.target) << s.along;
        EXPECT_TRUE(modes.trackOn) << s.along;
    }
    nav->showTrack(false);
    EXPECT_EQ(FaceOf(*nav, navids::TrackButton), ToColour(palette.GreenBrush.brush));
    gga(At(160));
    expectOff();
    expectTargetIs(At(200));  // the last point stays the target
    // Ended while the panel was closed: the "Track" button shows it at once.
    EXPECT_EQ(FaceOf(*nav, navids::TrackButton), ToColour(palette.RedBrush.brush));
    gga(At(250));
    expectTargetIs(At(200));
}

TEST_F(TrackPanelTest, BackwardsReachingPointOneMakesTheFirstTheTargetAndEnds) {
    loadTrack(Straight(4, 100));
    ASSERT_TRUE(Press(*track, ids::MinusButton));  // 50 m
    check(ids::BackCheckBox, true);
    check(ids::NearestCheckBox, false);
    place(At(500));
    switchOn();
    ASSERT_EQ(target(), 3u);
    struct Step {
        double along;
        size_t target;
    };
    for (const Step& s : {Step{400, 3}, Step{340, 2}, Step{240, 1}}) {
        gga(At(s.along));
        EXPECT_EQ(target(), s.target) << s.along;
        EXPECT_TRUE(modes.trackOn) << s.along;
    }
    gga(At(140));
    EXPECT_EQ(target(), 0u);
    expectTargetIs(At(0));
    expectOff();
}

TEST_F(TrackPanelTest, AGrowingDistanceAcquiresTheTargetAgain) {
    // Five points along the meridian, the fix 1 km east of them.
    struct Row {
        bool nearest, back;
        size_t atStart, afterGrowth;
    };
    for (const Row& row :
         {Row{true, false, 2, 4}, Row{false, false, 0, 0}, Row{false, true, 4, 4}}) {
        SCOPED_TRACE(::testing::Message() << "nearest " << row.nearest << " back " << row.back);
        if (modes.trackOn) {
            ASSERT_TRUE(Press(*track, ids::SwitchButton));
        }
        loadTrack(Straight(5, 100));
        check(ids::NearestCheckBox, row.nearest);
        check(ids::BackCheckBox, row.back);
        place(At(200, 1000));
        switchOn();
        EXPECT_EQ(target(), row.atStart);
        const std::u16string before = track->getText(ids::EntryDistanceLabel);
        // 60 m further east: a growth of at most 60, not yet beyond the radius.
        gga(At(200, 1060));
        EXPECT_EQ(track->getText(ids::EntryDistanceLabel), before);
        EXPECT_GT(track->following().distanceGrowth, 0);
        // Further east and south: the total grows beyond 100 m.
        gga(At(row.back || row.nearest ? 400 : 0, 1150));
        EXPECT_EQ(target(), row.afterGrowth);
        EXPECT_EQ(track->following().distanceGrowth, 0);
        EXPECT_EQ(track->getText(ids::EntryDistanceLabel),
                  FromWindows1252(EntryDistanceText(navState.targetDistance)));
        EXPECT_NE(track->getText(ids::EntryDistanceLabel), before);
        EXPECT_TRUE(modes.trackOn);
    }
}

TEST_F(TrackPanelTest, AnAdvancedTargetGoesBackToTheFirstPointWithoutNearest) {
    loadTrack(Straight(4, 100));
    check(ids::NearestCheckBox, false);
    place(At(-150));
    switchOn();
    gga(At(-60));  // within 100 m of point 0: on to point 1, 160 m away
    ASSERT_EQ(target(), 1u);
    gga(At(0, 250));  // 269 m from point 1: 10 m before, now 109 m more
    EXPECT_EQ(target(), 0u);
    expectTargetIs(At(0));
}

// The map's track replaced or closed while following is on: following ends at once, and no
// later sentence reads the points of the former track.
TEST_F(TrackPanelTest, ATrackReplacedOrClosedEndsFollowing) {
    struct Row {
        const char* what;
        std::function<void()> action;
        int trackCountAfter;
    };
    const std::vector<Row> rows = {
        {"Trk > Close", [this] { ChooseMenuItem(*map, cmd::TrackClose); }, 0},
        {"the panel's Load File", [this] { load(trackFile("other.trk", Straight(2, 10))); }, 2},
        {"Trk > Load",
         [this] {
             prompts.chooseFile(FromWindows1252(trackFile("other.trk", Straight(2, 10))));
             ChooseMenuItem(*map, cmd::TrackLoad);
         },
         2},
        {"a load that fails", [this] { load(writeFile("bad.trk", std::string(20, 'x'))); }, 0},
        {"a map image without calibration",
         [this] {
             QImage img(40, 30, QImage::Format_RGB32);
             img.fill(Qt::white);
             const std::string path = dir.file("scan.bmp");
             ASSERT_TRUE(img.save(QString::fromStdString(path)));
             prompts.chooseFile(FromWindows1252(path));
             ChooseMenuItem(*map, cmd::MapLoad);
         },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        loadTrack(Straight(50, 100));
        place(At(4900));
        switchOn();
        ASSERT_EQ(target(), 49u);
        row.action();
        EXPECT_EQ(map->trackCount(), row.trackCountAfter);
        expectOff();
        const double colat = navState.targetColat;
        gga(At(4900));
        gga(At(0));
        EXPECT_FALSE(modes.trackOn);
        EXPECT_EQ(navState.targetColat, colat) << "no point of any track read";
        prompts.clear();
    }
}

TEST_F(TrackPanelTest, ASentenceFindingAnotherGenerationEndsFollowingWithoutReadingIt) {
    // Without the watch (as if the map told no one), the hook still finds out.
    loadTrack(Straight(5, 100));
    place(At(400));
    switchOn();
    map->watchTrack(nullptr);
    map->closeTrack();
    EXPECT_TRUE(modes.trackOn);
    const double colat = navState.targetColat;
    gga(At(400));
    expectOff();
    EXPECT_EQ(navState.targetColat, colat);
}

}  // namespace
}  // namespace marvenna::testing

namespace marvenna::testing {
namespace {

// A GPX track of another program's making (as gpsbabel writes them), imported through the
// map's Trk > Import GPX..., is an ordinary track to follow: forwards to its last point, and
// backwards to its first, as the rules give it for the same points in a track file.
TEST_F(TrackPanelTest, AnImportedGpxTrackIsFollowedForwardsAndBackwards) {
    std::string gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<gpx version=\"1.0\" creator=\"GPSBabel - https://www.gpsbabel.org\" "
        "xmlns=\"http://www.topografix.com/GPX/1/0\">\r\n<trk>\r\n  <name>flown</name>\r\n"
        "<trkseg>\r\n";
    for (const TrackPoint& p : Straight(3, 100)) {
        char point[160];
        std::snprintf(point, sizeof point,
                      "<trkpt lat=\"%.15g\" lon=\"%.15g\">\r\n  <ele>500.000</ele>\r\n"
                      "  <time>2027-01-01T10:14:00Z</time>\r\n</trkpt>\r\n",
                      90.0 - p.colat, -p.west);
        gpx += point;
    }
    gpx += "</trkseg>\r\n</trk>\r\n</gpx>\r\n";
    const std::string gpxPath = writeFile("flown.gpx", gpx);
    const std::string trackPath = writeFile("imported.trk", "");
    prompts.chooseFile(FromWindows1252(gpxPath));
    prompts.chooseFile(FromWindows1252(trackPath));
    ASSERT_TRUE(ChooseMenuItem(*map, resources::commands::TrackImportGpx));
    ASSERT_TRUE(prompts.boxes().empty());
    ASSERT_EQ(map->trackCount(), 3);

    ASSERT_TRUE(Press(*track, ids::MinusButton));  // 50 m
    place(At(-200));
    switchOn();
    struct Step {
        double along;
        size_t target;
    };
    for (const Step& s : {Step{-100, 0}, Step{-40, 1}, Step{60, 2}}) {
        gga(At(s.along));
        EXPECT_EQ(target(), s.target) << s.along;
        EXPECT_TRUE(modes.trackOn) << s.along;
    }
    gga(At(160));
    EXPECT_FALSE(modes.trackOn);  // past the last point: the end

    check(ids::BackCheckBox, true);
    check(ids::NearestCheckBox, false);
    place(At(300));
    switchOn();
    ASSERT_EQ(target(), 2u);
    for (const Step& s : {Step{240, 1}, Step{140, 0}}) {
        gga(At(s.along));
        EXPECT_EQ(target(), s.target) << s.along;
    }
    gga(At(40));
    EXPECT_EQ(target(), 0u);
    EXPECT_FALSE(modes.trackOn);  // backwards past the first point: the end
}

}  // namespace
}  // namespace marvenna::testing
