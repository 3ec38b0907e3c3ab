#pragma once
// The fixture of the navigation tests: palette, the Navigate screen with its five panels, an
// HSI and a bare map screen, created as start-up creates them and reached through `screens`; a
// temporary folder holding the settings file and the positions files a test writes. Everything is
// torn down and the process-wide objects (`screens`, `navState`, the back stack, ...) are reset by
// the guard of ScreenTest.

#include <memory>
#include <string>

#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "navigation/GlideSlopePanel.h"
#include "navigation/GoToPanel.h"
#include "navigation/NavigateScreen.h"
#include "navigation/ObsPanel.h"
#include "navigation/RoutePanel.h"
#include "navigation/TrackPanel.h"
#include "tests/support/ScreenInput.h"
#include "tests/support/TempDir.h"

namespace marvenna::testing {

class NavigationTest : public ScreenTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` to a file of the temporary folder; returns its full path.
    std::string writeFile(const std::string& name, const std::string& bytes);
    // The settings file of the test.
    std::string settingsFile() const { return dir.file("settings.ini"); }

    // Press (left button down) and release at the centre of control `id` of `screen`.
    void pressControl(platform::Dialog& screen, int id);
    void releaseControl(platform::Dialog& screen, int id);
    // A tap where the user would tap: the centre of control `id`, landing on whatever
    // widget lies in front there.
    void tapControl(platform::Dialog& screen, int id);

    test::TempDir dir;
    NavModes modes;
    std::unique_ptr<NavigateScreen> nav;
    std::unique_ptr<GoToPanel> goTo;
    std::unique_ptr<ObsPanel> obs;
    std::unique_ptr<GlideSlopePanel> glideSlope;
    std::unique_ptr<TrackPanel> track;
    std::unique_ptr<RoutePanel> route;
    std::unique_ptr<HsiScreen> hsi;
    std::unique_ptr<MapScreen> map;
};

// The colour a push button's face is painted with now.
QColor FaceOf(const platform::Dialog& screen, int id);
QColor ToColour(const platform::Brush& brush);

}  // namespace marvenna::testing
