// The position format of the display setup ("CoordFormat") on the real screens: a fix from
// the receiver's sentences through the update fan-out, read back from the map's fields, the
// Trace fields and the Go-To panel after Catch Position, and a waypoint's position in the route
// editor and the route panel; the grid texts against GeoConvert; typed positions in the chosen
// format on Save Position and the map's T L; and the choice on the panel's drop-down list.

#include <QComboBox>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "navigation/RoutePanel.h"
#include "platform/widgets/QtAccess.h"
#include "resources/Commands.h"
#include "resources/GoToPanelLayout.h"
#include "resources/MapLayout.h"
#include "resources/RouteEditorLayout.h"
#include "resources/RoutePanelLayout.h"
#include "resources/TraceLayout.h"
#include "tests/core/GeoConvertOracle.h"
#include "tests/shell/ShellFixture.h"

namespace marvenna::testing {
namespace {

// "~" stands for the degree sign of the display texts.
std::u16string Deg(std::string_view text) {
    std::u16string out = FromWindows1252(text);
    for (char16_t& c : out)
        if (c == u'~')
            c = u'\u00B0';
    return out;
}

std::string Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the texts of a position show on each screen, each as the N/S and E/W text.
struct Shown {
    std::u16string northSouth, eastWest;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) {
    *os << '"' << ToUtf8(s.northSouth) << "\" / \"" << ToUtf8(s.eastWest) << '"';
}

class CoordFormatTest : public ShellTest {
  protected:
    // Starts the program with `settings` as the lines of its group.
    void StartWith(const std::string& settings) {
        Write(folder.file("settings.ini"), "[SOFTWARE.Apps.ZEQ-HSI]\n" + settings);
        Start();
        screens.map->show();
        screens.map->setOnline(true);
    }
    // A GGA of the receiver at `lat`/`lon` (sentence fields with their letters), through the
    // parser and the update fan-out as the serial link hands it on.
    void Fix(const std::string& lat, const std::string& lon) {
        const std::string gga =
            "$GPGGA,123519," + lat + "," + lon + ",1,08,0.9,545.4,M,46.9,M,,\r\n";
        const SentenceCode code = ParseSentence(gga.c_str());
        ASSERT_EQ(code, SentenceCode::Gga);
        gps::updateFanOut.dispatchLive(code, gga.c_str());
    }
    Shown OnMap() const {
        return {screens.map->getText(resources::mapscreen::LatitudeEdit),
                screens.map->getText(resources::mapscreen::LongitudeEdit)};
    }
    Shown OnTrace() const {
        return {screens.trace->getText(resources::tracescreen::LatitudeEdit),
                screens.trace->getText(resources::tracescreen::LongitudeEdit)};
    }
    Shown OnGoTo() const {
        return {screens.goTo->getText(resources::gotopanel::LatitudeLabel),
                screens.goTo->getText(resources::gotopanel::LongitudeLabel)};
    }
    Shown OnRouteEditor() const {
        return {screens.routeEditor->getText(resources::routeeditor::LatitudeLabel),
                screens.routeEditor->getText(resources::routeeditor::LongitudeLabel)};
    }
    Shown OnRoutePanel() const {
        return {screens.route->getText(resources::routepanel::LatitudeLabel),
                screens.route->getText(resources::routepanel::LongitudeLabel)};
    }
    // Catch Position on the Trace screen: the fix into its fields and the Go-To panel.
    void Catch() {
        screens.trace->show();
        ASSERT_TRUE(Press(*screens.trace, resources::tracescreen::CatchButton));
    }
    // A positions file at `lat`/`lon` (the file's own fields) as the route editor's waypoint
    // and as the route panel's current waypoint.
    void ShowWaypoint(const std::string& lat, const std::string& lon) {
        const std::string pos =
            Write(folder.file("W.pos"), "$GPHOM," + lon + "," + lat + ",500,0,0,0*12\r\n");
        screens.routeEditor->show();
        prompts.chooseFile(FromWindows1252(pos));
        ASSERT_TRUE(PressToolButton(*screens.routeEditor, resources::commands::AddWaypoint));
        const std::string route =
            Write(folder.file("One.wpt"), "$GPRT,1,200,0*12\r\n$GPWPT,W," + pos + "*12\r\n");
        screens.navigate->show();
        screens.navigate->showRoute(true);
        prompts.chooseFile(FromWindows1252(route));
        ASSERT_TRUE(Press(*screens.route, resources::routepanel::LoadButton));
    }
    // Chooses item `index` of the display setup's position format list as a tap would.
    void ChooseFormat(int index) {
        auto* list = qobject_cast<QComboBox*>(platform::ControlWidget(
            *screens.displaySetup, resources::displaysetuppanel::CoordFormatList));
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    std::string Stored() const { return ReadFile(folder.file("settings.ini")); }
};

// Each format on every screen that shows a position, for fixes of both hemispheres, the
// southern one and both poles' UPS among them. The grid texts agree with GeoConvert
// ("GeoConvert -u" / "-m -p 0" of the same points; UTM is rounded to the metre, MGRS
// truncated, as each names its point).
TEST_F(CoordFormatTest, EveryScreenShowsPositionsInTheChosenFormat) {
    const struct Case {
        const char* legend;
        const char* setting;  // the line in the settings file
        const char* lat;      // sentence and positions file fields
        const char* lon;
        const char* northSouth;  // shown, "~" the degree sign
        const char* eastWest;
    } cases[] = {
        {"no value: DMS, the described form", "", "4807.0380,N", "01131.0000,E", "48~ 7' 2\" N",
         "11~ 31' 0\" E"},
        {"unknown value: DMS", "CoordFormat=DDD\n", "4807.0380,N", "01131.0000,E", "48~ 7' 2\" N",
         "11~ 31' 0\" E"},
        {"DMS by name", "CoordFormat=DMS\n", "3354.0000,S", "01830.0000,E", "33~ 54' 0\" S",
         "18~ 30' 0\" E"},
        {"DM", "CoordFormat=DM\n", "4807.0380,N", "01131.0000,E", "48~ 7.038' N", "11~ 31.000' E"},
        {"DM, south and west", "CoordFormat=DM\n", "4530.0000,S", "07015.0000,W", "45~ 30.000' S",
         "70~ 15.000' W"},
        {"D", "CoordFormat=D\n", "4807.0380,N", "01131.0000,E", "48.11730~ N", "11.51666~ E"},
        {"D, south and west", "CoordFormat=D\n", "4530.0000,S", "07015.0000,W", "45.50000~ S",
         "70.25000~ W"},
        // GeoConvert -u: 32n 687300 5332401
        {"UTM", "CoordFormat=UTM\n", "4807.0380,N", "01131.0000,E", "5332401mN", "32U 687300mE"},
        // 34s 259583 6245888
        {"UTM, southern hemisphere", "CoordFormat=UTM\n", "3354.0000,S", "01824.0000,E",
         "6245888mN", "34H 259583mE"},
        // 19s 402342 4960744
        {"UTM, south and west", "CoordFormat=UTM\n", "4530.0000,S", "07015.0000,W", "4960744mN",
         "19G 402342mE"},
        // n 2001928 1989066
        {"UPS north", "CoordFormat=UTM\n", "8954.0000,N", "01000.0000,E", "1989066mN",
         "Z 2001928mE"},
        // s 2096454 2547019
        {"UPS south", "CoordFormat=UTM\n", "8500.0000,S", "01000.0000,E", "2547019mN",
         "B 2096454mE"},
        // 32UPU8729932401
        {"MGRS", "CoordFormat=MGRS\n", "4807.0380,N", "01131.0000,E", "32401", "32U PU 87299"},
        // 34HBH5958345888
        {"MGRS, southern hemisphere", "CoordFormat=MGRS\n", "3354.0000,S", "01824.0000,E", "45888",
         "34H BH 59583"},
        // ZAG0192789066
        {"MGRS, UPS north", "CoordFormat=MGRS\n", "8954.0000,N", "01000.0000,E", "89066",
         "Z AG 01927"},
        // BAT9645447018
        {"MGRS, UPS south", "CoordFormat=MGRS\n", "8500.0000,S", "01000.0000,E", "47018",
         "B AT 96454"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        StartWith(c.setting);
        const Shown expected{Deg(c.northSouth), Deg(c.eastWest)};
        Fix(c.lat, c.lon);
        EXPECT_EQ(OnMap(), expected);
        Catch();
        EXPECT_EQ(OnTrace(), expected);
        EXPECT_EQ(OnGoTo(), expected);
        ShowWaypoint(c.lat, c.lon);
        EXPECT_EQ(OnRouteEditor(), expected);
        EXPECT_EQ(OnRoutePanel(), expected);
        EXPECT_TRUE(prompts.boxes().empty());
        Stop();
    }
}

// The map's fields of fixes at zone edges, the Norway and Svalbard zones, the equator and the
// antimeridian read as GeoConvert writes the same points.
TEST_F(CoordFormatTest, TheMapsGridTextsAgreeWithGeoConvert) {
    if (!test::HaveGeoConvert())
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
    const struct {
        const char* lat;
        const char* lon;
        test::OraclePoint point;
    } fixes[] = {
        {"0000.0000,N", "00600.0000,E", {0.0, 6.0}},
        {"5630.0000,N", "00330.0000,E", {56.5, 3.5}},
        {"7800.0000,N", "01500.0000,E", {78.0, 15.0}},
        {"8359.9400,N", "02100.0000,E", {83.999, 21.0}},
        {"7959.9400,S", "06000.0000,W", {-79.999, -60.0}},
        {"1220.7407,N", "17959.9940,E", {12.34567833, 179.9999}},
        {"5448.0000,S", "06818.0000,W", {-54.8, -68.3}},
    };
    std::vector<test::OraclePoint> points;
    for (const auto& f : fixes) points.push_back(f.point);
    const std::vector<std::string> utm = test::GeoConvert("-u", points);
    const std::vector<std::string> mgrs = test::GeoConvert("-m -p 0", points);
    ASSERT_EQ(utm.size(), points.size());
    ASSERT_EQ(mgrs.size(), points.size());

    StartWith("CoordFormat=UTM\n");
    for (size_t i = 0; i < points.size(); ++i) {
        Fix(fixes[i].lat, fixes[i].lon);
        const Shown shown = OnMap();
        // Ours "32U 687300mE" / "5332401mN", GeoConvert's "32n 687300 5332401".
        std::istringstream ours(ToUtf8(shown.eastWest) + " " + ToUtf8(shown.northSouth));
        std::string zoneBand, easting, northing;
        ours >> zoneBand >> easting >> northing;
        std::istringstream oracle(utm[i]);
        std::string zone, oracleEasting, oracleNorthing;
        oracle >> zone >> oracleEasting >> oracleNorthing;
        SCOPED_TRACE(utm[i]);
        EXPECT_EQ(zoneBand.substr(0, zoneBand.size() - 1), zone.substr(0, zone.size() - 1));
        EXPECT_EQ(zone.back() == 'n', zoneBand.back() >= 'N');
        EXPECT_EQ(easting, oracleEasting + "mE");
        EXPECT_EQ(northing, oracleNorthing + "mN");
    }
    ChooseFormat(4);  // MGRS
    for (size_t i = 0; i < points.size(); ++i) {
        Fix(fixes[i].lat, fixes[i].lon);
        const Shown shown = OnMap();
        std::string reference = ToUtf8(shown.eastWest + shown.northSouth);
        std::erase(reference, ' ');
        EXPECT_EQ(reference, mgrs[i]);
    }
}

// The list changes every screen at once (what they show now, not only the next fix) and
// stores the value; the next start-up takes it. A screen's field the user is typing in keeps
// the user's text.
TEST_F(CoordFormatTest, TheListAppliesAtOnceAndIsStored) {
    StartWith("");
    EXPECT_EQ(screens.displaySetup->comboSelection(resources::displaysetuppanel::CoordFormatList),
              0);
    Fix("4807.0380,N", "01131.0000,E");
    Catch();
    ShowWaypoint("4807.0380,N", "01131.0000,E");
    const Shown dms{Deg("48~ 7' 2\" N"), Deg("11~ 31' 0\" E")};
    const Shown utm{u"5332401mN", u"32U 687300mE"};
    ASSERT_EQ(OnMap(), dms);
    ASSERT_EQ(OnTrace(), dms);

    ChooseFormat(3);  // UTM
    EXPECT_EQ(OnMap(), utm);
    EXPECT_EQ(OnTrace(), utm);
    EXPECT_EQ(OnGoTo(), utm);
    EXPECT_EQ(OnRouteEditor(), utm);
    EXPECT_EQ(OnRoutePanel(), utm);
    // The captured texts stay what they were: Save Position writes the capture as received.
    EXPECT_TRUE(screens.trace->positionCaught);
    std::string text = Stored();
    EXPECT_NE(text.find("CoordFormat=UTM"), std::string::npos) << text;

    screens.trace->setText(resources::tracescreen::LatitudeEdit, u"5332");
    ChooseFormat(2);  // D
    EXPECT_EQ(OnMap(), (Shown{Deg("48.11730~ N"), Deg("11.51666~ E")}));
    EXPECT_EQ(OnTrace(), (Shown{u"5332", u"32U 687300mE"}));
    EXPECT_EQ(OnGoTo(), (Shown{Deg("48.11730~ N"), Deg("11.51666~ E")}));
    screens.map->setText(resources::mapscreen::LongitudeEdit, u"11 31");
    ChooseFormat(1);  // DM
    EXPECT_EQ(OnMap(), (Shown{Deg("48.11730~ N"), u"11 31"}));
    EXPECT_EQ(OnRouteEditor(), (Shown{Deg("48~ 7.038' N"), Deg("11~ 31.000' E")}));
    ChooseFormat(2);
    text = Stored();
    EXPECT_NE(text.find("CoordFormat=D\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("CoordFormat=UTM"), std::string::npos) << text;
    Stop();

    StartWith(text.substr(text.find('\n') + 1));
    EXPECT_EQ(screens.displaySetup->comboSelection(resources::displaysetuppanel::CoordFormatList),
              2);
    Fix("4807.0380,N", "01131.0000,E");
    EXPECT_EQ(OnMap(), (Shown{Deg("48.11730~ N"), Deg("11.51666~ E")}));
    EXPECT_TRUE(prompts.boxes().empty());
}

// The format holds for the run when the settings file cannot be replaced; the box says so.
TEST_F(CoordFormatTest, AFormatThatCannotBeStoredStillHoldsAndIsReported) {
    StartWith("");
    // A settings path that is a folder: the key cannot be opened.
    std::filesystem::create_directory(folder.file("folder.ini"));
    platform::RegistryKey::setSettingsFile(folder.file("folder.ini"));
    ChooseFormat(4);  // MGRS
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, u"can't set preferences! ");
    Fix("4807.0380,N", "01131.0000,E");
    EXPECT_EQ(OnMap(), (Shown{u"32401", u"32U PU 87299"}));
}

// Save Position of typed texts in the chosen format writes the positions file's own form;
// a text that does not read in it is marked, writes nothing and changes nothing.
TEST_F(CoordFormatTest, TypedSavePositionReadsTheChosenFormat) {
    namespace ids = resources::tracescreen;
    const struct Case {
        const char* legend;
        const char* setting;
        const char16_t* northSouth;
        const char16_t* eastWest;
        // The file's line; empty: nothing is written. The positions agree with GeoConvert's
        // reading of the same references ("GeoConvert -g -p 6"; MGRS reads to the centre of
        // its metre square) to the file's ten-thousandth of a minute, truncated.
        const char* line;
        bool northSouthMarked, eastWestMarked;
        Shown shownAfter;  // the fields after the save
    } cases[] = {
        {"UTM in its two fields",
         "CoordFormat=UTM\n",
         u"5332401mN",
         u"32U 687300mE",
         // 48.11729766838 11.51667226264
         "$GPHOM,01131.0003,E,4807.0378,N,545,0,0,0*12\r\n",
         false,
         false,
         {u"5332401mN", u"32U 687300mE"}},
        {"UTM typed whole into E/W, lower case, no marks",
         "CoordFormat=UTM\n",
         u"",
         u"32u 687300 5332401",
         "$GPHOM,01131.0003,E,4807.0378,N,545,0,0,0*12\r\n",
         false,
         false,
         {u"5332401mN", u"32U 687300mE"}},
        {"MGRS in its two fields",
         "CoordFormat=MGRS\n",
         u"32401",
         u"32U PU 87299",
         // 48.11730230960 11.51666577069
         "$GPHOM,01130.9999,E,4807.0381,N,545,0,0,0*12\r\n",
         false,
         false,
         {u"32401", u"32U PU 87299"}},
        {"MGRS of the south pole's UPS",
         "CoordFormat=MGRS\n",
         u"47018",
         u"B AT 96454",
         // -85.00000164878 10.00003855130
         "$GPHOM,01000.0023,E,8500.0000,S,545,0,0,0*12\r\n",
         false,
         false,
         {u"47018", u"B AT 96454"}},
        {"UTM, no such zone",
         "CoordFormat=UTM\n",
         u"5332401mN",
         u"61U 687300mE",
         "",
         true,
         true,
         {u"5332401mN", u"61U 687300mE"}},
        {"MGRS, no such square",
         "CoordFormat=MGRS\n",
         u"32401",
         u"32U PI 87299",
         "",
         true,
         true,
         {u"32401", u"32U PI 87299"}},
        {"DMS text in UTM",
         "CoordFormat=UTM\n",
         u"48\u00B0 7' 2\" N",
         u"11\u00B0 31' 0\" E",
         "",
         true,
         true,
         {Deg("48~ 7' 2\" N"), Deg("11~ 31' 0\" E")}},
        {"DM, the longitude does not read",
         "CoordFormat=DM\n",
         u"48 7.038 N",
         u"11 61.5 E",
         "",
         false,
         true,
         {u"48 7.038 N", u"11 61.5 E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        StartWith(c.setting);
        Fix("4807.0380,N", "01131.0000,E");
        navState.posColat = 12.5;
        navState.posWest = -7.25;
        screens.trace->show();
        screens.trace->setText(ids::LatitudeEdit, c.northSouth);
        screens.trace->setText(ids::LongitudeEdit, c.eastWest);
        screens.trace->setText(ids::AltitudeEdit, u"545");
        const std::string path = folder.file("typed.pos");
        std::remove(path.c_str());
        const bool written = *c.line != '\0';
        if (written)
            prompts.chooseFile(FromWindows1252(path));
        const size_t dialogs = prompts.fileRequests().size();
        ASSERT_TRUE(Press(*screens.trace, ids::SaveButton));
        if (written) {
            EXPECT_EQ(ReadFile(path), c.line);
        } else {
            EXPECT_EQ(prompts.fileRequests().size(), dialogs) << "no save dialog";
            EXPECT_FALSE(std::ifstream(path).good()) << "nothing is written";
            EXPECT_EQ(navState.posColat, 12.5);
            EXPECT_EQ(navState.posWest, -7.25);
        }
        EXPECT_EQ(screens.trace->latError, c.northSouthMarked);
        EXPECT_EQ(screens.trace->lonError, c.eastWestMarked);
        EXPECT_EQ(OnTrace(), c.shownAfter);
        Stop();
    }
}

}  // namespace
}  // namespace marvenna::testing
