#pragma once
// The Navigate screen (dialog 132): hosts the five mode panels (go-to, OBS course, glide
// slope, track following, route following) and shows at most one of them at a time. Each
// mode button is painted yellow while its panel is open, otherwise green while its mode is
// on and red while it is off. "MAP" and "HSI" open those screens, "Main" goes back.
//
// Its update hook (first in the fan-out) computes distance and course to the target on
// every GGA, whether the screen is shown or not.
//
// The modes (which is on, which panel is open, the buttons' brushes) live in the NavModes
// record that start-up hands to this screen and to the panels, which read and write it.
// User-interface thread only.

#include <cstddef>

#include "core/SentenceParser.h"
#include "gps/UpdateFanOut.h"
#include "navigation/NavModes.h"
#include "navigation/NavPeers.h"
#include "platform/drawing/Colour.h"
#include "platform/widgets/Dialog.h"

namespace marvenna {

class NavigateScreen : public platform::Dialog, public ModeButtonRow {
public:
    // Plugs the update hook into the fan-out's Navigate slot; the destructor unplugs it.
    // The palette must have been created; `modes` outlives the screen.
    explicit NavigateScreen(NavModes& modes);
    ~NavigateScreen() override;

    // Open (true) or close (false) a panel. Opening one closes the others that could be
    // open with it; a close never opens anything. Each ends with refreshModeButtons().
    void showGoTo(bool show);
    void showGlideSlope(bool show);
    void showObs(bool show);
    void showTrack(bool show);
    void showRoute(bool show);

    // Repaints the mode buttons with their brushes and chooses the top row: "OBS", "GS",
    // "Nav  To" while go-to navigation is on and the go-to, OBS or glide slope panel is open,
    // otherwise "Track", "ROUTE", "Nav  To".
    void refreshModeButtons() override;

    // Hide the "OBS" or the "GS" mode button (go-to navigation switched off); the next
    // refreshModeButtons() chooses the top row again.
    void hideObsButton() override;
    void hideGlideSlopeButton() override;

    // The update hook: on a GGA (code 1) ComputeCourseDistance(); other codes do nothing.
    void update(SentenceCode code);

    // The modes this screen shows (the record handed in).
    NavModes& modes() { return modes_; }
    const NavModes& modes() const { return modes_; }

protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

private:
    enum class Mode { GoTo, GlideSlope, Obs, Track, Route };
    static constexpr size_t ModeCount = 5;
    struct ModeEntry;
    static const ModeEntry Modes[ModeCount];
    static const ModeEntry& entryOf(Mode mode);
    // The one show/hide routine of the five panels.
    void showMode(Mode mode, bool show);

    NavModes& modes_;
    void resetState();
    // Shows `panel` with its group frame just below the top row, the row kept above it.
    void showPanel(platform::Dialog* panel);
    void hidePanel(platform::Dialog* panel);
    platform::PixelRect mainHome_;  // where the layout puts "Main"
    void showMapAndHsi(bool shown);

    void onGoTo() { showGoTo(!modes_.goToShown); }
    void onGlideSlope() { showGlideSlope(!modes_.glideSlopeShown); }
    void onObs() { showObs(!modes_.obsShown); }
    void onTrack();
    void onRoute();
    void onMap();
    void onHsi();
    void onMain();
    void onOk() {}

    gps::ScopedHook hook_;  // the Navigate slot, while the screen lives
};

}  // namespace marvenna
