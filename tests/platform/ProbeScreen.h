#pragma once
// A screen of every control kind, whose handlers write what reached them into a log.

#include <string>
#include <vector>

#include "platform/widgets/Dialog.h"
#include "platform/widgets/MessageMap.h"

namespace marvenna::testing {

// Control ids of the probe layout.
enum ProbeId : int {
    GoButton = 10,
    PlainCheck = 11,
    AutoCheck = 12,
    NameEdit = 13,
    CountEdit = 14,
    NamesList = 15,
    KindsDrop = 16,
    ValueText = 17,
    TapText = 18,
    HiddenButton = 19,
    DisabledButton = 20,
    UnboundButton = 21,
    WideButton = 22,
};

extern const resources::ScreenLayout ProbeLayout;      // resource 900, "System" 10
extern const resources::ScreenLayout ProbePanelLayout; // resource 901, "Tahoma" 8
extern const resources::MenuBar ProbeMenu;
extern const resources::ToolBar ProbeTools;

class ProbeScreen : public platform::Dialog {
public:
    explicit ProbeScreen(const resources::ScreenLayout& layout = ProbeLayout,
                         platform::Dialog* host = nullptr)
        : Dialog(layout, host) {}

    std::vector<std::string> log;
    std::vector<int> namesSelections;        // the list's selection as each change was told
    platform::ControlColours goColours;      // answered for GoButton
    platform::ControlColours backColours;    // answered for the background
    platform::ControlColours valueColours;   // answered for ValueText
    int colourRequests = 0;
    bool endInInit = false;

protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    void defaultCommand(int commandId) override;
    void defaultTimer(int timerId) override;
    platform::ControlColours colours(int controlId) override;

private:
    void onGo() { log.push_back("go"); }
    void onPlainCheck() { log.push_back("plain check"); }
    void onAutoCheck() { log.push_back("auto check"); }
    void onNameChange() { log.push_back("name changed"); }
    void onNamesSelect() {
        log.push_back("names selected");
        namesSelections.push_back(listSelection(NamesList));
    }
    void onKindsSelect() { log.push_back("kinds selected"); }
    void onOk() { log.push_back("ok"); }
    void onMenuLoad() { log.push_back("menu load"); }
    void onToolPlus() { log.push_back("tool plus"); }
    void onTap(int x, int y);
    void onTapText() { log.push_back("tap text"); }
    void onMove(int x, int y);
    void onRelease(int x, int y);
    void onChar(char16_t ch);
    void onTimer(int id);
    void onTimer7() { log.push_back("timer 7 own"); }
};

// The same layout without a message map: everything goes to the default handlers.
class PlainScreen : public platform::Dialog {
public:
    using Dialog::Dialog;
};

}  // namespace marvenna::testing
