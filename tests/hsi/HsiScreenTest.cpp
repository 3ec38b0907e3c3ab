// The HSI screen through the real Dialog offscreen: readouts, units, colours, taps, the OK
// swap, the back pattern, full screen, the update hook.

#include <QAccessible>
#include <QPaintEvent>
#include <QRegion>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/drawing/QtFont.h"

#include "platform/widgets/QtAccess.h"
#include "tests/hsi/HsiFixture.h"

namespace marvenna::testing {
namespace {

using ::testing::ElementsAre;

// The ids are grouped by what shows or hides them together, so one expectShown call checks a whole
// group. The speed, course and altitude pairs here are expected at start, and the full-screen test
// also walks them to check that each ends above the image.
constexpr int TopReadouts[] = {hsiids::SpeedLabel,      hsiids::SpeedValue,
                               hsiids::TrueCourseLabel, hsiids::TrueCourseValue,
                               hsiids::AltitudeLabel,   hsiids::AltitudeValue};
// These four follow setBearingActive, but only in the instrument view. The home distance belongs
// to this group, which is why tests that read it switch the bearing on.
constexpr int BearingFields[] = {hsiids::BearingLabel, hsiids::BearingValue,
                                 hsiids::HomeDistanceLabel, hsiids::HomeDistanceValue};
constexpr int ObsFields[] = {hsiids::ObsLabel, hsiids::ObsValue};
// The DOP pairs and the UTC pair take turns: the satellite view shows the former, the instrument
// view the latter.
constexpr int DopFields[] = {hsiids::HdopLabel, hsiids::HdopValue, hsiids::VdopLabel,
                             hsiids::VdopValue};
constexpr int UtcFields[] = {hsiids::UtcLabel, hsiids::UtcValue};

// Writes only the shared state. The readout follows at the next GGA that the screen accepts.
// snprintf cuts a text that is too long and still terminates it.
void SetUtc(const char* text) {
    std::snprintf(navState.utcText, sizeof navState.utcText, "%s", text);
}

// The colours a control is painted with: its fill (a corner pixel) and whether any pixel has
// the text colour.
struct Painted {
    QColor fill;
    bool hasText = false;
};
// Grabs the control's pixels and scans them row by row until one is near textColour. If the grab
// is null the result keeps an invalid fill and hasText false, so the callers' expectations on them
// fail without a pixel being read.
Painted PaintedOf(const platform::Dialog& screen, int id, QColor textColour) {
    const QImage image = platform::GrabControl(screen, id);
    Painted p;
    if (image.isNull())
        return p;
    // The corner stands for the fill because the glyphs are expected to keep clear of it.
    p.fill = image.pixelColor(0, 0);
    // Text is smoothed: a pixel close to the text colour counts.
    auto near = [&](QColor c) {
        // Each channel must differ by less than 48: against black, (47, 47, 47) counts and (48, 0,
        // 0) does not. The margin has to stay smaller than the distance between text and fill, or
        // the fill itself would count. The night labels, 0xC8 red on 0x40, are 136 apart in red.
        return std::abs(c.red() - textColour.red()) < 48 &&
               std::abs(c.green() - textColour.green()) < 48 &&
               std::abs(c.blue() - textColour.blue()) < 48;
    };
    // The break below leaves only the inner loop; the test of hasText in this condition ends the
    // outer one.
    for (int y = 0; y < image.height() && !p.hasText; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y))) {
                p.hasText = true;
                break;
            }
    return p;
}

class HsiScreenTest : public HsiTest {
  protected:
    // Uses EXPECT, not ASSERT, so one wrong control does not hide the state of the others in the
    // group; the message carries the control's id.
    void expectShown(std::span<const int> ids, bool shown) {
        for (int id : ids) EXPECT_EQ(hsi->isControlShown(id), shown) << "control " << id;
    }
};

