/*
 * Turns button presses into switching between four panel dialogs that this screen hosts but finds
 * through ScreenOf. The message map sends each panel button to a small handler that ends in
 * toggle, which hides the panel if it is open and otherwise closes the others before opening it.
 * The shown flags are what toggle goes by, so code that shows or hides a panel elsewhere must keep
 * its flag in step.
 */
#include "shell/SetupScreen.h"

#include "gps/PortSetupPanel.h"
#include "platform/widgets/MessageMap.h"
#include "resources/SetupLayout.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"

namespace marvenna {

namespace ids = resources::setupscreen;

SetupScreen::SetupScreen() : Dialog(resources::SetupLayout) {}

const platform::MessageMapBase* SetupScreen::messageMap() const {
    using namespace platform;
    static const MessageMap<SetupScreen> map{
        OnCommand(ids::SimulateButton, &SetupScreen::onSim),
        OnCommand(ids::TraceSetupButton, &SetupScreen::onTrc),
        OnCommand(ids::PortSetupButton, &SetupScreen::onCom),
        OnCommand(ids::DisplaySetupButton, &SetupScreen::onHsi),
        OnCommand(ids::BackButton, &SetupScreen::onMain),
        OnCommand(OkCommand, &SetupScreen::onOk),
    };
    return &map;
}

void SetupScreen::onInit() {
    simShown = comShown = trcShown = hsiShown = false;
    hideTitleOkButton();
}

platform::ControlColours SetupScreen::colours(int controlId) {
    if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
    return {};
}

void SetupScreen::toggle(Panel panel) {
    struct Entry {
        Panel panel;
        platform::Dialog* screen;
        bool* shown;
    };
    // Looked up at each press: the panels are created after this screen, which they take as their
    // host.
    const Entry entries[] = {
        {Panel::Simulate, ScreenOf(ScreenId::Simulate), &simShown},
        {Panel::TraceSetup, ScreenOf(ScreenId::TraceSetup), &trcShown},
        {Panel::PortSetup, ScreenOf(ScreenId::PortSetup), &comShown},
        {Panel::DisplaySetup, ScreenOf(ScreenId::DisplaySetup), &hsiShown},
    };
    // Each Panel value has a row, so the loop sets own; a new value needs its row too, since own
    // is dereferenced without a test.
    const Entry* own = nullptr;
    for (const Entry& e : entries) {
        if (e.panel == panel) own = &e;
    }
    if (*own->shown) {
        own->screen->hide();
        *own->shown = false;
        return;
    }
    for (const Entry& e : entries) {
        if (&e == own) continue;
        *e.shown = false;
        e.screen->hide();
    }
    // The port panel comes back with the applied settings, not a choice left unapplied.
    if (panel == Panel::PortSetup && portSetup_ != nullptr) portSetup_->ShowCurrentSettings();
    own->screen->show();
    *own->shown = true;
}

void SetupScreen::onMain() { GoBack(*this); }

}  // namespace marvenna
