#pragma once
// The OBS panel (dialog 134), a child of the Navigate screen: selects the OBS course, the
// true course along which to pass through the target, and switches the HSI's course
// deviation display on and off. Its "+" and "-" repeat while held, faster and faster; the
// HSI is handed the new course at the release.

#include <cstdint>
#include <memory>

#include "platform/Colour.h"
#include "platform/Dialog.h"
#include "navigation/NavigateScreen.h"

namespace marvenna {

class AutoRepeatButton;

class ObsPanel : public platform::Dialog {
public:
    explicit ObsPanel(NavigateScreen& host);
    ~ObsPanel() override;

    // The OBS display on or off: state colour, switch caption, the host's obsOn, and the
    // HSI's OBS display with navState.selectedObsCourse.
    void switchObs(bool on);
    // Shows `course` [deg] as the selected course; navState is left alone.
    void showCourse(int32_t course);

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
    void onSwitch() { switchObs(!host_.obsOn); }
    void onPlusPressed();
    void onMinusPressed();
    void onPlusReleased();
    void onMinusReleased();
    void startRepeat();
    void onRepeatTick(int timerId);
    void handCourseToHsi();
    void onOk() {}

    NavigateScreen& host_;
    // "Tahoma" bold, 42 px, for the course and both "+" and "-".
    const platform::Font bigFont_{"Tahoma", 42, true};
    std::unique_ptr<AutoRepeatButton> plus_;
    std::unique_ptr<AutoRepeatButton> minus_;
};

}  // namespace marvenna
