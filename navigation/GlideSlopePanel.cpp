/*
 * Runs the glide slope panel: two StepButtons change the angle, and the switch button turns the
 * display on or off. The on/off state and its brush live in the host screen, while the angle lives
 * here. Both paths pass state and angle together to the HSI when that screen exists.
 */
#include "navigation/GlideSlopePanel.h"

#include "hsi/HsiScreen.h"
#include "navigation/ButtonGlue.h"
#include "platform/MessageMap.h"
#include "resources/GlideSlopePanelLayout.h"
#include "shell/base/Palette.h"
#include "shell/base/Screens.h"

namespace marvenna {

namespace ids = resources::glideslopepanel;

// Each StepButton looks up its control while being built, so both must come after the Dialog base.
GlideSlopePanel::GlideSlopePanel(NavigateScreen& host)
    : Dialog(resources::GlideSlopePanelLayout, &host),
      host_(host),
      plus_(std::make_unique<StepButton>(*this, ids::PlusButton, [this] { step(+1); })),
      minus_(std::make_unique<StepButton>(*this, ids::MinusButton, [this] { step(-1); })) {}

GlideSlopePanel::~GlideSlopePanel() = default;

const platform::MessageMapBase* GlideSlopePanel::messageMap() const {
    using namespace platform;
    // Built once, on the first call, and then shared by all panels of this class.
    static const MessageMap<GlideSlopePanel> map{
        OnCommand(ids::SwitchButton, &GlideSlopePanel::onSwitch),
        OnCommand(OkCommand, &GlideSlopePanel::onOk),
    };
    return &map;
}

void GlideSlopePanel::onInit() {
    for (int id : {ids::AngleLabel, ids::PlusButton, ids::MinusButton}) setFont(id, bigFont_);
    // Only the label is updated here; the HSI gets the angle at the next step or switch.
    glideSlopeAngle = InitialAngle;
    setInt(ids::AngleLabel, glideSlopeAngle);
}

platform::ControlColours GlideSlopePanel::colours(int controlId) {
    if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
    if (controlId == ids::SwitchButton) return {host_.glideSlopeStateBrush, {}, {}};
    return {};
}

void GlideSlopePanel::switchGlideSlope(bool on) {
    host_.glideSlopeStateBrush = on ? palette.GreenBrush.brush : palette.RedBrush.brush;
    setText(ids::SwitchButton, on ? u"switch OFF" : u"switch ON");
    // onSwitch inverts this flag and step passes it on, so it must change along with the caption
    // and brush.
    host_.gsOn = on;
    if (screens.hsi != nullptr) screens.hsi->setGlideSlope(on, glideSlopeAngle);
}

// Clamped to MinAngle..MaxAngle, no wrap. The HSI is handed the angle on every press, also
// while its display is off and when the angle did not change.
void GlideSlopePanel::step(int32_t delta) {
    if (delta > 0 && glideSlopeAngle < MaxAngle) ++glideSlopeAngle;
    if (delta < 0 && glideSlopeAngle > MinAngle) --glideSlopeAngle;
    setInt(ids::AngleLabel, glideSlopeAngle);
    if (screens.hsi != nullptr) screens.hsi->setGlideSlope(host_.gsOn, glideSlopeAngle);
}

}  // namespace marvenna
