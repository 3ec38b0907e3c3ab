/*
 * Describes the panel for stepping through a route: names on top, position and approach course
 * beside the + and - buttons, load and switch buttons at the bottom, all inside one frame. The
 * control table is private here; other code reaches it through the layout that LayoutOf returns
 * for id 158.
 */
#include "resources/RoutePanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace routepanel;

// The position texts are templates of the widest values; the panel replaces them.
// clang-format off
constexpr ControlLayout kControls[] = {
    // id                kind        text                 x   y   w   h  style
    {LoadButton,          PushButton, "Load File",          7, 66, 32, 16, MultiLine},
    {SwitchButton,        PushButton, "Switch On",         48, 66, 32, 16, MultiLine},
    {NoId,                Label,      "Rt",                 8, 17, 10,  8, StyleNone},
    {RouteNameLabel,      Label,      "Route",             21, 16, 61,  8, Centred},
    {NoId,                Label,      "Wpt",                7, 25, 14,  8, StyleNone},
    {WaypointTitleLabel,  Label,      "Waypoint",          21, 25, 61,  8, Centred},
    {NextButton,          PushButton, "+",                 66, 35, 16, 12, StyleNone},
    {PreviousButton,      PushButton, "-",                 66, 50, 16, 13, StyleNone},
    {LatitudeLabel,       Label,      "99° 22\" 44' N",    10, 36, 45,  8, Centred},
    {LongitudeLabel,      Label,      "128° 22\" 44' W",    6, 46, 49,  8, Centred},
    {AltitudeLabel,       Label,      "99999 m",            7, 54, 28,  8, Centred},
    {ApproachCourseLabel, Label,      "359°",              44, 55, 16,  8, Centred},
    {NoId,                GroupBox,   "Route",              4,  8, 80, 75, StyleNone},
};
// clang-format on

}  // namespace

// Value labels have to end left of the + and - buttons at x 66: both position texts end at 55 (10
// + 45 and 6 + 49), the approach course at 60 (44 + 16). The frame ends at y 83, so another row
// needs a taller frame and panel.
constexpr ScreenLayout RoutePanelLayout{routepanel::ResourceId, "", 89, 84, Arial14, kControls};

}  // namespace marvenna::resources
