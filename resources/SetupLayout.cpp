#include "resources/SetupLayout.h"

#include "resources/DialogFonts.h"

namespace marvenna::resources {
namespace {

using enum ControlKind;
using namespace setupscreen;

// clang-format off
constexpr ControlLayout kControls[] = {
    // id               kind        text    x   y   w   h  style
    {SimulateButton,     PushButton, "SIM",   4,  2, 19, 16, StyleNone},
    {TraceSetupButton,   PushButton, "TRC",  24,  2, 19, 16, StyleNone},
    {PortSetupButton,    PushButton, "COM",  44,  2, 19, 16, StyleNone},
    {DisplaySetupButton, PushButton, "HSI",  64,  2, 19, 16, StyleNone},
    {BackButton,         PushButton, "Main",  4, 75, 80, 16, StyleNone},
};
// clang-format on

}  // namespace

constexpr ScreenLayout SetupLayout{
    setupscreen::ResourceId, "Setup", 89, 92, ComicSans14, kControls};

}  // namespace marvenna::resources
