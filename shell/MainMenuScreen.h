#pragma once
// The main menu: the program's main window, run modally for the whole life of the program.
// Its buttons open the other screens; "Ad Domum" ends the program; "v" or the tool bar button
// shows the version box.

#include "platform/widgets/Dialog.h"

namespace marvenna {

class DisplaySetupPanel;

class MainMenuScreen : public platform::Dialog {
public:
    MainMenuScreen();

    // The display setup, shown the current separation before Setup opens; handed over at
    // start-up (nullptr: left out).
    void setDisplaySetup(DisplaySetupPanel* displaySetup) { displaySetup_ = displaySetup; }

protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

private:
    DisplaySetupPanel* displaySetup_ = nullptr;
    void onMap();
    void onHsi();
    void onNavigate();
    void onRouteEdit();
    void onTrace();
    void onSetup();
    void onQuit();
    void onVersion();
    void onOk();
    void onChar(char16_t c);
    void onTimer(int timerId);
};

// The text of the version box.
std::u16string VersionBoxText();

}  // namespace marvenna
