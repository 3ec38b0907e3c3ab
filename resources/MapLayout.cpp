#include "resources/MapLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace mapscreen;

// The calibration buttons show only in calibration mode. The map name and the online
// button get their texts when the screen is set up.
// clang-format off
constexpr ControlLayout kControls[] = {
    // id              kind        text        x   y   w   h  style
    {NoId,              Label,      "E/W",      1,  2, 15,  8, StyleNone},
    {LongitudeEdit,     Edit,       "",        15,  0, 53, 12, StyleNone},
    {NoId,              Label,      "N/S",      1, 21, 15,  8, StyleNone},
    {LatitudeEdit,      Edit,       "",        15, 19, 53, 12, StyleNone},
    {TopLeftButton,     PushButton, "T L",     68,  0, 16,  9, HiddenAtStart},
    {BottomRightButton, PushButton, "B R",     68,  9, 16,  9, HiddenAtStart},
    {CalibrateButton,   PushButton, "OK",      68, 21, 16, 10, HiddenAtStart},
    {MapNameLabel,      Label,      "",        84,  0, 54, 10, Centred},
    {OnlineButton,      PushButton, "",        85, 11, 40,  9, StyleNone},
    {SatellitesLabel,   Label,      "0",      126, 11, 12,  9, Centred},
    {ModeButton,        PushButton, "Button1", 84, 21, 54, 10, StyleNone},
};
// clang-format on

}  // namespace

constexpr ScreenLayout MapLayout{mapscreen::ResourceId, "", 142, 37, System10, kControls,
                                 /*bordered=*/false,
                                 /*fullScreen=*/true};

}  // namespace marvenna::resources
