#include "resources/TraceSetupPanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace tracesetuppanel;

// The frame as on the other setup panels, below the setup screen's panel buttons so that
// its caption shows; the captions name the type until the first sentence of that type
// arrives. The boxes are 12 units apart (once 13, the frame from 15, the label at 25).
// clang-format off
constexpr ControlLayout kControls[] = {
    // id        kind          text                          x   y    w   h  style
    {NoId,        GroupBox,     "Trace  Setup",                6, 27, 127, 80, StyleNone},
    {NoId,        Label,        "Trace below NMEA sentences",  8, 35, 123,  8, StyleNone},
    {GgaCheckBox, AutoCheckBox, "GGA",                         8, 45, 123, 10, StyleNone},
    {RmcCheckBox, AutoCheckBox, "RMC",                         8, 57, 123, 10, StyleNone},
    {GsaCheckBox, AutoCheckBox, "GSA",                         8, 69, 123, 10, StyleNone},
    {GsvCheckBox, AutoCheckBox, "GSV",                         8, 81, 123, 10, StyleNone},
    {VtgCheckBox, AutoCheckBox, "VTG",                         8, 93, 123, 10, StyleNone},
};
// clang-format on

}  // namespace

constexpr ScreenLayout TraceSetupPanelLayout{
    tracesetuppanel::ResourceId, "", 139, 109, System10, kControls};

}  // namespace marvenna::resources
