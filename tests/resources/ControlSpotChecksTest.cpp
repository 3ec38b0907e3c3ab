// Spot checks of single controls against the control tables of their screens: id, kind,
// caption, position, size and style, and that the named constant carries the table's id.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "resources/DisplaySetupPanelLayout.h"
#include "resources/GlideSlopePanelLayout.h"
#include "resources/GoToPanelLayout.h"
#include "resources/HsiLayout.h"
#include "resources/Layout.h"
#include "resources/MainMenuLayout.h"
#include "resources/MapLayout.h"
#include "resources/NavigateLayout.h"
#include "resources/PortSetupPanelLayout.h"
#include "resources/RouteEditorLayout.h"
#include "resources/RoutePanelLayout.h"
#include "resources/SetupLayout.h"
#include "resources/SimulatePanelLayout.h"
#include "resources/TrackPanelLayout.h"
#include "tests/resources/LayoutPrinting.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;

struct SpotCheck {
    const char* legend;
    int screen;
    int namedId;  // the header's constant, NoId for a control nobody addresses
    ControlLayout expected;
};

const SpotCheck kSpotChecks[] = {
    // main menu layout table: the one multi-line button
    {"main menu Route Edit",
     102,
     mainmenu::RouteEditButton,
     {1007, PushButton, "Route Edit", 2, 39, 22, 20, MultiLine}},
    // setup screen layout table
    {"setup HSI button",
     136,
     setupscreen::DisplaySetupButton,
     {1037, PushButton, "HSI", 64, 2, 19, 16, StyleNone}},
    // Navigate screen layout table: two blanks in the caption, and a button hidden at start
    {"Navigate Nav To",
     132,
     navigatescreen::GoToButton,
     {1007, PushButton, "Nav  To", 64, 0, 24, 16, MultiLine}},
    {"Navigate OBS",
     132,
     navigatescreen::ObsButton,
     {1005, PushButton, "OBS", 0, 0, 24, 16, HiddenAtStart}},
    // go-to panel control table
    {"go-to latitude",
     133,
     gotopanel::LatitudeLabel,
     {1020, Label, "Lat (N/S)", 44, 40, 36, 8, Centred}},
    // glide slope panel control table: the frame's caption carries the degree sign
    {"glide slope frame", 135, NoId, {NoId, GroupBox, "Glide Slope [°]", 4, 8, 80, 56, StyleNone}},
    // track panel control table
    {"track snap radius",
     142,
     trackpanel::RadiusEdit,
     {1045, Edit, "", 12, 32, 18, 12, Centred | DigitsOnly}},
    {"track nearest",
     142,
     trackpanel::NearestCheckBox,
     {1117, AutoCheckBox, "nearest", 43, 47, 32, 8, StyleNone}},
    // route panel control table: a quoted double quote is one character
    {"route longitude",
     158,
     routepanel::LongitudeLabel,
     {1168, Label, "128° 22\" 44' W", 6, 46, 49, 8, Centred}},
    // map screen controls table: hidden until calibration
    {"map calibration OK",
     143,
     mapscreen::CalibrateButton,
     {1130, PushButton, "OK", 68, 21, 16, 10, HiddenAtStart}},
    // HSI layout table: every text centred and tapped; the DOP fields hidden at start
    {"HSI V DOP value",
     139,
     hsiscreen::VdopValue,
     {1058, Label, "2.4", 90, 170, 50, 14, Centred | Notify | HiddenAtStart}},
    {"HSI home distance label",
     139,
     hsiscreen::HomeDistanceLabel,
     {1068, Label, "Home Dist [Km]", 0, 162, 52, 8, Centred | Notify}},
    // simulate panel controls table
    {"simulate speed list",
     137,
     simulatepanel::SpeedList,
     {1087, DropDownList, "", 77, 45, 54, 52, StyleNone}},
    // port setup panel controls table: only the port list is sorted
    {"port list", 138, portsetuppanel::PortList, {1078, DropDownList, "", 8, 35, 35, 54, Sorted}},
    {"port label with trailing blank", 138, NoId, {NoId, Label, "Raw ", 8, 60, 18, 8, StyleNone}},
    // display setup panel layout table
    {"geoidal separation",
     147,
     displaysetuppanel::GeoidSeparationEdit,
     {1045, Edit, "", 85, 37, 23, 12, DigitsOnly | Centred}},
    // route editor control table
    {"route editor list",
     153,
     routeeditor::WaypointList,
     {1150, ListBox, "", 2, 30, 129, 83, Notify}},
    {"route editor latitude",
     153,
     routeeditor::LatitudeLabel,
     {1153, Label, "--° --' --\" X", 18, 14, 50, 8, Centred}},
};

// The control with the expected id, or for a control without id the one with its caption.
const ControlLayout* Find(const ScreenLayout& layout, const ControlLayout& expected) {
    for (const ControlLayout& c : layout.controls) {
        if (expected.id != NoId ? c.id == expected.id
                                : c.id == NoId && std::strcmp(c.text, expected.text) == 0) {
            return &c;
        }
    }
    return nullptr;
}

void PrintTo(const SpotCheck& check, std::ostream* os) {
    *os << check.legend;
}

class ControlSpotCheck : public ::testing::TestWithParam<SpotCheck> {};

TEST_P(ControlSpotCheck, MatchesItsTableRow) {
    const SpotCheck& check = GetParam();
    const ControlLayout& want = check.expected;
    EXPECT_EQ(check.namedId, want.id) << "named constant";
    const ControlLayout* got = Find(LayoutOf(check.screen), want);
    ASSERT_NE(got, nullptr) << "no such control in dialog " << check.screen;
    EXPECT_EQ(got->kind, want.kind) << ::testing::PrintToString(*got);
    EXPECT_STREQ(got->text, want.text);
    EXPECT_EQ(got->x, want.x);
    EXPECT_EQ(got->y, want.y);
    EXPECT_EQ(got->width, want.width);
    EXPECT_EQ(got->height, want.height);
    EXPECT_EQ(got->style, want.style) << ::testing::PrintToString(*got);
}

INSTANTIATE_TEST_SUITE_P(Tables, ControlSpotCheck, ::testing::ValuesIn(kSpotChecks),
                         [](const auto& param_info) {
                             std::string name;
                             for (const char* p = param_info.param.legend; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             }
                             return name;
                         });

// The track panel is the one panel drawn with a frame of its own.
TEST(ScreenFrames, OnlyTheTrackPanelIsBordered) {
    for (const ScreenLayout* layout : AllLayouts()) {
        EXPECT_EQ(layout->bordered, layout->resourceId == trackpanel::ResourceId)
            << "dialog " << layout->resourceId;
    }
}

}  // namespace
}  // namespace marvenna::resources
