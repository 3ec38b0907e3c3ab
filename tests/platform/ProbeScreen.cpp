/*
 * Defines the data and the message handling of a dialog whose behaviour can be read back as text.
 * The layout tables give controls their ids, the message map ties ids to handlers, and each
 * handler appends a line to the log, so the log keeps the order in which messages came. Commands
 * without a map entry are left to the default handler, which logs the bare number.
 */
#include "tests/platform/ProbeScreen.h"

namespace marvenna::testing {

using namespace resources;

namespace {

// Rows with NoId are captions and frames that no handler refers to. WideButton, at 10,122 and 30
// by 20, lies inside the group box at 2,110 that is 134 by 40.
const ControlLayout ProbeControls[] = {
    {GoButton, ControlKind::PushButton, "Go", 4, 4, 40, 14, StyleNone},
    {PlainCheck, ControlKind::CheckBox, "Plain", 50, 4, 40, 10, StyleNone},
    {AutoCheck, ControlKind::AutoCheckBox, "Auto", 95, 4, 40, 10, StyleNone},
    {NoId, ControlKind::Label, "Name", 4, 24, 30, 10, StyleNone},
    {NameEdit, ControlKind::Edit, "", 36, 22, 60, 12, HorizontalScroll},
    {NoId, ControlKind::Label, "Count", 100, 22, 34, 8, StyleNone},
    {CountEdit, ControlKind::Edit, "", 100, 32, 34, 12, DigitsOnly | Centred},
    {NamesList, ControlKind::ListBox, "", 4, 48, 60, 40, Sorted},
    {KindsDrop, ControlKind::DropDownList, "", 70, 48, 64, 50, Sorted},
    {ValueText, ControlKind::Label, "000", 70, 66, 30, 10, Centred},
    {TapText, ControlKind::Label, "tap me", 104, 66, 30, 10, RightAligned},
    {HiddenButton, ControlKind::PushButton, "Hidden", 4, 92, 40, 14, HiddenAtStart},
    {DisabledButton, ControlKind::PushButton, "Off", 50, 92, 40, 14, Disabled},
    {UnboundButton, ControlKind::PushButton, "Other", 95, 92, 40, 14, StyleNone},
    {NoId, ControlKind::GroupBox, "Group", 2, 110, 134, 40, StyleNone},
    {WideButton, ControlKind::PushButton, "Two words", 10, 122, 30, 20, MultiLine},
};

// GoButton is used again here, so a ProbeScreen built on the panel layout logs "go" through the
// same map entry.
const ControlLayout PanelControls[] = {
    {NoId, ControlKind::GroupBox, "Panel", 2, 2, 100, 50, StyleNone},
    {GoButton, ControlKind::PushButton, "Panel go", 10, 14, 50, 14, StyleNone},
};

// 32781 must match its entry in messageMap(); 32782 has none there, which gives the menu one bound
// and one unbound command.
const MenuItem ProbeItems[] = {
    {MenuItemKind::CheckItem, 32781, "Load"},
    {MenuItemKind::Separator, 0, ""},
    {MenuItemKind::Item, 32782, "Close"},
};
const MenuButton ProbeButtons[] = {{"Map", ProbeItems}};
const ToolButton ProbeToolButtons[] = {
    {32839, ToolPicture::Plus, "add"},
    {32836, ToolPicture::RedCircleCross, "close"},
};

}  // namespace

// These const objects are visible to other sources only because the header declares them extern;
// without that include they would have internal linkage.
const ScreenLayout ProbeLayout{900, "Probe", 139, 160, {"System", 10, false}, ProbeControls};
const ScreenLayout ProbePanelLayout{901, "", 110, 60, {"Tahoma", 8, false}, PanelControls};
const MenuBar ProbeMenu{145, ProbeButtons};
const ToolBar ProbeTools{155, ProbeToolButtons};

// The log entry comes first, so "init" is recorded even when endInInit closes the dialog with
// result 7. The flag has to be set before initialisation.
void ProbeScreen::onInit() {
    log.push_back("init");
    if (endInInit)
        endModal(7);
}

const platform::MessageMapBase* ProbeScreen::messageMap() const {
    using namespace platform;
    // Built on the first call and shared by every ProbeScreen, so entries name member functions
    // and hold no state of one screen. Timer 7 has its own entry beside the general one, and the
    // log tells them apart: "timer 7 own" against "timer 7".
    static const MessageMap<ProbeScreen> map{
        OnCommand(GoButton, &ProbeScreen::onGo),
        OnCheckClick(PlainCheck, &ProbeScreen::onPlainCheck),
        OnCheckClick(AutoCheck, &ProbeScreen::onAutoCheck),
        OnEditChange(NameEdit, &ProbeScreen::onNameChange),
        OnSelectionChange(NamesList, &ProbeScreen::onNamesSelect),
        OnSelectionChange(KindsDrop, &ProbeScreen::onKindsSelect),
        OnCommand(OkCommand, &ProbeScreen::onOk),
        OnCommand(32781, &ProbeScreen::onMenuLoad),
        OnCommand(32839, &ProbeScreen::onToolPlus),
        OnTap(&ProbeScreen::onTap),
        OnTap(TapText, &ProbeScreen::onTapText),
        OnPointerMove(&ProbeScreen::onMove),
        OnPointerRelease(&ProbeScreen::onRelease),
        OnChar(&ProbeScreen::onChar),
        OnTimer(&ProbeScreen::onTimer),
        OnTimer(7, &ProbeScreen::onTimer7),
    };
    return &map;
}

void ProbeScreen::defaultCommand(int commandId) {
    log.push_back("default command " + std::to_string(commandId));
}

void ProbeScreen::defaultTimer(int timerId) {
    log.push_back("default timer " + std::to_string(timerId));
}

platform::ControlColours ProbeScreen::colours(int controlId) {
    // Counted before the id is looked at, so requests answered with the empty value count too.
    ++colourRequests;
    if (controlId == GoButton)
        return goColours;
    if (controlId == ValueText)
        return valueColours;
    if (controlId == platform::BackgroundId)
        return backColours;
    return {};
}

void ProbeScreen::onTap(int x, int y) {
    // PointerTest compares these strings whole, as in "tap 150,200", so the format must stay
    // exact.
    log.push_back("tap " + std::to_string(x) + "," + std::to_string(y));
}

void ProbeScreen::onMove(int x, int y) {
    log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
}

void ProbeScreen::onRelease(int x, int y) {
    log.push_back("release " + std::to_string(x) + "," + std::to_string(y));
}

void ProbeScreen::onChar(char16_t ch) {
    // The cast is needed because a char16_t cannot be appended to a std::string with +; u'A' is
    // logged as "char A".
    log.push_back(std::string("char ") + static_cast<char>(ch));
}

void ProbeScreen::onTimer(int id) {
    log.push_back("timer " + std::to_string(id));
}

}  // namespace marvenna::testing
