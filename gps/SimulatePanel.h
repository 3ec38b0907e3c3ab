#pragma once
// The simulate panel (dialog 137), a child of the setup screen: replays a trace file as if a
// receiver sent it. "Load File" chooses the file and accepts it when one of its first two
// lines has "$GP" at its first "$"; "START"/"Stop" runs timer 152, whose ticks replay up to
// six lines each through the parser and the replay's hooks (gps/TraceReplay.h), a tick ending
// after an RMC; "PAUSE"/"Weiter" holds and resumes it; the speed list sets the timer's period
// for the next start or resume.
//
// States: not loaded (START and PAUSE hidden) -> loaded (START shown) -> running (START reads
// "Stop", PAUSE shown, "Load File" hidden) <-> paused (PAUSE reads "Weiter", timer stopped)
// -> loaded again by "Stop" or the end of the file.
//
// The live receiver keeps running beside a replay; both write navState, on the
// user-interface thread, which is the only thread the panel runs on.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/LineFile.h"
#include "gps/TraceReplay.h"
#include "platform/widgets/Dialog.h"
#include "screenbase/Palette.h"

namespace marvenna {

class SimulatePanel : public platform::Dialog, private gps::ReplayLineSink {
  public:
    explicit SimulatePanel(platform::Dialog& host);
    ~SimulatePanel() override;

    // The file dialog's filter of "Load File".
    static constexpr const char16_t* TraceFilter = u"NMEA|*.trc|txt|*.txt||";
    // What label 1040 shows for a file that is refused or can no longer be opened.
    static constexpr const char16_t* RefusedText = u"NO NMEA";

    // Back to not loaded: not running, not paused; START red, "Start", hidden; PAUSE yellow,
    // "Pause", hidden; "Load File" shown; timer 152 stopped; a replay file still open closed.
    void ResetReplay();

    // The file last accepted by "Load File" (full path); empty after set-up.
    std::u16string replayPath;
    bool running = false;
    bool paused = false;
    // Period of timer 152 at the next start or resume [ms].
    int32_t period = gps::ReplaySpeeds[gps::RealTimeSpeed].periodMs;
    const Palette::BrushObject* startBrush = &palette.RedBrush;
    const Palette::BrushObject* pauseBrush = &palette.YellowBrush;

    // True while the replay file is open (from a start to the stop or the end of the file).
    bool replayFileOpen() const { return lines_.isOpen(); }

  protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

  private:
    void onLoad();
    void onStart();
    void onPause();
    void onSpeedChosen();
    void onReplayTick();
    void onOk() {}

    // Opens `path` for reading, others may read it but no writer of ours may hold it; the lock
    // lasts as long as the replay file is open.
    bool openReplayFile(const std::u16string& path);
    void closeReplayFile();
    // "Stop" and the end of the file: back to loaded.
    void stopReplay();
    void setStart(const Palette::BrushObject& brush, const char16_t* caption);
    void setPause(const Palette::BrushObject& brush, const char16_t* caption);

    // gps::ReplayLineSink: edit 1070 shows the line being replayed.
    void showLine(std::string_view line) override;

    // Edit 1070 takes the line a hidden panel replayed last when it shows again.
    void onShown() override;

    LineFile lines_;
    std::u16string shownLine_;  // reused for every line, so a tick allocates nothing
    bool linePending_ = false;  // shownLine_ is not in edit 1070 yet
};

}  // namespace marvenna