TEST_F(HsiScreenTest, AtStartSpeedCourseAltitudeSatellitesAndUtcShow) {
    // Nothing has been fed or tapped yet, so this pins the state that creating the screen leaves:
    // instrument view, metric units, bearing and OBS off.
    expectShown(TopReadouts, true);
    expectShown(UtcFields, true);
    EXPECT_TRUE(hsi->isControlShown(hsiids::SatellitesLabel));
    EXPECT_TRUE(hsi->isControlShown(hsiids::SatellitesValue));
    expectShown(BearingFields, false);
    expectShown(ObsFields, false);
    expectShown(DopFields, false);
    EXPECT_EQ(text(hsiids::SpeedLabel), u"Km/h");
    EXPECT_EQ(text(hsiids::HomeDistanceLabel), u"Home Dist [Km]");
    EXPECT_EQ(text(hsiids::AltitudeLabel), u"Alt[m]");
    // The hook is plugged in before the screen is first shown. Updates that arrive while it is
    // hidden are turned away by the screen itself.
    EXPECT_TRUE(gps::updateFanOut.plugged(gps::UpdateHookSlot::Hsi));
}

TEST_F(HsiScreenTest, LabelsUseTwelvePixelTahomaValuesTwentyFour) {
    for (int id : {hsiids::SpeedLabel, hsiids::SatellitesLabel, hsiids::VdopLabel}) {
        const QFont f = platform::ControlWidget(*hsi, id)->font();
        EXPECT_EQ(f.family(), "Tahoma") << id;
        EXPECT_EQ(platform::CellHeight(f), 12) << id;  // the character cell
        EXPECT_FALSE(f.bold()) << id;
    }
    for (int id : {hsiids::SpeedValue, hsiids::SatellitesValue, hsiids::UtcValue}) {
        const QFont f = platform::ControlWidget(*hsi, id)->font();
        EXPECT_EQ(f.family(), "Tahoma") << id;
        EXPECT_EQ(platform::CellHeight(f), 24) << id;
        EXPECT_FALSE(f.bold()) << id;
    }
}

TEST_F(HsiScreenTest, HomeDistanceIsShownInThousandths) {
    showHsi();
    // The distance is one of the bearing fields, so they are switched on before it is read.
    hsi->setBearingActive(true);
    struct Case {
        int32_t metres;
        bool nauticalMiles;
        const char16_t* shown;
    } const cases[] = {
        {12345, false, u"12.345"},     {7, false, u"0.007"},    {0, false, u"0.000"},
        {1000000, false, u"1000.000"}, {10000, true, u"5.399"},  // 5399.6 thousandths, truncated
        {1851, true, u"0.999"},                                  // 999.46 thousandths
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        hsi->setUnits(false, false, c.nauticalMiles);
        // A fix in motion is set for each case because a displayed speed of 0 would leave the
        // previous distance standing.
        moving();
        navState.targetDistance = c.metres;
        gga();
        EXPECT_EQ(text(hsiids::HomeDistanceValue), c.shown);
        // The conversion must work on a copy. Written back, 10000 m would become 5399 in the
        // shared state and be converted again at the next GGA.
        EXPECT_EQ(navState.targetDistance, c.metres);
    }
}

