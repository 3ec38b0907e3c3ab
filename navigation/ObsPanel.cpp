#include "navigation/ObsPanel.h"

#include "core/NavState.h"
#include "navigation/ButtonGlue.h"
#include "platform/widgets/MessageMap.h"
#include "resources/ObsPanelLayout.h"
#include "screenbase/Palette.h"

namespace marvenna {

namespace ids = resources::obspanel;

namespace {

// The repeat schedule: at these repeat counts the timer is restarted with the period beside
// them [ms]; between them the period stays. The first step comes PressPeriod after the press.
constexpr int PressPeriod = 1;
struct PeriodChange {
    int32_t atCount;
    int periodMs;
};
constexpr PeriodChange RepeatSchedule[] = {{0, 500}, {1, 300}, {4, 200}, {8, 100}, {12, 50}};

constexpr int32_t FullCircle = 360;  // [deg]

}  // namespace

ObsPanel::ObsPanel(platform::Dialog& host, NavModes& modes)
    : Dialog(resources::ObsPanelLayout, &host),
      modes_(modes),
      plus_(std::make_unique<AutoRepeatButton>(
          *this, ids::PlusButton, [this] { onPlusPressed(); }, [this] { onPlusReleased(); })),
      minus_(std::make_unique<AutoRepeatButton>(
          *this, ids::MinusButton, [this] { onMinusPressed(); },
          [this] { onMinusReleased(); })) {}

ObsPanel::~ObsPanel() = default;

const platform::MessageMapBase* ObsPanel::messageMap() const {
    using namespace platform;
    static const MessageMap<ObsPanel> map{
        OnCommand(ids::SwitchButton, &ObsPanel::onSwitch),
        OnCommand(OkCommand, &ObsPanel::onOk),
        OnTimer(&ObsPanel::onRepeatTick),
    };
    return &map;
}

void ObsPanel::onInit() {
    for (int id : {ids::CourseLabel, ids::PlusButton, ids::MinusButton}) setFont(id, bigFont_);
    upHeld = downHeld = false;
    repeatCount = 0;
    repeatTimer = 0;
}

platform::ControlColours ObsPanel::colours(int controlId) {
    if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
    if (controlId == ids::SwitchButton) return {modes_.obsStateBrush, {}, {}};
    return {};
}

void ObsPanel::switchObs(bool on) {
    modes_.obsStateBrush = on ? palette.GreenBrush.brush : palette.RedBrush.brush;
    setText(ids::SwitchButton, on ? u"switch OFF" : u"switch ON");
    modes_.obsOn = on;
    if (hsi_ != nullptr) hsi_->setObs(on, navState.selectedObsCourse);
}

void ObsPanel::startRepeat() {
    repeatCount = 0;
    repeatTimer = RepeatTimerId;
    startTimer(RepeatTimerId, PressPeriod);
}

void ObsPanel::onPlusPressed() {
    upHeld = true;
    startRepeat();
}

void ObsPanel::onMinusPressed() {
    downHeld = true;
    startRepeat();
}

void ObsPanel::onPlusReleased() {
    upHeld = false;
    handCourseToHsi();
}

void ObsPanel::onMinusReleased() {
    downHeld = false;
    handCourseToHsi();
}

void ObsPanel::handCourseToHsi() {
    if (hsi_ != nullptr) hsi_->setObs(modes_.obsOn, navState.selectedObsCourse);
}

// Only the repeat timer runs on this panel, so the id is not looked at.
void ObsPanel::onRepeatTick(int) {
    if (!upHeld && !downHeld) {
        stopTimer(repeatTimer);
        return;
    }
    for (const PeriodChange& change : RepeatSchedule) {
        if (change.atCount == repeatCount) startTimer(RepeatTimerId, change.periodMs);
    }
    ++repeatCount;
    int32_t& course = navState.selectedObsCourse;
    // A course from a damaged positions file may be any number: it steps from its place in
    // 0..359, so that course + 1 cannot overflow.
    const int32_t now = (course % FullCircle + FullCircle) % FullCircle;
    if (upHeld) {
        course = now + 1 == FullCircle ? 0 : now + 1;
    } else {
        course = now - 1 < 0 ? FullCircle - 1 : now - 1;
    }
    showCourse(course);
}

void ObsPanel::showCourse(int32_t course) {
    setInt(ids::CourseLabel, course, /*isSigned=*/false);
}

}  // namespace marvenna
