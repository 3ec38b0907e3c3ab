/*
 * Describes the track panel as data: a constant table of controls with their places and texts,
 * joined with the panel's id, size and font into one ScreenLayout.
 */
#include "resources/TrackPanelLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace trackpanel;

// clang-format off
constexpr ControlLayout kControls[] = {
    // id               kind          text             x   y   w   h  style
    {LoadButton,         PushButton,   "Load File",     7, 66, 32, 16, MultiLine},
    {SwitchButton,       PushButton,   "Switch ON",    48, 66, 32, 16, MultiLine},
    {FileNameLabel,      Label,        "File Name",     7, 15, 73,  8, Centred},
    {NoId,               Label,        "snap rad.[m]",  6, 24, 42,  8, StyleNone},
    {RadiusEdit,         Edit,         "",             12, 32, 18, 12, Centred | DigitsOnly},
    {PlusButton,         PushButton,   "+",            41, 33, 15, 10, StyleNone},
    {MinusButton,        PushButton,   "-",            61, 33, 15, 10, StyleNone},
    {BackCheckBox,       AutoCheckBox, "back",         11, 47, 25,  8, StyleNone},
    {NearestCheckBox,    AutoCheckBox, "nearest",      43, 47, 32,  8, StyleNone},
    {NoId,               Label,        "to entry:",    16, 57, 31,  8, StyleNone},
    {EntryDistanceLabel, Label,        "10000 m",      46, 57, 31,  8, Centred},
    {NoId,               GroupBox,     "Track",         4,  8, 80, 75, StyleNone},
};
// clang-format on

}  // namespace

// The frame just fits: the group box ends at x 4 + 80 = 84 of 89 and at y 8 + 75 = 83 of 84, so a
// taller box needs a larger height here. The extern declaration in the header gives this constant
// external linkage; without that include it would be local to this file.
constexpr ScreenLayout TrackPanelLayout{trackpanel::ResourceId, "", 89, 84, Arial14, kControls,
                                        /*bordered=*/true};

}  // namespace marvenna::resources
