#pragma once
// What the Navigate screen and its panels call on each other, as start-up hands them over:
// each panel holds the peers it talks to (nullptr until wired: the call is then left out),
// never the registry of screens. User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <string>

namespace marvenna {

// The Navigate screen's row of mode buttons, as the panels drive it (NavigateScreen).
class ModeButtonRow {
  public:
    // Repaints the mode buttons and chooses the top row (NavigateScreen::refreshModeButtons).
    virtual void refreshModeButtons() = 0;
    // Hide the "OBS" or the "GS" mode button (go-to navigation switched off).
    virtual void hideObsButton() = 0;
    virtual void hideGlideSlopeButton() = 0;

  protected:
    ~ModeButtonRow() = default;
};

// Go-to navigation as the route panel drives it (GoToPanel).
class GoToSwitch {
  public:
    virtual void switchGoTo(bool on) = 0;
    // GoToPanel::loadTarget.
    virtual bool loadTarget(const std::u16string& path, const std::u16string& title,
                            size_t waypoint = 0) = 0;

  protected:
    ~GoToSwitch() = default;
};

// The OBS course display as go-to navigation drives it (ObsPanel).
class ObsSwitch {
  public:
    virtual void switchObs(bool on) = 0;
    // Shows `course` [deg] as the selected course; navState is left alone.
    virtual void showCourse(int32_t course) = 0;

  protected:
    ~ObsSwitch() = default;
};

// The glide slope display as go-to navigation drives it (GlideSlopePanel).
class GlideSlopeSwitch {
  public:
    virtual void switchGlideSlope(bool on) = 0;

  protected:
    ~GlideSlopeSwitch() = default;
};

}  // namespace marvenna