TEST_F(HsiScreenTest, SpeedAndAltitudeAreConvertedForDisplayOnly) {
    showHsi();
    struct Case {
        bool feet, knots;
        int32_t speedKmh, altitude;
        // Conversions drop the fraction towards zero: 100 km/h / 1.852 is 53.99 and shows 53, 100
        // m is 328.08 ft and shows 328. The negative case tells truncation from rounding down: -10
        // m is -32.8 ft, shown as -32 and not -33.
        const char16_t *speed, *alt, *speedLabel, *altLabel;
    } const cases[] = {
        {false, false, 100, 100, u"100", u"100", u"Km/h", u"Alt[m]"},
        {true, false, 100, 100, u"100", u"328", u"Km/h", u"Alt[ft]"},
        {false, true, 100, 100, u"53", u"100", u"Knot", u"Alt[m]"},
        {true, true, 100, -10, u"53", u"-32", u"Knot", u"Alt[ft]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feet ? "feet " : "metres ") + (c.knots ? "knots" : "km/h"));
        hsi->setUnits(c.feet, c.knots, false);
        moving(c.speedKmh, 0);
        navState.altitude = c.altitude;
        gga();
        EXPECT_EQ(text(hsiids::SpeedValue), c.speed);
        EXPECT_EQ(text(hsiids::AltitudeValue), c.alt);
        EXPECT_EQ(text(hsiids::SpeedLabel), c.speedLabel);
        EXPECT_EQ(text(hsiids::AltitudeLabel), c.altLabel);
        // Other users of the state count on metres and km/h whatever units are displayed.
        EXPECT_EQ(navState.altitude, c.altitude);
        EXPECT_EQ(navState.speedKmh, c.speedKmh);
    }
}

TEST_F(HsiScreenTest, AltitudeInFeetLeavesMetresForTheGlideSlope) {
    showHsi();
    hsi->setUnits(true, false, false);
    hsi->setGlideSlope(true, 3);
    moving();
    // 100 m above the target at 1000 m distance is an angle of 5.71 degrees, 57 tenths. Less the
    // 30 tenths of the slope that leaves 27, and row 147 is 27 below the centre row 120. With the
    // altitude in feet, 3608 over 1000, the angle would be about 69 degrees and the mark far
    // elsewhere.
    navState.altitude = 1100;
    navState.targetAltitude = 1000;
    navState.targetDistance = 1000;
    gga();
    EXPECT_EQ(text(hsiids::AltitudeValue), u"3608");
    EXPECT_EQ(image().pixel(189, 147), Red);  // 27 px below: computed from metres
}

TEST_F(HsiScreenTest, SpeedZeroFreezesBearingDistanceAndImageWhileUtcUpdates) {
    showHsi();
    hsi->setBearingActive(true);
    hsi->setObs(true, 40);
    moving(50, 0);
    navState.targetDistance = 1234;
    navState.targetCourse = 10;
    SetUtc("12:00:00");
    gga();
    // A deep copy, so that later drawing into the screen's image cannot change the reference along
    // with it.
    const QImage before = image().image().copy();
    EXPECT_EQ(text(hsiids::BearingValue), u"10");

    struct Case {
        const char* legend;
        bool knots;
        int32_t speedKmh;
        const char16_t* speed;
    } const cases[] = {
        {"0 km/h", false, 0, u"0"},
        {"1 km/h in knots shows 0", true, 1, u"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        hsi->setUnits(false, c.knots, false);
        hsi->setObs(true, 50);  // writes the readout itself; the update must not touch it
        moving(c.speedKmh, 90);
        navState.targetDistance = 5678;
        navState.targetCourse = 20;
        SetUtc(c.knots ? "12:00:02" : "12:00:01");
        gga();
        EXPECT_EQ(text(hsiids::UtcValue), c.knots ? u"12:00:02" : u"12:00:01");
        EXPECT_EQ(text(hsiids::SpeedValue), c.speed);
        EXPECT_EQ(text(hsiids::TrueCourseValue), u"90");  // written before the stop
        EXPECT_EQ(text(hsiids::HomeDistanceValue), u"1.234");
        EXPECT_EQ(text(hsiids::BearingValue), u"10");
        // The image stays the same although the OBS course went from 40 to 50 and the course over
        // ground from 0 to 90: neither is drawn while the display stands at speed 0.
        EXPECT_TRUE(image().image() == before);
    }
    // Moving again: everything follows.
    hsi->setUnits(false, false, false);
    // Distance 5678 and target course 20 are still in the state from the last case, so this one
    // GGA has to bring both readouts up to date.
    moving(5, 90);
    gga();
    EXPECT_EQ(text(hsiids::HomeDistanceValue), u"5.678");
    EXPECT_EQ(text(hsiids::BearingValue), u"20");
    EXPECT_FALSE(image().image() == before);
}

TEST_F(HsiScreenTest, NoSatellitesShowsZeroYellowOnRedAndKeepsTheLastReadouts) {
    showHsi();
    moving(50, 77);
    navState.altitude = 300;
    gga();
    EXPECT_EQ(text(hsiids::SatellitesValue), u"7");
    Settle();
    // With satellites in use the count is black on green; the same control is grabbed again below,
    // after the fix is lost.
    Painted sat = PaintedOf(*hsi, hsiids::SatellitesValue, Qt::black);
    EXPECT_EQ(sat.fill, QColor(0, 255, 0));
    EXPECT_TRUE(sat.hasText);

    // Speed, course and altitude change along with the lost fix. Their readouts must still show
    // 50, 77 and 300, which proves that the update writes the satellite count and then stops.
    navState.satsInUse = 0;
    navState.speedKmh = 60;
    navState.courseOverGround = 88;
    navState.altitude = 400;
    gga();
    Settle();
    EXPECT_EQ(text(hsiids::SatellitesValue), u"0");
    EXPECT_EQ(text(hsiids::SpeedValue), u"50");
    EXPECT_EQ(text(hsiids::TrueCourseValue), u"77");
    EXPECT_EQ(text(hsiids::AltitudeValue), u"300");
    sat = PaintedOf(*hsi, hsiids::SatellitesValue, QColor(255, 255, 0));
    EXPECT_EQ(sat.fill, QColor(255, 0, 0));
    EXPECT_TRUE(sat.hasText);
}

TEST_F(HsiScreenTest, AHiddenScreenOrAnotherSentenceChangesNothing) {
    moving(50, 77);
    SetUtc("10:00:00");
    gga();  // not shown yet
    EXPECT_EQ(text(hsiids::SpeedValue), u"000");
    EXPECT_EQ(text(hsiids::UtcValue), u"00:00:00");
    // Showing the screen does not catch up on the GGA it missed: the speed still reads 000 until
    // the next GGA arrives.
    showHsi();
    // An RMC is ignored even on a visible screen. The following GGA then shows the 50 that has
    // been in the state all along.
    hsi->update(SentenceCode::Rmc);
    EXPECT_EQ(text(hsiids::SpeedValue), u"000");
    gga();
    EXPECT_EQ(text(hsiids::SpeedValue), u"50");
}

TEST_F(HsiScreenTest, TheFanOutReachesTheHookUntilTheScreenIsGone) {
    showHsi();
    moving(42, 0);
    gps::updateFanOut.dispatchLive(SentenceCode::Gga, "$GPGGA\n");
    EXPECT_EQ(text(hsiids::SpeedValue), u"42");
    // Destroying the screen has to unplug its hook, which the check below confirms. The registry
    // entry and the slot in screens are separate raw pointers and are cleared by hand, so neither
    // is left pointing at the destroyed screen.
    hsi.reset();
    RegisterScreen(ScreenId::Hsi, nullptr);
    screens.hsi = nullptr;
    EXPECT_FALSE(gps::updateFanOut.plugged(gps::UpdateHookSlot::Hsi));
    gps::updateFanOut.dispatchLive(SentenceCode::Gga, "$GPGGA\n");  // nothing left to call
}

TEST_F(HsiScreenTest, ImageIsCopiedToClientRowForty) {
    showHsi();
    moving(50, 0);
    gga();
    Settle();
    const QImage shown = platform::GrabScreen(*hsi);
    // The points are spread over the image, near its edges and at its centre, so that a shifted or
    // cropped copy would show.
    for (auto [x, y] : {std::pair{120, 15}, {5, 5}, {230, 118}, {120, 120}, {200, 230}}) {
        const platform::ColourRef c = image().pixel(x, y);
        // A ColourRef keeps red in the low byte, then green, then blue: 0x0000FF is pure red.
        // Image row y lies at client row y + 40, so row 230 is looked up at 270.
        EXPECT_EQ(shown.pixelColor(x, y + 40), QColor(c & 0xFF, (c >> 8) & 0xFF, c >> 16))
            << x << "," << y;
    }
}

TEST_F(HsiScreenTest, PaintGoesFullScreenOverTheWholeDisplay) {
    platform::Dialog opener(resources::HsiLayout);  // any screen that opens the HSI
    opener.show();
    // Opening through the opener, and not by a plain show, puts an entry on the screen stack,
    // which the back tests below see taken off again.
    OpenScreen(opener, *hsi);
    Settle();
    EXPECT_FALSE(platform::IsTaskBarShown());
    EXPECT_FALSE(platform::IsStartIconShown());
    EXPECT_FALSE(platform::IsInputPanelButtonShown());
    EXPECT_FALSE(hsi->isCommandBarShown());
    EXPECT_EQ(hsi->rect(), (platform::PixelRect{0, 0, 240, 320}));
    EXPECT_TRUE(hsi->hasFocus());
    // The rows of readouts lie above and below the image.
    for (int id : TopReadouts) {
        const platform::PixelRect r = hsi->controlRect(id);
        // The image takes client rows 40 to 279, so the top readouts must end at 40 and the lower
        // ones may not begin before 280.
        EXPECT_LE(r.y + r.height, 40) << id;
    }
    for (int id : {hsiids::HomeDistanceLabel, hsiids::SatellitesLabel, hsiids::UtcLabel,
                   hsiids::HdopLabel, hsiids::VdopLabel}) {
        EXPECT_EQ(hsi->controlRect(id).y, 280) << id;
    }
    for (int id : {hsiids::HomeDistanceValue, hsiids::SatellitesValue, hsiids::UtcValue}) {
        const platform::PixelRect r = hsi->controlRect(id);
        EXPECT_LE(r.y + r.height, 320) << id;
        EXPECT_GE(r.y, 280) << id;
    }
}

TEST_F(HsiScreenTest, TapOnAReadoutGoesBackWithTheTaskBarAgain) {
    platform::Dialog opener(resources::HsiLayout);
    // Labels and values from both the upper and the lower rows, because any of them is a way back.
    // The same screen object is reopened each round, so state left over from the previous visit
    // would show up here.
    for (int id :
         {hsiids::SpeedLabel, hsiids::AltitudeValue, hsiids::SatellitesValue, hsiids::UtcLabel}) {
        SCOPED_TRACE(id);
        opener.show();
        OpenScreen(opener, *hsi);
        Settle();
        ASSERT_FALSE(platform::IsTaskBarShown());  // also on the second and later visits
        ASSERT_TRUE(Press(*hsi, id));
        EXPECT_FALSE(hsi->isVisible());
        EXPECT_TRUE(platform::IsTaskBarShown());
        EXPECT_TRUE(platform::IsStartIconShown());
        // Going back takes the opener's entry off the stack and returns the focus to it.
        EXPECT_EQ(screenStack.count(), 0);
        EXPECT_TRUE(opener.hasFocus());
    }
}

TEST_F(HsiScreenTest, TapOnADopReadoutGoesBackToo) {
    platform::Dialog opener(resources::HsiLayout);
    opener.show();
    OpenScreen(opener, *hsi);
    Settle();
    // The DOP readouts are shown only in the satellite view, so the view is switched before one of
    // them is pressed.
    Tap(*hsi, 200, 100);
    ASSERT_TRUE(Press(*hsi, hsiids::VdopValue));
    EXPECT_FALSE(hsi->isVisible());
    EXPECT_EQ(screenStack.count(), 0);
}

TEST_F(HsiScreenTest, OkSwapsToTheMapWithoutTouchingTheStack) {
    platform::Dialog opener(resources::HsiLayout);
    opener.show();
    OpenScreen(opener, *hsi);
    Settle();
    PressOk(*hsi);
    EXPECT_FALSE(hsi->isVisible());
    EXPECT_TRUE(map->isVisible());
    EXPECT_TRUE(map->hasFocus());
    // The opener's entry is still the only one: the map takes the place of the HSI and the HSI
    // adds no entry of its own.
    EXPECT_EQ(screenStack.count(), 1);
}

TEST_F(HsiScreenTest, TapsSwitchViewNorthUpAndScheme) {
    showHsi();
    // Below row 160 a tap switches the scheme. Above that, a tap right of column 120 switches the
    // view and the rest switches north-up. Both limits belong to the north-up zone: (120, 160) is
    // north-up, (121, 160) is the view.
    Tap(*hsi, 200, 100);
    EXPECT_FALSE(hsi->instrumentView);
    expectShown(DopFields, true);
    expectShown(UtcFields, false);
    expectShown(BearingFields, false);
    Tap(*hsi, 100, 100);
    EXPECT_TRUE(hsi->northUp);
    EXPECT_FALSE(hsi->instrumentView);
    Tap(*hsi, 120, 160);  // neither below 160 nor right of 120: north-up
    EXPECT_FALSE(hsi->northUp);
    Tap(*hsi, 121, 160);
    EXPECT_TRUE(hsi->instrumentView);
    EXPECT_TRUE(hsi->dayScheme);
    Tap(*hsi, 50, 250);
    EXPECT_FALSE(hsi->dayScheme);
    EXPECT_TRUE(hsi->instrumentView);
    EXPECT_FALSE(hsi->northUp);
}

// The tap zones as the screen's named actions: each does what its tap does.
TEST_F(HsiScreenTest, TapZonesAreNamedActions) {
    showHsi();
    QAccessibleInterface* face =
        QAccessible::queryAccessibleInterface(platform::ScreenWidget(*hsi));
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    for (const char* name : {"back", "scheme", "view", "north-up"})
        EXPECT_TRUE(actions->actionNames().contains(name)) << name;
    // The three switches are independent. The checks after each action also confirm that the
    // earlier ones keep their setting.
    actions->doAction("view");
    EXPECT_FALSE(hsi->instrumentView);
    expectShown(DopFields, true);
    actions->doAction("north-up");
    EXPECT_TRUE(hsi->northUp);
    actions->doAction("scheme");
    EXPECT_FALSE(hsi->dayScheme);
    EXPECT_FALSE(hsi->instrumentView);
    EXPECT_TRUE(hsi->northUp);
    actions->doAction("back");
    EXPECT_FALSE(hsi->isVisible());
    EXPECT_TRUE(platform::IsTaskBarShown());
}

TEST_F(HsiScreenTest, SchemeTapRecoloursEveryFieldAndTheImage) {
    showHsi();
    moving(50, 0);
    gga();
    struct Case {
        const char* legend;
        // The order of the cases matters: the screen starts in the day scheme and each round taps
        // once, so the first round is night and the second is day again.
        QColor label, labelText, value, valueText, background;
    } const cases[] = {
        {"night", QColor(0x40, 0x40, 0x40), QColor(0xC8, 0xC0, 0xC0), QColor(0, 0, 255),
         QColor(255, 255, 0), QColor(0, 0, 0)},
        {"day", QColor(0xC8, 0xC0, 0xC0), QColor(0, 0, 0), QColor(255, 255, 0), QColor(0, 0, 0),
         QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Tap(*hsi, 50, 250);
        Settle();
        for (int id : {hsiids::SpeedLabel, hsiids::UtcLabel, hsiids::SatellitesLabel}) {
            const Painted p = PaintedOf(*hsi, id, c.labelText);
            EXPECT_EQ(p.fill, c.label) << id;
            EXPECT_TRUE(p.hasText) << id;
        }
        for (int id : {hsiids::SpeedValue, hsiids::AltitudeValue}) {
            const Painted p = PaintedOf(*hsi, id, c.valueText);
            EXPECT_EQ(p.fill, c.value) << id;
            EXPECT_TRUE(p.hasText) << id;
        }
        // The satellite count shows the state of the fix, so its green stays the same in both
        // schemes.
        EXPECT_EQ(PaintedOf(*hsi, hsiids::SatellitesValue, Qt::black).fill, QColor(0, 255, 0));
        EXPECT_EQ(PixelOf(*hsi, platform::BackgroundId, 239, 300), c.background);
        // Client point (3, 43) is image pixel (3, 3), in the corner outside the round instrument,
        // where only the background is drawn.
        EXPECT_EQ(PixelOf(*hsi, platform::BackgroundId, 3, 43), c.background);  // image corner
    }
}

TEST_F(HsiScreenTest, NightSchemeDrawsTheCardInWhite) {
    showHsi();
    Tap(*hsi, 50, 250);
    Settle();
    moving(50, 45);
    gga();
    EXPECT_EQ(image().pixel(2, 2), Black);
    // At course 45 the mark for 50 stands 5 degrees to the right of the top. White pixels are
    // counted in a small area around it, since the exact pixels of a slanted line are not fixed.
    EXPECT_GT(CountOf(image(), White, Around(At(5, 112.5), 2)), 2);  // the tick at 50
    EXPECT_EQ(image().pixel(120, 200), White);                       // the cross line
}

TEST_F(HsiScreenTest, SatelliteViewShowsTheDopTextsWhateverTheSpeed) {
    showHsi();
    Tap(*hsi, 200, 100);
    navState.satsInUse = 4;
    // In the instrument view a speed of 0 would stop the update early; here the DOP texts must be
    // written all the same.
    navState.speedKmh = 0;
    navState.hdopText = u"0.9";
    navState.vdopText = u"1.7";
    SetUtc("08:00:00");
    gga();
    EXPECT_EQ(text(hsiids::HdopValue), u"0.9");
    EXPECT_EQ(text(hsiids::VdopValue), u"1.7");
    EXPECT_EQ(text(hsiids::UtcValue), u"00:00:00");  // not written in this view
    EXPECT_EQ(image().pixel(120, 0), Black);         // the outer ring
}

TEST_F(HsiScreenTest, NavigationFieldsAppearOnlyWhenTheInstrumentViewReturns) {
    showHsi();
    Tap(*hsi, 200, 100);
    // Switched on while the satellite view hides these fields: the screen remembers the switches
    // and applies them when the instrument view comes back.
    hsi->setBearingActive(true);
    hsi->setObs(true, 123);
    expectShown(BearingFields, false);
    expectShown(ObsFields, false);
    expectShown(DopFields, true);
    Tap(*hsi, 200, 100);
    expectShown(BearingFields, true);
    expectShown(ObsFields, true);
    expectShown(DopFields, false);
    expectShown(UtcFields, true);
    EXPECT_EQ(text(hsiids::ObsValue), u"123");

    // Off while the satellite view shows: they stay away on return.
    Tap(*hsi, 200, 100);
    hsi->setBearingActive(false);
    hsi->setObs(false, 0);
    Tap(*hsi, 200, 100);
    expectShown(BearingFields, false);
    expectShown(ObsFields, false);
    EXPECT_EQ(hsi->obsCourse, 123);  // off keeps the course
}

TEST_F(HsiScreenTest, PanelOperationsShowTheirFieldsInTheInstrumentView) {
    showHsi();
    hsi->setBearingActive(true);
    expectShown(BearingFields, true);
    hsi->setObs(true, 275);
    expectShown(ObsFields, true);
    EXPECT_EQ(text(hsiids::ObsValue), u"275");
    // The course passed along with off is ignored: 275 stays stored, not 10.
    hsi->setObs(false, 10);
    expectShown(ObsFields, false);
    EXPECT_EQ(hsi->obsCourse, 275);
    hsi->setBearingActive(false);
    expectShown(BearingFields, false);
    hsi->setGlideSlope(true, 4);
    // The slope is given in whole degrees and stored in tenths, so 4 becomes 40.
    EXPECT_EQ(hsi->glideSlopeTenths, 40);
}

}  // namespace
}  // namespace marvenna::testing

namespace marvenna::testing {
namespace {

// Counts the paint events of the widgets it watches, and what they painted.
class PaintCounter final : public QObject {
  public:
    // Watching starts the widget's count at 0, so paints before this call are left out. The filter
    // does not own the widget.
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        counts[widget] = 0;
    }
    std::map<QObject*, int> counts;
    // The union of the regions painted, in the coordinates of each widget. Unlike the counts it is
    // not reset by watch, and looking up a widget that has not painted gives an empty region.
    std::map<QObject*, QRegion> painted;

  protected:
    // Sees each event before the widget does. Returning false passes it on, so the widget still
    // paints as usual and is only observed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++counts[watched];
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// On every GGA the HSI repaints only what it draws differently: an unchanged fix paints
// nothing (neither the instrument nor the satellite readout), a new UTC only its readout.
TEST_F(HsiScreenTest, AnUnchangedFixRepaintsNothingAndANewTimeOnlyItsReadout) {
    showHsi();
    moving(50, 90);
    navState.altitude = 500;
    SetUtc("12:00:00");
    gga();
    // Lets the paints of showing the screen and of the first fix finish before anything is
    // counted.
    Settle();
    const QImage before = image().image().copy();
    QWidget* screen = platform::ScreenWidget(*hsi);
    QWidget* satellites = platform::ControlWidget(*hsi, hsiids::SatellitesValue);
    QWidget* utc = platform::ControlWidget(*hsi, hsiids::UtcValue);
    PaintCounter painted;
    for (QWidget* w : {screen, satellites, utc}) painted.watch(w);

    // The same values a second time: the screen has to compare with what it already shows,
    // otherwise this GGA would cause paints.
    gga();
    Settle();
    EXPECT_EQ(painted.counts[screen], 0);
    EXPECT_EQ(painted.counts[satellites], 0);
    EXPECT_EQ(painted.counts[utc], 0);

    SetUtc("12:00:01");
    gga();
    Settle();
    EXPECT_EQ(painted.counts[satellites], 0);
    EXPECT_EQ(painted.counts[utc], 1);
    // The screen paints at most the ground beneath the readout.
    const QRect utcBox(utc->mapTo(screen, QPoint(0, 0)), utc->size());
    EXPECT_TRUE(QRegion(utcBox).contains(painted.painted[screen].boundingRect()) ||
                painted.painted[screen].isEmpty())
        << "painted " << painted.painted[screen].boundingRect().width() << " x "
        << painted.painted[screen].boundingRect().height();
    EXPECT_TRUE(image().image() == before);

    struct Change {
        const char* legend;
        void (*apply)();
    } const changes[] = {
        {"course", [] { navState.courseOverGround = 91; }},
        {"altitude", [] { navState.altitude = 501; }},
    };
    // The changes add up: the altitude case runs with course 91 still set. Only the screen's count
    // is cleared, and at least one paint is asked for because several may be merged.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.legend);
        painted.counts[screen] = 0;
        change.apply();
        gga();
        Settle();
        EXPECT_GE(painted.counts[screen], 1);
    }
    EXPECT_FALSE(image().image() == before);
}

// The instrument of a GGA is drawn before the next paint from that GGA's values: of several
// GGAs before a paint the screen shows the last one's instrument, as drawing each at once
// showed, also when a later sentence (an RMC) changed the course meanwhile; and the image
// read before any paint is that instrument too.
TEST_F(HsiScreenTest, TheInstrumentPaintedIsTheLastGgasAlsoWhenDrawnAtThePaint) {
    showHsi();
    // Feeds the GGAs without letting a paint happen between them, then changes the course with no
    // GGA, and only then lets the screen paint and grabs it.
    auto screenAfter = [this](std::initializer_list<int32_t> ggaCourses, int32_t courseAfter) {
        for (int32_t course : ggaCourses) {
            moving(50, course);
            gga();
        }
        navState.courseOverGround = courseAfter;
        Settle();
        return platform::GrabScreen(*hsi);
    };
    const QImage at10 = screenAfter({10}, 10);
    const QImage at40 = screenAfter({40}, 40);
    // If the two courses looked alike, the comparisons that follow would prove nothing.
    ASSERT_NE(at10, at40);
    EXPECT_EQ(screenAfter({40, 25, 10}, 10), at10) << "several GGAs before a paint";
    // Brings the screen back to 40, so that the next line has to draw 10 anew and cannot pass on a
    // picture left from before.
    EXPECT_EQ(screenAfter({40}, 40), at40);
    EXPECT_EQ(screenAfter({10}, 77), at10) << "a course changed after the GGA";
    // Read before the paint: the image holds the last GGA's instrument already.
    moving(50, 40);
    gga();
    // Reading the image must bring it up to date by itself, as no paint has run since the GGA. The
    // deep copy keeps the picture for 40 for the last comparison.
    const QImage drawn = image().image().copy();
    Settle();
    EXPECT_EQ(platform::GrabScreen(*hsi), at40);
    moving(50, 10);
    gga();
    EXPECT_NE(image().image(), drawn);
}

}  // namespace
}  // namespace marvenna::testing
