/*
 * Keeps the approach angle and passes it to the HSI together with the on/off state in the shared
 * NavModes. Plus and minus presses reach step through the StepButton callbacks, while the switch
 * button goes through the message map to switchGlideSlope. Go-to navigation also calls
 * switchGlideSlope when it is switched off.
 */
#include "navigation/GlideSlopePanel.h"

#include "navigation/ButtonGlue.h"
#include "platform/widgets/MessageMap.h"
#include "resources/GlideSlopePanelLayout.h"
#include "screenbase/Palette.h"

namespace marvenna {

namespace ids = resources::glideslopepanel;

GlideSlopePanel::GlideSlopePanel(platform::Dialog& host, NavModes& modes)
    : Dialog(resources::GlideSlopePanelLayout, &host),
      modes_(modes),
      plus_(std::make_unique<StepButton>(*this, ids::PlusButton, [this] { step(+1); })),
      minus_(std::make_unique<StepButton>(*this, ids::MinusButton, [this] { step(-1); })) {}

// Defined here because unique_ptr needs the complete StepButton to delete it, and the header only
// declares that class.
GlideSlopePanel::~GlideSlopePanel() = default;

const platform::MessageMapBase* GlideSlopePanel::messageMap() const {
    using namespace platform;
    static const MessageMap<GlideSlopePanel> map{
        OnCommand(ids::SwitchButton, &GlideSlopePanel::onSwitch),
        OnCommand(OkCommand, &GlideSlopePanel::onOk),
    };
    return &map;
}

void GlideSlopePanel::onInit() {
    for (int id : {ids::AngleLabel, ids::PlusButton, ids::MinusButton}) setFont(id, bigFont_);
    // The HSI is not told of this reset; it gets the angle at the next switch or step.
    glideSlopeAngle = InitialAngle;
    setInt(ids::AngleLabel, glideSlopeAngle);
}

platform::ControlColours GlideSlopePanel::colours(int controlId) {
    if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
    if (controlId == ids::SwitchButton) return {modes_.glideSlopeStateBrush, {}, {}};
    return {};
}

void GlideSlopePanel::switchGlideSlope(bool on) {
    // The Navigate screen copies this brush to the mode button when the panel closes.
    modes_.glideSlopeStateBrush = on ? palette.GreenBrush.brush : palette.RedBrush.brush;
    setText(ids::SwitchButton, on ? u"switch OFF" : u"switch ON");
    modes_.gsOn = on;
    if (hsi_ != nullptr) hsi_->setGlideSlope(on, glideSlopeAngle);
}

// Clamped to MinAngle..MaxAngle, no wrap. The HSI is handed the angle on every press, also
// while its display is off and when the angle did not change.
void GlideSlopePanel::step(int32_t delta) {
    // Only the sign of delta counts: 8 becomes 9, and another plus leaves 9.
    if (delta > 0 && glideSlopeAngle < MaxAngle) ++glideSlopeAngle;
    if (delta < 0 && glideSlopeAngle > MinAngle) --glideSlopeAngle;
    setInt(ids::AngleLabel, glideSlopeAngle);
    if (hsi_ != nullptr) hsi_->setGlideSlope(modes_.gsOn, glideSlopeAngle);
}

}  // namespace marvenna
