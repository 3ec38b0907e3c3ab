// The pictures of the HSI, on the pixels of its 240 x 240 image: drawn by the screen from
// navState on a GGA, as in the program.

#include <QImage>
#include <deque>
#include <set>
#include <utility>

#include "hsi/HsiRenderer.h"
#include "tests/hsi/HsiFixture.h"

namespace marvenna::testing {
namespace {

using platform::Surface;

// Where the four letters sit at course 0: just inside the card's edge, in their label boxes.
constexpr Region TopBox{105, 0, 135, 20};
constexpr Region RightBox{215, 105, 239, 135};
constexpr Region BottomBox{105, 218, 135, 239};
constexpr Region LeftBox{0, 105, 25, 135};

class HsiDrawingTest : public HsiTest {};

TEST_F(HsiDrawingTest, CourseZeroPutsTheColouredLettersAroundTheCard) {
    showHsi();
    moving(50, 0);
    gga();
    struct Case {
        const char* legend;
        Region box;
        platform::ColourRef colour;
    } const cases[] = {
        {"red N at the top", TopBox, Red},
        {"green O on the right", RightBox, Green},
        {"blue S at the bottom", BottomBox, Blue},
        {"green W on the left", LeftBox, Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_GT(CountOf(image(), c.colour, c.box), 10);
    }
    // And nowhere else: no red or blue in the other boxes.
    for (Region other : {RightBox, BottomBox, LeftBox}) EXPECT_EQ(CountOf(image(), Red, other), 0);
    for (Region other : {TopBox, RightBox, LeftBox}) EXPECT_EQ(CountOf(image(), Blue, other), 0);
}

TEST_F(HsiDrawingTest, TheCardTurnsWithTheCourse) {
    showHsi();
    struct Case {
        int32_t course;
        Region north;  // where the red N goes
    } const cases[] = {
        {0, TopBox},     {90, LeftBox},          {180, BottomBox},
        {270, RightBox}, {45, {28, 28, 56, 56}},  // screen angle 315: upper left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        moving(50, c.course);
        gga();
        const int inside = CountOf(image(), Red, c.north);
        EXPECT_GT(inside, 10);
        // The letter's red is all there is outside the pointers (which are green here).
        EXPECT_EQ(CountOf(image(), Red, {0, 0, 239, 239}), inside);
    }
}

// The labels at course 0, each rendered alone with the image font (Tahoma 18 px bold, black
// on white) into its box and compared with the instrument there. The boxes by hand from
// E = trunc(112 sin a + 114), T = trunc(111 - 112 cos a) with the program's degree factor,
// which lies a little above pi/180: at 150 degrees E = trunc(169.99997) = 169, at 210
// degrees E = trunc(57.99996) = 57, at 360 degrees T = trunc(-0.99999...) = 0.
struct CardLabel {
    int angle;  // screen angle = bearing at course 0 [deg]
    const char16_t* text;
    platform::ColourRef colour;
    int left, top;  // of its box
};

// clang-format off
constexpr CardLabel CourseZeroLabels[] = {
    {30, u"3", Black, 170, 14},     {60, u"6", Black, 210, 55},
    {90, u"O", Green, 225, 111},    {120, u"12", Black, 210, 167},
    {150, u"15", Black, 169, 207},  {180, u"S", Blue, 113, 222},
    {210, u"21", Black, 57, 207},   {240, u"24", Black, 17, 166},
    {270, u"W", Green, 2, 110},     {300, u"30", Black, 17, 54},
    {330, u"33", Black, 58, 14},    {360, u"N", Red, 114, 0},
};
// clang-format on

bool Inside(Region r, int x, int y) {
    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

TEST_F(HsiDrawingTest, CourseZeroLabelsReadEveryThirtyDegreesInTheirBoxes) {
    showHsi();
    moving(50, 0);
    gga();
    constexpr platform::ColourRef Unpainted = 0x123456;
    // The course pointer (tip at (120, 15)) is drawn over the bottom of the "N" later.
    constexpr Region CoursePointer{112, 15, 127, 31};
    for (const CardLabel& c : CourseZeroLabels) {
        SCOPED_TRACE(c.angle);
        Surface alone(hsi::ImageSize, hsi::ImageSize);
        alone.fillRect({0, 0, 240, 240}, {Unpainted});
        alone.selectFont({"Tahoma", 18, true});
        alone.setTextColour(c.colour);
        alone.setTextBackground(White);
        const bool letter = c.colour != Black;
        const int width = letter ? 15 : 19;
        alone.drawTextInBox(c.text, {c.left, c.top, c.left + width, c.top + 15});
        int compared = 0, glyph = 0, differing = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x) {
                const platform::ColourRef want = alone.pixel(x, y);
                if (want == Unpainted || Inside(CoursePointer, x, y))
                    continue;
                ++compared;
                if (want == c.colour)
                    ++glyph;
                if (image().pixel(x, y) != want)
                    ++differing;
            }
        ASSERT_GT(glyph, 10);
        EXPECT_GT(compared, glyph) << "the cell's white around the glyph";
        EXPECT_EQ(differing, 0) << "of " << compared << " pixels of the text's cell";
    }
}

// Ticks alone on a blank image: a tick every 10 degrees except where a 30-degree label goes.
TEST(HsiCardTicks, CourseFortyFiveTicksAtFiftyAndSeventyNotAtSixtyOrNinety) {
    InitDegToRad();
    Surface s(hsi::ImageSize, hsi::ImageSize);
    s.fillRect({0, 0, 240, 240}, {White});
    hsi::HsiLook look;
    look.thickPen = {Black, 2};
    const int32_t course = 45;
    hsi::DrawCardTicks(s, look, course);
    for (int bearing = 0; bearing < 360; bearing += 10) {
        SCOPED_TRACE(bearing);
        const int blacks = CountOf(s, Black, Around(At(bearing - course, 112.5), 2));
        if (bearing % 30 == 0)
            EXPECT_EQ(blacks, 0);
        else
            EXPECT_GT(blacks, 2);
    }
    // Nothing between the marks.
    for (int bearing = 5; bearing < 360; bearing += 10)
        EXPECT_EQ(CountOf(s, Black, Around(At(bearing - course, 112.5), 2)), 0) << bearing;
}

// The tick's four copies are placed by truncated offsets from the centre: at course 45 the
// mark at screen angle 5 has sI = trunc(105 sin 5) = 9, so its copy at 185 starts at
// x = 120 - 9 = 111 (truncating 120 - 9.15 instead would give 110).
TEST(HsiCardTicks, CopiesStartAtTheCentreMinusTheTruncatedOffset) {
    InitDegToRad();
    Surface s(hsi::ImageSize, hsi::ImageSize);
    s.fillRect({0, 0, 240, 240}, {White});
    hsi::HsiLook look;
    look.thickPen = {Black, 2};
    hsi::DrawCardTicks(s, look, 45);
    // From (111, 224) to (110, 239), 2 px wide: columns 111-112 at the start.
    EXPECT_EQ(s.pixel(110, 224), White);
    EXPECT_EQ(s.pixel(111, 224), Black);
    EXPECT_EQ(s.pixel(112, 224), Black);
    EXPECT_EQ(s.pixel(111, 223), White);
    // The mark itself: (129, 16) to (130, 1).
    EXPECT_EQ(s.pixel(129, 16), Black);
    EXPECT_EQ(s.pixel(128, 16), White);
}

// The card labels as drawn (kept as pictures per look) against their texts drawn anew into
// their boxes, at every course, in the day and night colours and in both background modes,
// over a patterned image so that every pixel a label sets, and every one it leaves, shows.
TEST(HsiCardLabels, EveryCourseGivesThePixelsOfTheTextsDrawnInTheirBoxes) {
    InitDegToRad();
    struct Label {
        const char16_t* text;
        platform::ColourRef colour;  // 0: the scheme's text colour
        int width;                   // of its box
    };
    // By v = bearing / 10.
    // clang-format off
    const Label labels[12] = {
        {u"N", Red, 15}, {u"3", 0, 19},     {u"6", 0, 19},    {u"O", Green, 15},
        {u"12", 0, 19},  {u"15", 0, 19},    {u"S", Blue, 15}, {u"21", 0, 19},
        {u"24", 0, 19},  {u"W", Green, 15}, {u"30", 0, 19},   {u"33", 0, 19},
    };
    // clang-format on
    struct Scheme {
        const char* legend;
        platform::ColourRef text, back;
        platform::BackgroundMode mode;
    } const schemes[] = {
        {"day", Black, White, platform::BackgroundMode::Opaque},
        {"night", White, Black, platform::BackgroundMode::Opaque},
        {"day, transparent text background", Black, White, platform::BackgroundMode::Transparent},
    };
    Surface pattern(hsi::ImageSize, hsi::ImageSize);
    for (int y = 0; y < hsi::ImageSize; ++y)
        for (int x = 0; x < hsi::ImageSize; ++x)
            pattern.setPixel(x, y,
                             (static_cast<uint32_t>(x) * 2654435761u ^ y * 40503u) & 0xFFFFFF);
    const QImage patterned = pattern.image();
    Surface drawn(hsi::ImageSize, hsi::ImageSize);
    Surface wanted(hsi::ImageSize, hsi::ImageSize);
    for (const Scheme& scheme : schemes) {
        SCOPED_TRACE(scheme.legend);
        hsi::HsiLook look;
        look.drawText = scheme.text;
        look.drawBack = scheme.back;
        look.font = {"Tahoma", 18, true};
        int differingCourses = 0;
        for (int32_t course = 0; course < 360; ++course) {
            drawn.image() = patterned;  // shared until drawn on
            wanted.image() = patterned;
            drawn.setBackgroundMode(scheme.mode);
            hsi::DrawCardLabels(drawn, look, course);

            wanted.setBackgroundMode(scheme.mode);
            wanted.selectFont(look.font);
            wanted.setTextBackground(scheme.back);
            const int32_t k = 30 - course % 30;
            for (int32_t off = 0; off < 360; off += 30) {
                const int32_t v = ((course + k + off) / 10) % 36;
                const double a = (k + off) * DegToRad;
                const int e = static_cast<int>(112 * std::sin(a) + 114);
                const int t = static_cast<int>(111 - 112 * std::cos(a));
                const Label& label = labels[v / 3];
                wanted.setTextColour(label.colour != 0 ? label.colour : scheme.text);
                wanted.drawTextInBox(label.text, {e, t, e + label.width, t + 15});
            }
            if (drawn.image() != wanted.image() && ++differingCourses <= 3) {
                ADD_FAILURE() << "differs at course " << course;
            }
        }
        EXPECT_EQ(differingCourses, 0);
    }
}

TEST_F(HsiDrawingTest, CourseFortyFiveTickAtFiftyShowsInTheWholeInstrument) {
    showHsi();
    moving(50, 45);
    gga();
    EXPECT_GT(CountOf(image(), Black, Around(At(50 - 45, 112.5), 2)), 2);
    EXPECT_GT(CountOf(image(), Black, Around(At(70 - 45, 112.5), 2)), 2);
}

TEST_F(HsiDrawingTest, ObsOffTheGreenCoursePointerMarksNorth) {
    showHsi();
    moving(50, 30);
    gga();
    EXPECT_EQ(image().pixel(static_cast<int>(At(-30, 97).x), static_cast<int>(At(-30, 97).y)),
              Green);
    EXPECT_EQ(CountOf(image(), Red, Around(At(-30, 97), 3)), 0);
}

// OBS on, bearing 10 (course 0): OBS course 350 deviates by +20 (clamped to +10), OBS course
// 10 not at all.
struct DeviationDrawing {
    Centroid arrow;               // of the arrow's fill, inside radius 85
    platform::ColourRef pointer;  // fill of the course pointer at radius 97
};

class HsiDeviationTest : public HsiTest {
  protected:
    DeviationDrawing draw(int32_t obsCourse, platform::ColourRef fill) {
        moving(50, 0);
        navState.targetCourse = 10;
        hsi->setObs(true, obsCourse);
        gga();
        const Spot p = At(obsCourse, 97);
        return {CentroidOf(image(), fill, 0, 85),
                image().pixel(static_cast<int>(p.x), static_cast<int>(p.y))};
    }
};

TEST_F(HsiDeviationTest, ObsCourseOnTheBearingGivesBothTrianglesGreenOnTheBearingLine) {
    showHsi();
    const DeviationDrawing d = draw(10, Green);
    EXPECT_EQ(d.pointer, Green);
    ASSERT_GT(d.arrow.count, 50);
    EXPECT_EQ(CentroidOf(image(), Red, 0, 85).count, 0);
    // On the bearing line: the centroid's offset across the line is (nearly) zero.
    const double across = (d.arrow.x - 120) * std::cos(10 * std::numbers::pi / 180) +
                          (d.arrow.y - 120) * std::sin(10 * std::numbers::pi / 180);
    EXPECT_NEAR(across, 0.0, 1.5);
}

TEST_F(HsiDeviationTest, DeviationAcrossNorthTheOtherWayMovesTheArrowLeft) {
    // Bearing 350, OBS course 10: 350 - 10 = 340 wraps to -20, clamped to -10: left.
    showHsi();
    moving(50, 0);
    navState.targetCourse = 350;
    hsi->setObs(true, 350);
    gga();
    const Centroid onLine = CentroidOf(image(), Green, 0, 85);
    hsi->setObs(true, 10);
    gga();
    const Centroid off = CentroidOf(image(), Red, 0, 85);
    ASSERT_GT(onLine.count, 50);
    ASSERT_GT(off.count, 50);
    const double rad = -10 * std::numbers::pi / 180;
    const double across = (off.x - onLine.x) * std::cos(rad) + (off.y - onLine.y) * std::sin(rad);
    EXPECT_NEAR(across, -50.0, 2.0);
}

TEST_F(HsiDeviationTest, ObsCourseTwentyOffMovesTheRedArrowFiftyPixelsRight) {
    showHsi();
    const DeviationDrawing onLine = draw(10, Green);
    const DeviationDrawing off = draw(350, Red);
    EXPECT_EQ(off.pointer, Red);
    ASSERT_GT(off.arrow.count, 50);
    EXPECT_EQ(CentroidOf(image(), Green, 0, 85).count, 0);
    // Right of the bearing direction (10 degrees): along (cos 10, sin 10) in image axes.
    const double dx = off.arrow.x - onLine.arrow.x;
    const double dy = off.arrow.y - onLine.arrow.y;
    const double across =
        dx * std::cos(10 * std::numbers::pi / 180) + dy * std::sin(10 * std::numbers::pi / 180);
    const double along =
        -dx * std::sin(10 * std::numbers::pi / 180) + dy * std::cos(10 * std::numbers::pi / 180);
    EXPECT_NEAR(across, 50.0, 2.0);
    EXPECT_NEAR(along, 0.0, 2.0);
}

// Bearing 10, course 0, OBS course 0: dev = +10, r = 10. A = trunc(-60 sin 10) = -10,
// Bv = trunc(60 cos 10) = 59, s = trunc(50 sin 100) = 49, c = trunc(50 cos 100) = -8: the tip
// at (120 + 10 + 49, 120 - 59 + 8) = (179, 69); the other corners at
// (179 - trunc(30 sin 24), 69 - trunc(-30 cos 24)) = (179 - 12, 69 + 27) = (167, 96) and
// (179 - trunc(30 sin -4), 69 - trunc(-30 cos -4)) = (179 + 2, 69 + 29) = (181, 98).
TEST_F(HsiDeviationTest, TheArrowsCornersLieOnTheTruncatedPixels) {
    showHsi();
    draw(0, Red);
    struct Corner {
        const char* legend;
        int x, y;
        int outX, outY;  // the side the triangle does not reach, across and along
    } const corners[] = {
        {"tip", 179, 69, +1, -1},
        {"left of the base", 167, 96, -1, +1},
        {"right of the base", 181, 98, +1, +1},
    };
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(image().pixel(c.x, c.y), Black) << "the thin outline starts there";
        EXPECT_EQ(image().pixel(c.x + c.outX, c.y), White);
        EXPECT_EQ(image().pixel(c.x, c.y + c.outY), White);
    }
    EXPECT_EQ(image().pixel(174, 92), Red) << "filled inside";
}

TEST_F(HsiDrawingTest, BearingPointerPointsAtTheTargetInItsBrush) {
    showHsi();
    moving(50, 20);
    navState.targetCourse = 110;  // screen angle 90: to the right
    hsi->setBearingActive(true);
    gga();
    EXPECT_EQ(image().pixel(200, 120), Blue);  // the needle, on the way to its tip
    EXPECT_EQ(image().pixel(40, 110), Blue);   // the tail
    EXPECT_EQ(CountOf(image(), Blue, {0, 0, 239, 100}), 0);
    hsi->setPointerBrush(palette.GreenBrush.brush);
    gga();
    EXPECT_EQ(image().pixel(200, 120), Green);
}

// The glide slope marker at column 189: the middle row of its fill.
struct MarkerRows {
    int top = -1, bottom = -1;
    platform::ColourRef colour = 0;
};

MarkerRows MarkerAt(const Surface& s) {
    MarkerRows m;
    for (int y = 70; y <= 170; ++y) {
        const platform::ColourRef c = s.pixel(189, y);
        if (c != Red && c != Green)
            continue;
        if (m.top < 0)
            m.top = y;
        m.bottom = y;
        m.colour = c;
    }
    return m;
}

TEST_F(HsiDrawingTest, GlideSlopeMarkerSitsAtTheDeviationInTenthsOfADegree) {
    showHsi();
    hsi->setGlideSlope(true, 3);
    struct Case {
        const char* legend;
        int32_t altitude, targetAltitude, distance;
        int offset;  // [px] below the centre line
        platform::ColourRef colour;
    } const cases[] = {
        {"100 m above at 1000 m: 5.71 deg, 57 - 30 = 27", 1100, 1000, 1000, 27, Red},
        {"distance 0: on the centre line", 1100, 1000, 0, 0, Green},
        {"on the 3 degree slope (52.4 m at 1000 m): 30 - 30", 1053, 1000, 1000, 0, Green},
        {"well above: clamped to 40", 2000, 1000, 1000, 40, Red},
        {"3.2 deg: two tenths off still counts as on the slope", 1056, 1000, 1000, 2, Green},
        {"3.3 deg: three tenths off is off the slope", 1058, 1000, 1000, 3, Red},
        {"below the target: clamped to -40", 900, 1000, 1000, -40, Red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        moving(50, 0);
        navState.altitude = c.altitude;
        navState.targetAltitude = c.targetAltitude;
        navState.targetDistance = c.distance;
        gga();
        const MarkerRows m = MarkerAt(image());
        ASSERT_GE(m.top, 0);
        EXPECT_EQ((m.top + m.bottom) / 2 - 120, c.offset);
        EXPECT_EQ(m.colour, c.colour);
    }
}

TEST(HsiGlideSlope, DeviationInTenthsFromHeightOverDistance) {
    InitDegToRad();
    EXPECT_EQ(hsi::GlideSlopeDeviation(1100, 1000, 1000, 30), 27);
    EXPECT_EQ(hsi::GlideSlopeDeviation(1100, 1000, 0, 30), 0);
    EXPECT_EQ(hsi::GlideSlopeDeviation(1000, 1000, 1000, 30), -30);
    EXPECT_EQ(hsi::GlideSlopeDeviation(900, 1000, 1000, 0), -57);  // truncated toward zero
}

TEST_F(HsiDrawingTest, GlideSlopeOffDrawsNoScale) {
    showHsi();
    moving(50, 0);
    navState.targetDistance = 1000;
    gga();
    EXPECT_EQ(CountOf(image(), Green, {160, 70, 200, 170}), 0);
    EXPECT_EQ(CountOf(image(), Black, {165, 78, 178, 112}), 0);
}

// ---- the satellite view ----

// Number of 4-connected areas of `colour`.
int AreasOf(const Surface& s, platform::ColourRef colour) {
    std::set<std::pair<int, int>> seen;
    int areas = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            if (s.pixel(x, y) != colour || seen.count({x, y}))
                continue;
            ++areas;
            std::deque<std::pair<int, int>> todo{{x, y}};
            seen.insert({x, y});
            while (!todo.empty()) {
                auto [px, py] = todo.front();
                todo.pop_front();
                for (auto [nx, ny] :
                     {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}}) {
                    if (s.pixel(nx, ny) != colour || seen.count({nx, ny}))
                        continue;
                    seen.insert({nx, ny});
                    todo.push_back({nx, ny});
                }
            }
        }
    return areas;
}

class HsiSkyTest : public HsiTest {
  protected:
    void SetUp() override {
        HsiTest::SetUp();
        showHsi();
        Tap(*hsi, 200, 100);  // to the satellite view
        Settle();
        ASSERT_FALSE(hsi->instrumentView);
        // Twelve satellites 30 degrees apart, alternately low and high, all used.
        for (int i = 0; i < SatelliteCount; ++i) {
            SatelliteEntry& sat = navState.satellites[i];
            sat = {};
            sat.prn = i + 1;
            sat.azimuth = i * 30;
            sat.elevation = i % 2 == 0 ? 10 : 50;
            sat.used = true;
            sat.skyX = sat.skyY = -1;
        }
        navState.satsInUse = 12;
    }
};

TEST_F(HsiSkyTest, TwelveSatellitesGiveTwelveCircles) {
    gga();
    EXPECT_EQ(AreasOf(image(), Red), 12);
    for (const SatelliteEntry& sat : navState.satellites) {
        SCOPED_TRACE(sat.prn);
        EXPECT_EQ(image().pixel(sat.skyX, sat.skyY), Red);
    }
}

TEST_F(HsiSkyTest, APrnOfZeroEndsTheList) {
    navState.satellites[5].prn = 0;
    gga();
    EXPECT_EQ(AreasOf(image(), Red), 5);
    for (int i = 5; i < SatelliteCount; ++i) {
        EXPECT_EQ(navState.satellites[i].skyX, -1) << i;
        EXPECT_EQ(navState.satellites[i].skyY, -1) << i;
    }
}

TEST_F(HsiSkyTest, UnusedSatellitesAreOpenCircles) {
    navState.satellites[0].used = false;
    gga();
    EXPECT_EQ(AreasOf(image(), Red), 11);
    EXPECT_EQ(image().pixel(navState.satellites[0].skyX, navState.satellites[0].skyY), White);
}

TEST_F(HsiSkyTest, SkyPointsTrackUpAndNorthUp) {
    struct Case {
        const char* legend;
        bool northUp;
        int32_t course, azimuth, elevation;
        int x, y;  // the stored point [px]
    } const cases[] = {
        {"overhead: the centre", false, 0, 0, 90, 120, 120},
        {"north on the horizon, track-up course 0: top", false, 0, 0, 0, 120, 0},
        // The program's degree factor lies a little above pi/180, so the sines and cosines
        // of 90, 180 and 270 degrees fall a hair short and truncation takes a pixel off.
        {"east on the horizon, north-up: right edge", true, 200, 90, 0, 239, 120},
        {"east, track-up course 90: straight up", false, 90, 90, 0, 120, 0},
        {"north, track-up course 90: left (270)", false, 90, 0, 0, 0, 119},
        {"elevation 45 south, north-up: radius 60 down", true, 0, 180, 45, 119, 179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        if (hsi->northUp != c.northUp) {
            Tap(*hsi, 60, 100);  // left half: north-up
            Settle();
        }
        ASSERT_EQ(hsi->northUp, c.northUp);
        navState.courseOverGround = c.course;
        navState.satellites[0] = {.prn = 3, .elevation = c.elevation, .azimuth = c.azimuth};
        navState.satellites[1].prn = 0;
        gga();
        EXPECT_EQ(navState.satellites[0].skyX, c.x);
        EXPECT_EQ(navState.satellites[0].skyY, c.y);
    }
}

// With multi-GNSS talkers accepted: every satellite of the one table, in its
// constellation's colour, and a legend of the constellations shown.
TEST_F(HsiSkyTest, WithTalkersEachConstellationHasItsColourAndTheLegendNamesThem) {
    acceptedTalkers = ParseTalkerList("GL,GA");
    gnssSky = GnssSky();
    // GPS used, GLONASS used, Galileo not used, 16 in all: more than the GP table's 12.
    for (int i = 0; i < 16; ++i) {
        GnssSatellite& sat = gnssSky.satellites[gnssSky.count++];
        sat.system = i < 6    ? Constellation::Gps
                     : i < 12 ? Constellation::Glonass
                              : Constellation::Galileo;
        sat.entry.prn = i + 1;
        sat.entry.azimuth = i * 22;
        sat.entry.elevation = i % 2 == 0 ? 10 : 50;
        sat.entry.used = i < 12;
    }
    gga();
    const auto colour = [](Constellation c) {
        return hsi::ConstellationColours[static_cast<int>(c)];
    };
    for (int i = 0; i < 16; ++i) {
        const GnssSatellite& sat = gnssSky.satellites[i];
        SCOPED_TRACE(i);
        const platform::ColourRef centre = image().pixel(sat.entry.skyX, sat.entry.skyY);
        EXPECT_EQ(centre, sat.entry.used ? colour(sat.system) : White);
        // Unused ones: a ring of the constellation's colour around the white.
        if (!sat.entry.used) {
            EXPECT_EQ(image().pixel(sat.entry.skyX + 5, sat.entry.skyY), colour(sat.system));
        }
    }
    EXPECT_EQ(AreasOf(image(), Red), 0);  // the GP view's red is not used for them
    // The legend along the bottom: the three constellations shown, none other.
    const Region legend{0, 222, 239, 239};
    EXPECT_GT(CountOf(image(), colour(Constellation::Gps), legend), 5);
    EXPECT_GT(CountOf(image(), colour(Constellation::Glonass), legend), 5);
    EXPECT_GT(CountOf(image(), colour(Constellation::Galileo), legend), 5);
    EXPECT_EQ(CountOf(image(), colour(Constellation::BeiDou), legend), 0);
    // "SAT" stays the GGA count.
    EXPECT_EQ(hsi->getText(hsiids::SatellitesValue), u"12");
    acceptedTalkers = TalkerSet{};
}

TEST_F(HsiSkyTest, NorthUpMarksTheTopCorners) {
    navState.satellites[0].prn = 0;
    gga();
    EXPECT_EQ(CountOf(image(), Black, {0, 0, 18, 14}), 0);
    Tap(*hsi, 60, 100);
    Settle();
    ASSERT_TRUE(hsi->northUp);
    EXPECT_GT(CountOf(image(), Black, {0, 0, 20, 22}), 5);
    EXPECT_GT(CountOf(image(), Black, {219, 0, 239, 22}), 5);
}

}  // namespace
}  // namespace marvenna::testing
