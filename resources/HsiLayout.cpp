#include "resources/HsiLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace hsiscreen;

// Labels are 8 high, values 14; a label and its value share x and width. The unit labels
// show the metric texts here; the screen relabels them from the display units.
constexpr uint32_t kText = Centred | Notify;
constexpr uint32_t kDopText = Centred | Notify | HiddenAtStart;

// clang-format off
constexpr ControlLayout kControls[] = {
    // id             kind   text              x    y   w   h  style
    {SpeedLabel,        Label, "Km/h",            0,   0, 24,  8, kText},
    {SpeedValue,        Label, "000",             0,   8, 24, 14, kText},
    {BearingLabel,      Label, "Bearing",        28,   0, 27,  8, kText},
    {BearingValue,      Label, "000",            28,   8, 27, 14, kText},
    {TrueCourseLabel,   Label, "TC",             60,   0, 19,  8, kText},
    {TrueCourseValue,   Label, "000",            60,   8, 19, 14, kText},
    {ObsLabel,          Label, "OBS",            85,   0, 19,  8, kText},
    {ObsValue,          Label, "000",            85,   8, 19, 14, kText},
    {AltitudeLabel,     Label, "Alt[m]",        107,   0, 30,  8, kText},
    {AltitudeValue,     Label, "0000",          107,   8, 30, 14, kText},
    {HomeDistanceLabel, Label, "Home Dist [Km]",  0, 162, 52,  8, kText},
    {HomeDistanceValue, Label, "0000.000",        0, 170, 52, 14, kText},
    {SatellitesLabel,   Label, "SAT",            56, 162, 30,  8, kText},
    {SatellitesValue,   Label, "00",             56, 170, 30, 14, kText},
    {UtcLabel,          Label, "UTC",            90, 162, 50,  8, kText},
    {UtcValue,          Label, "00:00:00",       90, 170, 50, 14, kText},
    {HdopLabel,         Label, "H DOP",           0, 162, 52,  8, kDopText},
    {HdopValue,         Label, "1.2",             0, 170, 52, 14, kDopText},
    {VdopLabel,         Label, "V DOP",          90, 162, 50,  8, kDopText},
    {VdopValue,         Label, "2.4",            90, 170, 50, 14, kDopText},
};
// clang-format on

}  // namespace

constexpr ScreenLayout HsiLayout{hsiscreen::ResourceId, "", 141, 184, System8, kControls,
                                 /*bordered=*/false,
                                 /*fullScreen=*/true};

}  // namespace marvenna::resources
