#include "resources/TraceLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace tracescreen;

// The four edits are given their prompt texts when the screen is set up.
// clang-format off
constexpr ControlLayout kControls[] = {
    // id                kind          text              x   y   w   h  style
    {CatchButton,         PushButton,   "Catch Position",  0,  1, 29, 20, MultiLine},
    {SaveButton,          PushButton,   "Save Position",  30,  1, 29, 20, MultiLine},
    {LoadButton,          PushButton,   "Load Position",  60,  1, 29, 20, MultiLine},
    {LongitudeEdit,       Edit,         "",                2, 23, 85, 10, HorizontalScroll},
    {LatitudeEdit,        Edit,         "",                2, 34, 85, 10, HorizontalScroll},
    {AltitudeEdit,        Edit,         "",                2, 45, 41, 10, HorizontalScroll},
    {ObsEdit,             Edit,         "",               46, 45, 41, 10, HorizontalScroll},
    {SaveWithObsCheckBox, AutoCheckBox, "Save with OBS",   3, 57, 84,  8, StyleNone},
    {TrackButton,         PushButton,   "Track",           2, 66, 27, 11, StyleNone},
    {LogButton,           PushButton,   "Log",            31, 66, 27, 11, StyleNone},
    {TraceButton,         PushButton,   "Trace",          60, 66, 27, 11, StyleNone},
    {BackButton,          PushButton,   "Main",            4, 79, 80, 12, StyleNone},
};
// clang-format on

}  // namespace

constexpr ScreenLayout TraceLayout{
    tracescreen::ResourceId, "Trace", 89, 92, ComicSans14, kControls};

}  // namespace marvenna::resources
