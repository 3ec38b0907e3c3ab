#pragma once
// The Setup screen: hosts the four setup panels, one shown at a time, toggled by its
// "SIM", "TRC", "COM" and "HSI" buttons; "Main" goes back.

#include "platform/widgets/Dialog.h"

namespace marvenna {

class PortSetupPanel;

class SetupScreen : public platform::Dialog {
public:
    SetupScreen();

    // The port panel, which shows the applied settings each time it opens; handed over at
    // start-up (nullptr: left out).
    void setPortSetup(PortSetupPanel* port) { portSetup_ = port; }

    // True while that panel is shown; at most one is.
    bool simShown = false;
    bool comShown = false;
    bool trcShown = false;
    bool hsiShown = false;

protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

private:
    PortSetupPanel* portSetup_ = nullptr;
    enum class Panel { Simulate, TraceSetup, PortSetup, DisplaySetup };
    void toggle(Panel panel);
    void onSim() { toggle(Panel::Simulate); }
    void onTrc() { toggle(Panel::TraceSetup); }
    void onCom() { toggle(Panel::PortSetup); }
    void onHsi() { toggle(Panel::DisplaySetup); }
    void onMain();
    void onOk() {}
};

}  // namespace marvenna
