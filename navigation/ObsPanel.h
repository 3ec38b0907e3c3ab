#pragma once
// The OBS panel (dialog 134), a child of the Navigate screen: selects the OBS course, the
// true course along which to pass through the target, and switches the HSI's course
// deviation display on and off. Its "+" and "-" repeat while held, faster and faster; the
// HSI is handed the new course at the release.

#include <cstdint>
#include <memory>

#include "platform/drawing/Colour.h"
#include "platform/widgets/Dialog.h"
#include "hsi/HsiControls.h"
#include "navigation/NavModes.h"
#include "navigation/NavPeers.h"

namespace marvenna {

class AutoRepeatButton;

class ObsPanel : public platform::Dialog, public ObsSwitch {
public:
    // A child of `host` (the Navigate screen), switching the OBS mode of `modes`; both
    // outlive the panel.
    ObsPanel(platform::Dialog& host, NavModes& modes);
    // The HSI it hands the course to, at start-up; nullptr: none.
    void setHsi(HsiControls* hsi) { hsi_ = hsi; }
    ~ObsPanel() override;

    // The OBS display on or off: state colour, switch caption, the modes' obsOn, and the
    // HSI's OBS display with navState.selectedObsCourse.
    void switchObs(bool on) override;
    // Shows `course` [deg] as the selected course; navState is left alone.
    void showCourse(int32_t course) override;

    // The repeat timer of "+" and "-".
    static constexpr int RepeatTimerId = 150;

    // Repeat state, cleared when the panel is set up.
    bool upHeld = false;
    bool downHeld = false;
    int32_t repeatCount = 0;
    int repeatTimer = 0;  // id of the running repeat timer (0: none started yet)

protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

private:
    void onSwitch() { switchObs(!modes_.obsOn); }
    void onPlusPressed();
    void onMinusPressed();
    void onPlusReleased();
    void onMinusReleased();
    void startRepeat();
    void onRepeatTick(int timerId);
    void handCourseToHsi();
    void onOk() {}

    NavModes& modes_;
    HsiControls* hsi_ = nullptr;
    // "Tahoma" bold, 42 px, for the course and both "+" and "-".
    const platform::Font bigFont_{"Tahoma", 42, true};
    std::unique_ptr<AutoRepeatButton> plus_;
    std::unique_ptr<AutoRepeatButton> minus_;
};

}  // namespace marvenna
