/*
 * Lays out the route editor as one constant table, with waypoint details on top, the list below
 * them and the route options at the bottom. Fixed captions and units carry NoId, while value
 * labels and inputs have named ids for the screen to address. The dashed texts are what the value
 * labels hold at the start.
 */
#include "resources/RouteEditorLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace routeeditor;

// "Aproach" is the program's own spelling.
// clang-format off
constexpr ControlLayout kControls[] = {
    // id                kind          text                     x    y    w   h  style
    {WaypointList,        ListBox,      "",                       2,  30, 129, 83, Notify},
    {NoId,                Label,        "lon",                    3,   3,  10,  8, StyleNone},
    {LongitudeLabel,      Label,        "---° --' --\" X",       18,   3,  50,  8, Centred},
    {NoId,                Label,        "lat",                    3,  14,  10,  8, StyleNone},
    {LatitudeLabel,       Label,        "--° --' --\" X",        18,  14,  50,  8, Centred},
    {NoId,                Label,        "alt",                   79,   3,  10,  8, StyleNone},
    {AltitudeLabel,       Label,        "---- m",                98,   3,  33,  8, Centred},
    {NoId,                Label,        "Aproach",               72,  14,  29,  8, StyleNone},
    {ApproachCourseLabel, Label,        "---°",                 104,  14,  21,  8, Centred},
    {ToNextCheckBox,      AutoCheckBox, " to next when within",   3, 117,  81, 10, StyleNone},
    {RadiusEdit,          Edit,         "",                      85, 117,  31, 10,
     HorizontalScroll},
    {NoId,                Label,        "m",                    118, 117,  11, 10, StyleNone},
    {LoopCheckBox,        AutoCheckBox, "Loop ?",                 3, 130,  37, 10, StyleNone},
};
// clang-format on

}  // namespace

// The blocks are stacked without overlap: details end at y 22 (14 + 8), the list runs from 30 to
// 113 (30 + 83), and the option rows start at 117 and 130. A list more than 4 units taller would
// run into the radius row.
constexpr ScreenLayout RouteEditorLayout{
    routeeditor::ResourceId, "Route Editor", 137, 150, System8, kControls};

}  // namespace marvenna::resources
