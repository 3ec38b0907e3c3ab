#include "resources/TraceSetupPanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace tracesetuppanel;

// The frame as on the other setup panels; the captions name the type until the first
// sentence of that type arrives.
constexpr ControlLayout kControls[] = {
    // id        kind          text                          x   y    w   h  style
    {NoId,        GroupBox,     "Trace  Setup",                6, 15, 127, 92, StyleNone},
    {NoId,        Label,        "Trace below NMEA sentences",  8, 25, 123,  8, StyleNone},
    {GgaCheckBox, AutoCheckBox, "GGA",                         8, 36, 123, 10, StyleNone},
    {RmcCheckBox, AutoCheckBox, "RMC",                         8, 49, 123, 10, StyleNone},
    {GsaCheckBox, AutoCheckBox, "GSA",                         8, 62, 123, 10, StyleNone},
    {GsvCheckBox, AutoCheckBox, "GSV",                         8, 75, 123, 10, StyleNone},
    {VtgCheckBox, AutoCheckBox, "VTG",                         8, 88, 123, 10, StyleNone},
};

}  // namespace

constexpr ScreenLayout TraceSetupPanelLayout{tracesetuppanel::ResourceId, "", 139, 109,
                                             System10, kControls};

}  // namespace marvenna::resources
