#pragma once
// The glide slope panel (dialog 135), a child of the Navigate screen: selects the approach
// angle, 0 to 9 degrees, one step per press of "+" or "-", and switches the HSI's glide
// slope display on and off.

#include <cstdint>
#include <memory>

#include "platform/drawing/Colour.h"
#include "platform/widgets/Dialog.h"
#include "hsi/HsiControls.h"
#include "navigation/NavModes.h"
#include "navigation/NavPeers.h"

namespace marvenna {

class StepButton;

class GlideSlopePanel : public platform::Dialog, public GlideSlopeSwitch {
public:
    // A child of `host` (the Navigate screen), switching the glide slope mode of `modes`;
    // both outlive the panel.
    GlideSlopePanel(platform::Dialog& host, NavModes& modes);
    // The HSI it hands the angle to, at start-up; nullptr: none.
    void setHsi(HsiControls* hsi) { hsi_ = hsi; }
    ~GlideSlopePanel() override;

    // The glide slope display on or off: state colour, switch caption, the modes' gsOn, and
    // the HSI's glide slope display with glideSlopeAngle.
    void switchGlideSlope(bool on) override;

    static constexpr int32_t MinAngle = 0;      // [deg]
    static constexpr int32_t MaxAngle = 9;      // [deg]
    static constexpr int32_t InitialAngle = 3;  // [deg], set when the panel is set up

    int32_t glideSlopeAngle = InitialAngle;  // [deg] 0..9

protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

private:
    void onSwitch() { switchGlideSlope(!modes_.gsOn); }
    void step(int32_t delta);
    void onOk() {}

    NavModes& modes_;
    HsiControls* hsi_ = nullptr;
    // "Tahoma" bold, 42 px, for the angle and both "+" and "-".
    const platform::Font bigFont_{"Tahoma", 42, true};
    std::unique_ptr<StepButton> plus_;
    std::unique_ptr<StepButton> minus_;
};

}  // namespace marvenna
