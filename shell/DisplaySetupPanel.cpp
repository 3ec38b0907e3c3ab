#include "shell/DisplaySetupPanel.h"

#include "core/NavState.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "platform/MessageMap.h"
#include "platform/io/Registry.h"
#include "platform/Services.h"
#include "resources/DisplaySetupPanelLayout.h"
#include "shell/base/Palette.h"
#include "shell/base/Screens.h"

namespace marvenna {

namespace ids = resources::displaysetuppanel;

namespace {

// The separation the parser subtracts until the user or a GGA sentence gives another [m].
constexpr int32_t DefaultGeoidSeparation = 48;

constexpr const char16_t* AltFeetValue = u"AltFeet";
constexpr const char16_t* SpeedKtsValue = u"SpeedKts";
constexpr const char16_t* DistNmValue = u"DistNM";

}  // namespace

DisplaySetupPanel::DisplaySetupPanel(platform::Dialog& host)
    : Dialog(resources::DisplaySetupPanelLayout, &host) {}

const platform::MessageMapBase* DisplaySetupPanel::messageMap() const {
    using namespace platform;
    static const MessageMap<DisplaySetupPanel> map{
        OnCheckClick(ids::FeetCheckBox, &DisplaySetupPanel::onUnitsChanged),
        OnCheckClick(ids::KnotsCheckBox, &DisplaySetupPanel::onUnitsChanged),
        OnCheckClick(ids::NauticalMilesCheckBox, &DisplaySetupPanel::onUnitsChanged),
        OnEditChange(ids::GeoidSeparationEdit, &DisplaySetupPanel::onSeparationChanged),
    };
    return &map;
}

void DisplaySetupPanel::onInit() {
    navState.geoidSeparation = DefaultGeoidSeparation;
    setInt(ids::GeoidSeparationEdit, DefaultGeoidSeparation, true);
}

platform::ControlColours DisplaySetupPanel::colours(int controlId) {
    if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
    return {};  // the controls keep the platform's colours
}

void DisplaySetupPanel::showSeparation(int32_t separation) {
    setInt(ids::GeoidSeparationEdit, separation, true);
}

void DisplaySetupPanel::onSeparationChanged() {
    // A field without a number gives 0.
    navState.geoidSeparation = getInt(ids::GeoidSeparationEdit, nullptr, true);
}

void DisplaySetupPanel::loadUnits() {
    platform::RegistryKey key;
    if (!key.open()) {
        platform::Services::prompts().messageBox(u"can't get preferences! default setup",
                                                 u"Error", platform::BoxStyle::OkForeground);
        return;
    }
    // A file that makes no sense is said once for the run, by whichever loader comes first.
    if (key.takeUnreadableNotice())
        platform::Services::prompts().messageBox(u"can't get preferences! default setup", u"Error",
                                                 platform::BoxStyle::OkForeground);
    struct Unit {
        const char16_t* value;
        bool* flag;
        int box;
    } const units[] = {
        {AltFeetValue, &feet, ids::FeetCheckBox},
        {SpeedKtsValue, &knots, ids::KnotsCheckBox},
        {DistNmValue, &nauticalMiles, ids::NauticalMilesCheckBox},
    };
    for (const Unit& u : units) {
        const std::optional<uint32_t> v = key.readNumber(u.value);
        if (v && *v != 0) {
            *u.flag = true;
            setCheck(u.box, true);
        }
    }
    key.close();
    applyUnits();
}

void DisplaySetupPanel::onUnitsChanged() {
    platform::RegistryKey key;
    if (!key.open()) {
        platform::Services::prompts().messageBox(u"can't set preferences! ", u"Error",
                                                 platform::BoxStyle::OkForeground);
        return;
    }
    // Only the value of the box that changed is written: another copy of the program on the
    // same settings file may have changed the other two since this one read them.
    struct Unit {
        const char16_t* value;
        bool* flag;
        int box;
    } const units[] = {
        {AltFeetValue, &feet, ids::FeetCheckBox},
        {SpeedKtsValue, &knots, ids::KnotsCheckBox},
        {DistNmValue, &nauticalMiles, ids::NauticalMilesCheckBox},
    };
    bool written = true;
    for (const Unit& u : units) {
        const bool checked = isChecked(u.box);
        if (checked == *u.flag)
            continue;
        *u.flag = checked;
        written = key.writeNumber(u.value, checked ? 1 : 0) && written;
    }
    applyUnits();
    key.close();
    // Not stored (a read-only file, for one): the units still hold for this run.
    if (!written)
        platform::Services::prompts().messageBox(u"can't set preferences! ", u"Error",
                                                 platform::BoxStyle::OkForeground);
}

void DisplaySetupPanel::applyUnits() {
    if (screens.hsi != nullptr) screens.hsi->setUnits(feet, knots, nauticalMiles);
    if (screens.map != nullptr)
        screens.map->setUnits(feet, nauticalMiles);
}

}  // namespace marvenna
