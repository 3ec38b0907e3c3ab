// The go-to panel on its own: a bare host dialog, a NavModes record and fakes for the peers it
// drives (the mode button row, the OBS and glide slope displays, the HSI), none of the other
// screens. Its switch goes through the real button; what it tells its peers, in which order,
// and what it leaves in the modes is checked whole.

#include <cstdint>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "hsi/HsiControls.h"
#include "navigation/GoToPanel.h"
#include "navigation/NavModes.h"
#include "navigation/NavPeers.h"
#include "platform/io/Registry.h"
#include "resources/GoToPanelLayout.h"
#include "resources/NavigateLayout.h"
#include "screenbase/Palette.h"
#include "tests/support/ScreenInput.h"
#include "tests/support/TempDir.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::gotopanel;

using Calls = std::vector<std::string>;

// Every peer writes what it was told into one list, so that the order shows too.
struct FakeButtons final : ModeButtonRow {
    explicit FakeButtons(Calls& calls) : calls_(calls) {}
    void refreshModeButtons() override { calls_.push_back("buttons.refresh"); }
    void hideObsButton() override { calls_.push_back("buttons.hideObs"); }
    void hideGlideSlopeButton() override { calls_.push_back("buttons.hideGs"); }
    Calls& calls_;
};

struct FakeObs final : ObsSwitch {
    explicit FakeObs(Calls& calls) : calls_(calls) {}
    void switchObs(bool on) override { calls_.push_back(on ? "obs.on" : "obs.off"); }
    void showCourse(int32_t course) override {
        calls_.push_back("obs.course " + std::to_string(course));
    }
    Calls& calls_;
};

struct FakeGlideSlope final : GlideSlopeSwitch {
    explicit FakeGlideSlope(Calls& calls) : calls_(calls) {}
    void switchGlideSlope(bool on) override { calls_.push_back(on ? "gs.on" : "gs.off"); }
    Calls& calls_;
};

struct FakeHsi final : HsiControls {
    explicit FakeHsi(Calls& calls) : calls_(calls) {}
    void setBearingActive(bool on) override {
        calls_.push_back(on ? "hsi.bearing on" : "hsi.bearing off");
    }
    void setObs(bool, int32_t) override { calls_.push_back("hsi.obs"); }
    void setGlideSlope(bool, int32_t) override { calls_.push_back("hsi.gs"); }
    void setPointerBrush(const platform::Brush&) override { calls_.push_back("hsi.pointer"); }
    void setUnits(bool, bool, bool) override { calls_.push_back("hsi.units"); }
    Calls& calls_;
};

class GoToPanelAloneTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        platform::RegistryKey::setSettingsFile(dir.file("settings.ini"));
        palette.create();
        host.create();
        panel.create();
        host.show();
        panel.show();
    }
    void TearDown() override {
        panel.destroy();
        host.destroy();
        ScreenTest::TearDown();
    }

    test::TempDir dir;
    Calls calls;
    NavModes modes;
    FakeButtons buttons{calls};
    FakeObs obs{calls};
    FakeGlideSlope glideSlope{calls};
    FakeHsi hsi{calls};
    platform::Dialog host{resources::NavigateLayout};
    GoToPanel panel{host, modes, buttons};
};

TEST_F(GoToPanelAloneTest, TheSwitchTellsEachPeerItsPartAndLeavesTheModes) {
    panel.setPeers(&obs, &glideSlope, &hsi);
    const platform::Brush green = palette.GreenBrush.brush;
    const platform::Brush red = palette.RedBrush.brush;
    modes.obsStateBrush = green;  // the OBS display was left on
    struct Row {
        const char* legend;
        bool targetHasObs;
        Calls calls;
        bool navOn, obsOn;
        platform::Brush goToState, obsButton;
    };
    const Row rows[] = {
        {"on, the target with an OBS course: the OBS display on with its course",
         true,
         {"obs.on", "obs.course 258", "hsi.bearing on", "buttons.refresh"},
         true,
         true,
         green,
         green},
        {"off: the OBS and glide slope displays off and their buttons hidden",
         true,
         {"obs.off", "buttons.hideObs", "gs.off", "buttons.hideGs", "hsi.bearing off",
          "buttons.refresh"},
         false,
         true,
         red,
         red},
        {"on, a target without a course: the course 0, the OBS display as it was",
         false,
         {"obs.course 0", "hsi.bearing on", "buttons.refresh"},
         true,
         true,
         green,
         red},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.legend);
        calls.clear();
        navState.targetHasObs = row.targetHasObs;
        navState.selectedObsCourse = 258;
        ASSERT_TRUE(Press(panel, ids::SwitchButton));
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(modes.navOn, row.navOn);
        // obsOn is the OBS panel's to clear; go-to only sets it.
        EXPECT_EQ(modes.obsOn, row.obsOn);
        EXPECT_EQ(modes.goToStateBrush.colour, row.goToState.colour);
        EXPECT_EQ(modes.obsButtonBrush.colour, row.obsButton.colour);
        EXPECT_EQ(panel.getText(ids::SwitchButton), row.navOn ? u"switch OFF" : u"switch ON");
    }
}

TEST_F(GoToPanelAloneTest, PeersNotHandedOverAreLeftOut) {
    ASSERT_TRUE(Press(panel, ids::SwitchButton));
    EXPECT_EQ(calls, (Calls{"buttons.refresh"}));
    EXPECT_TRUE(modes.navOn);
    ASSERT_TRUE(Press(panel, ids::SwitchButton));
    EXPECT_EQ(calls,
              (Calls{"buttons.refresh", "buttons.hideObs", "buttons.hideGs", "buttons.refresh"}));
    EXPECT_FALSE(modes.navOn);
}

}  // namespace
}  // namespace marvenna::testing
