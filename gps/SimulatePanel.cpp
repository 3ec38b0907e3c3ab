#include "gps/SimulatePanel.h"

#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "platform/io/Files.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Prompts.h"
#include "platform/widgets/Services.h"
#include "resources/SimulatePanelLayout.h"

namespace marvenna {

namespace ids = resources::simulatepanel;

namespace {

constexpr char16_t StartCaption[] = u"Start";
constexpr char16_t StopCaption[] = u"Stop";
constexpr char16_t PauseCaption[] = u"Pause";
constexpr char16_t ResumeCaption[] = u"Weiter";

}  // namespace

SimulatePanel::SimulatePanel(platform::Dialog& host)
    : Dialog(resources::SimulatePanelLayout, &host) {}

SimulatePanel::~SimulatePanel() {
    closeReplayFile();
}

const platform::MessageMapBase* SimulatePanel::messageMap() const {
    using namespace platform;
    static const MessageMap<SimulatePanel> map{
        OnCommand(ids::LoadButton, &SimulatePanel::onLoad),
        OnCommand(ids::StartButton, &SimulatePanel::onStart),
        OnCommand(ids::PauseButton, &SimulatePanel::onPause),
        OnSelectionChange(ids::SpeedList, &SimulatePanel::onSpeedChosen),
        OnTimer(gps::ReplayTimerId, &SimulatePanel::onReplayTick),
        OnCommand(OkCommand, &SimulatePanel::onOk),
    };
    return &map;
}

void SimulatePanel::onInit() {
    ResetReplay();
    for (const gps::ReplaySpeed& speed : gps::ReplaySpeeds) {
        comboAdd(ids::SpeedList, FromWindows1252(speed.text));
    }
    comboSelect(ids::SpeedList, gps::RealTimeSpeed);
    period = gps::ReplaySpeeds[gps::RealTimeSpeed].periodMs;
}

platform::ControlColours SimulatePanel::colours(int controlId) {
    if (controlId == platform::BackgroundId)
        return {palette.BlueBrush.brush, {}, {}};
    if (controlId == ids::StartButton)
        return {startBrush->brush, {}, {}};
    if (controlId == ids::PauseButton)
        return {pauseBrush->brush, {}, {}};
    return {};
}

void SimulatePanel::ResetReplay() {
    running = false;
    paused = false;
    closeReplayFile();
    setStart(palette.RedBrush, StartCaption);
    setPause(palette.YellowBrush, PauseCaption);
    hideControl(ids::StartButton);
    hideControl(ids::PauseButton);
    showControl(ids::LoadButton);
    stopTimer(gps::ReplayTimerId);
}

void SimulatePanel::onLoad() {
    const platform::FileChoice choice = platform::Services::prompts().openFile(TraceFilter, u"");
    if (!choice.chosen)
        return;
    // A file that cannot be opened changes nothing: the path of the file the label names
    // stays the one START replays.
    if (!openReplayFile(choice.path))
        return;
    replayPath = choice.path;
    const bool accepted = gps::IsNmeaTrace(lines_);
    closeReplayFile();
    if (accepted) {
        setText(ids::FileNameLabel, choice.title);
        showControl(ids::StartButton);
    } else {
        setText(ids::FileNameLabel, RefusedText);
        ResetReplay();
    }
}

void SimulatePanel::onStart() {
    if (running) {
        stopReplay();
        return;
    }
    // The file may be gone (or held by a recording) since it was loaded: no replay over
    // nothing, the panel goes back to not loaded and says so.
    if (!openReplayFile(replayPath)) {
        setText(ids::FileNameLabel, RefusedText);
        ResetReplay();
        return;
    }
    hideControl(ids::LoadButton);
    setPause(palette.YellowBrush, PauseCaption);
    showControl(ids::PauseButton);
    setStart(palette.GreenBrush, StopCaption);
    startTimer(gps::ReplayTimerId, period);
    paused = false;
    running = true;
}

void SimulatePanel::onPause() {
    if (!paused) {
        // Orange, not the panel's own blue: the button stays a button on the panel.
        setPause(palette.OrangeBrush, ResumeCaption);
        stopTimer(gps::ReplayTimerId);
        paused = true;
    } else {
        setPause(palette.YellowBrush, PauseCaption);
        startTimer(gps::ReplayTimerId, period);
        paused = false;
    }
}

void SimulatePanel::onSpeedChosen() {
    // A running timer keeps its period until the next start or resume.
    period = gps::ReplayPeriodMs(comboSelection(ids::SpeedList));
}

void SimulatePanel::onReplayTick() {
    if (!lines_.isOpen()) {
        stopTimer(gps::ReplayTimerId);
        return;
    }
    const gps::TickResult tick = gps::ReplayTick(lines_, gps::updateFanOut, this);
    // The edit shows the tick's last line: only that one is ever painted, and each text set
    // on the edit is laid out again (text shaping), six times a report at "max". While the
    // panel is hidden (a replay watched on another screen) the line waits for its showing.
    if (tick.lines > 0) {
        linePending_ = !isVisible();
        if (!linePending_)
            setText(ids::LineEdit, shownLine_);
    }
    if (tick.end == gps::TickEnd::EndOfFile)
        stopReplay();
}

void SimulatePanel::stopReplay() {
    closeReplayFile();
    showControl(ids::LoadButton);
    hideControl(ids::PauseButton);
    setStart(palette.RedBrush, StartCaption);
    stopTimer(gps::ReplayTimerId);
    running = false;
}

bool SimulatePanel::openReplayFile(const std::u16string& path) {
    closeReplayFile();
    if (path.empty())
        return false;
    // A regular file only (a pipe or a device is refused without waiting). The replay ends
    // where the file ended at the start: a trace recording appending to the replayed file
    // would otherwise feed the replay its own lines without end.
    return platform::OpenLines(ToUtf8(path), lines_, platform::LinesEnd::AtOpenLength) == 0;
}

void SimulatePanel::closeReplayFile() {
    lines_.close();
}

void SimulatePanel::setStart(const Palette::BrushObject& brush, const char16_t* caption) {
    startBrush = &brush;
    setText(ids::StartButton, caption);
    repaintControl(ids::StartButton);
}

void SimulatePanel::setPause(const Palette::BrushObject& brush, const char16_t* caption) {
    pauseBrush = &brush;
    setText(ids::PauseButton, caption);
    repaintControl(ids::PauseButton);
}

void SimulatePanel::onShown() {
    if (!linePending_)
        return;
    linePending_ = false;
    setText(ids::LineEdit, shownLine_);
}

void SimulatePanel::showLine(std::string_view line) {
    AssignFromWindows1252(shownLine_, line);
}

}  // namespace marvenna
