/*
 * Runs the main menu: each button's command arrives through the message map and opens its screen
 * by id, with this menu pushed on the back stack. Setup first refreshes the separation field, Quit
 * ends the modal loop, and the version box opens from its command or the "v" key.
 */
#include "shell/MainMenuScreen.h"

#include "core/NavState.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "resources/Commands.h"
#include "resources/MainMenuLayout.h"
#include "resources/ToolBars.h"

#include "shell/DisplaySetupPanel.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenSwitch.h"

#ifndef MARVENNA_BUILD_ID
// Must be a string literal, as VersionBoxText() joins it to the text before it at compile time.
#define MARVENNA_BUILD_ID "source"
#endif

namespace marvenna {

namespace ids = resources::mainmenu;

std::u16string VersionBoxText() {
    const std::string second = "Marvenna GPS navigation, build " MARVENNA_BUILD_ID;
    // Each char is widened to one UTF-16 unit without any conversion, which is right for ASCII
    // only, so the build id has to stay ASCII.
    return u"Version 5.5.0 \n" + std::u16string(second.begin(), second.end());
}

MainMenuScreen::MainMenuScreen() : Dialog(resources::MainMenuLayout) {}

const platform::MessageMapBase* MainMenuScreen::messageMap() const {
    using namespace platform;
    static const MessageMap<MainMenuScreen> map{
        OnCommand(ids::MapButton, &MainMenuScreen::onMap),
        OnCommand(ids::HsiButton, &MainMenuScreen::onHsi),
        OnCommand(ids::NavigateButton, &MainMenuScreen::onNavigate),
        OnCommand(ids::RouteEditButton, &MainMenuScreen::onRouteEdit),
        OnCommand(ids::TraceButton, &MainMenuScreen::onTrace),
        OnCommand(ids::SetupButton, &MainMenuScreen::onSetup),
        OnCommand(ids::QuitButton, &MainMenuScreen::onQuit),
        OnCommand(resources::commands::Version, &MainMenuScreen::onVersion),
        OnCommand(OkCommand, &MainMenuScreen::onOk),
        OnChar(&MainMenuScreen::onChar),
        OnTimer(&MainMenuScreen::onTimer),
    };
    return &map;
}

void MainMenuScreen::onInit() {
    hideTitleOkButton();
    createCommandBar(nullptr, &resources::ToolBarOf(resources::toolbars::MainMenuToolBar));
    platform::SetBusyCursor(false);
}

platform::ControlColours MainMenuScreen::colours(int controlId) {
    if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
    return {};  // the buttons keep the platform's colours
}

// The result of OpenScreen() is dropped here and in the handlers below: when the id has no dialog,
// the menu simply stays as it is.
void MainMenuScreen::onMap() { OpenScreen(*this, ScreenId::Map); }
void MainMenuScreen::onHsi() { OpenScreen(*this, ScreenId::Hsi); }
void MainMenuScreen::onNavigate() { OpenScreen(*this, ScreenId::Navigate); }
void MainMenuScreen::onRouteEdit() { OpenScreen(*this, ScreenId::RouteEditor); }
void MainMenuScreen::onTrace() { OpenScreen(*this, ScreenId::Trace); }

void MainMenuScreen::onSetup() {
    // The separation can change outside the setup panel, so the field is brought up to date before
    // Setup is shown. Without a panel only that refresh is skipped.
    if (displaySetup_ != nullptr)
        displaySetup_->showSeparation(navState.geoidSeparation);
    OpenScreen(*this, ScreenId::Setup);
}

void MainMenuScreen::onQuit() { endModal(1); }

void MainMenuScreen::onVersion() {
    platform::Services::prompts().messageBox(VersionBoxText(), u"INFO",
                                             platform::BoxStyle::OkInformation);
    // Takes the focus back after the message box, so that typed keys reach this screen again.
    setFocus();
}

void MainMenuScreen::onOk() {}  // the OK key never ends the program

void MainMenuScreen::onChar(char16_t c) {
    // Only the lower-case letter counts; "V" and all other characters do nothing.
    if (c == u'v') onVersion();
}

void MainMenuScreen::onTimer(int) {}  // every timer is consumed without action

}  // namespace marvenna
