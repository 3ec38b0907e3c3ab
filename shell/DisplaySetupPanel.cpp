/*
 * Runs the display setup dialog: the unit boxes, the night box, the position format list, the
 * geoid separation field and the sharing form. loadUnits() brings the stored choices into the
 * flags, the controls and the screens. After that the handlers for units, format and sharing store
 * a change and pass it on through applyUnits(), applyCoordFormat() or the sharing callback, while
 * the separation goes to navState alone. onInit() must come before loadUnits(), because it fills
 * the format list and selects its first row.
 */
#include "shell/DisplaySetupPanel.h"

#include "core/NavState.h"
#include "core/NumberReading.h"
#include "core/Windows1252.h"
#include "gps/NmeaOutputLink.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/SettingsSave.h"
#include "platform/widgets/Shell.h"
#include "platform/io/Registry.h"
#include "resources/DisplaySetupPanelLayout.h"
#include "screenbase/NightMode.h"
#include "screenbase/Palette.h"
#include "screenbase/ShownPositions.h"
#include "team/TeamGlue.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace marvenna {

namespace ids = resources::displaysetuppanel;

namespace {

// The separation the parser subtracts until the user or a GGA sentence gives another [m].
constexpr int32_t DefaultGeoidSeparation = 48;

constexpr const char16_t* AltFeetValue = u"AltFeet";
constexpr const char16_t* SpeedKtsValue = u"SpeedKts";
constexpr const char16_t* DistNmValue = u"DistNM";
constexpr const char16_t* CoordFormatValue = u"CoordFormat";

}  // namespace

DisplaySetupPanel::DisplaySetupPanel(platform::Dialog& host)
    : Dialog(resources::DisplaySetupPanelLayout, &host) {}

const platform::MessageMapBase* DisplaySetupPanel::messageMap() const {
    using namespace platform;
    // Built once and shared by every instance, as it holds only control ids and member functions.
    // The three unit boxes have one handler, which works out for itself which box moved.
    static const MessageMap<DisplaySetupPanel> map{
        OnCheckClick(ids::FeetCheckBox, &DisplaySetupPanel::onUnitsChanged),
        OnCheckClick(ids::KnotsCheckBox, &DisplaySetupPanel::onUnitsChanged),
        OnCheckClick(ids::NauticalMilesCheckBox, &DisplaySetupPanel::onUnitsChanged),
        OnCheckClick(ids::NightCheckBox, &DisplaySetupPanel::onNightChanged),
        OnEditChange(ids::GeoidSeparationEdit, &DisplaySetupPanel::onSeparationChanged),
        OnCommand(ids::ShareButton, &DisplaySetupPanel::onShare),
        OnSelectionChange(ids::CoordFormatList, &DisplaySetupPanel::onCoordFormatChosen),
    };
    return &map;
}

void DisplaySetupPanel::onInit() {
    // The state and the field are set together, so they agree before anyone types.
    navState.geoidSeparation = DefaultGeoidSeparation;
    setInt(ids::GeoidSeparationEdit, DefaultGeoidSeparation, true);
    // The rows follow CoordFormatNames, which must match CoordFormats entry for entry:
    // onCoordFormatChosen() uses the row number as an index, so row 3, "UTM", becomes
    // CoordinateFormat::Utm.
    for (const char16_t* name : CoordFormatNames) comboAdd(ids::CoordFormatList, name);
    comboSelect(ids::CoordFormatList, 0);
}

platform::ControlColours DisplaySetupPanel::colours(int controlId) {
    // The brush is read from the palette at each call, so Palette::create() has to run before a
    // background is first asked for.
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
        // The format is applied even without settings, so that the list, the shared format and the
        // screens behind the callback agree.
        applyCoordFormat(CoordinateFormat::Dms);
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
    // Only a stored non-zero value acts. A missing value or 0 leaves flag and box untouched, so
    // the flags' initial false stands and the units stay metric.
    for (const Unit& u : units) {
        const std::optional<uint32_t> v = key.readNumber(u.value);
        if (v && *v != 0) {
            *u.flag = true;
            setCheck(u.box, true);
        }
    }
    const std::optional<uint32_t> night = key.readNumber(NightModeValue);
    // Missing or no format's name: the display form, DMS.
    const std::optional<std::u16string> format = key.readString(CoordFormatValue);
    // Everything needed has been read by now, so the key is closed before the screens and the
    // callback run.
    key.close();
    applyUnits();
    applyCoordFormat(
        format ? CoordinateFormatFromSetting(ToUtf8(*format)).value_or(CoordinateFormat::Dms)
               : CoordinateFormat::Dms);
    setCheck(ids::NightCheckBox, night && *night != 0);
    platform::ShowNight(night && *night != 0);
}

void DisplaySetupPanel::onNightChanged() {
    SwitchNightMode(isChecked(ids::NightCheckBox));
}

void DisplaySetupPanel::storeNightMode(bool night) {
    setCheck(ids::NightCheckBox, night);
    platform::RegistryKey key;
    // Starts as whether the key opened and turns false if the write fails, so the one report at
    // the end covers both cases.
    bool written = key.open();
    if (written) {
        const std::optional<uint32_t> stored = key.readNumber(NightModeValue);
        // Compares on with on, not number with number: a stored 5 already counts as night and is
        // left alone when `night` is true. A missing value is written either way.
        if (!stored || (*stored != 0) != night)
            written = key.writeNumber(NightModeValue, night ? 1 : 0);
        key.close();
    }
    if (!written)
        platform::ReportSettingsNotSaved();
}

void DisplaySetupPanel::onUnitsChanged() {
    // A key that does not open changes nothing, not even for this run.
    platform::RegistryKey key;
    if (!key.open()) {
        platform::ReportSettingsNotSaved();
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
        // The flag still holds the last accepted state, so a box that differs from it has been
        // changed. With `feet` false and its box now checked, "AltFeet" gets 1 and the boxes that
        // agree with their flags are skipped.
        const bool checked = isChecked(u.box);
        if (checked == *u.flag)
            continue;
        *u.flag = checked;
        // The write stands to the left of && so that it is made even after an earlier one has
        // failed; one failure is enough to make the result false.
        written = key.writeNumber(u.value, checked ? 1 : 0) && written;
    }
    applyUnits();
    key.close();
    // Not stored (a read-only file, for one): the units still hold for this run.
    if (!written)
        platform::ReportSettingsNotSaved();
}

void DisplaySetupPanel::onCoordFormatChosen() {
    const int chosen = comboSelection(ids::CoordFormatList);
    // The selection becomes an array index below, so a negative number or one past the last format
    // is dropped here.
    if (chosen < 0 || chosen >= static_cast<int>(std::size(CoordFormats)))
        return;
    const CoordinateFormat format = CoordFormats[chosen];
    // Picking the format already in use neither writes the settings nor calls the callback.
    if (format == shownCoordinateFormat)
        return;
    // The format holds for this run whether or not it is stored.
    applyCoordFormat(format);
    platform::SettingsSave()
        .text(CoordFormatValue, FromWindows1252(CoordinateFormatSetting(format)))
        .finish();
}

void DisplaySetupPanel::applyCoordFormat(CoordinateFormat format) {
    for (size_t i = 0; i < std::size(CoordFormats); ++i)
        if (CoordFormats[i] == format)
            comboSelect(ids::CoordFormatList, static_cast<int>(i));
    // The shared format has to change before the callback runs, because ShowPosition() reads it
    // when a screen makes its texts again.
    shownCoordinateFormat = format;
    if (coordinateFormatChanged_)
        coordinateFormatChanged_();
}

void DisplaySetupPanel::applyUnits() {
    if (hsi_ != nullptr) hsi_->setUnits(feet, knots, nauticalMiles);
    if (map_ != nullptr)
        map_->setUnits(feet, nauticalMiles);
}

}  // namespace marvenna

namespace marvenna {
namespace {

// The form of "Share...": one row a settings value, its name shown short enough for the
// display. Numbers are stored as numbers.
struct SharingValue {
    const char16_t* value;
    const char16_t* shown;
    bool number;
};
// SharingProblem() reaches these rows by position, v[0] for the NMEA output up to v[5] for the
// interval, so a row inserted or moved here needs its indexes changed there.
constexpr SharingValue SharingValues[] = {
    {gps::NmeaOutValue, u"NMEA out", false},
    {gps::NmeaOutEchoValue, u"NMEA echo", true},
    {team::TeamBrokerValue, u"Broker", false},
    {team::TeamTopicValue, u"Topic", false},
    {team::TeamNameValue, u"Name", false},
    {team::TeamIntervalValue, u"Interval [s]", true},
    {team::TeamCredentialsValue, u"Credentials", false},
    {team::TeamCaValue, u"CA file", false},
};

// What is wrong with the form's values, or nothing. The credentials and CA files are looked
// at when the team starts (and refused there, with the reason).
std::optional<std::u16string> SharingProblem(const std::vector<std::string>& v) {
    const std::string& out = v[0];
    if (!out.empty() && !platform::ParseOutputTarget(out))
        return u"NMEA out: tcp:PORT, tcp:ADDRESS:PORT, udp:HOST:PORT or serial:DEVICE:BAUD";
    if (!v[1].empty() && v[1] != "0" && v[1] != "1")
        return u"NMEA echo: 0 or 1";
    // Topic and name are checked only when a broker is given; with the broker empty they may hold
    // anything.
    if (!v[2].empty()) {
        if (!team::ParseBrokerAddress(v[2]))
            return u"Broker: HOST or HOST:PORT";
        // The test for an empty topic must come first, since front() and back() need at least one
        // character. "team/alpha" passes, while "/team", "team/" and "team/#" are refused.
        if (v[3].empty() || v[3].find_first_of("+#") != std::string::npos || v[3].front() == '/' ||
            v[3].back() == '/')
            return u"Topic: levels such as team/alpha, no \"+\" or \"#\"";
        if (!team::IsTeamName(v[4]))
            return u"Name: 1 to 32 characters, no \"/\", \"+\" or \"#\"";
    }
    if (!v[5].empty()) {
        const int32_t seconds = ReadWholeNumber(v[5]);
        // The range alone would not be enough: the digit test also refuses signs, points and
        // letters, whatever number was read from them. "90" passes, "0" fails on the range and
        // "1.5" on the point. 86400 seconds are one day.
        if (seconds < 1 || seconds > 86400 ||
            v[5].find_first_not_of("0123456789") != std::string::npos)
            return u"Interval: whole seconds, 1 to 86400";
    }
    return std::nullopt;
}

}  // namespace

// Reads the stored values, lets the user edit a copy, checks the whole form and writes the rows
// that differ. Leaving the form or failing a check ends it with nothing written.
void DisplaySetupPanel::onShare() {
    platform::Prompts& prompts = platform::Services::prompts();
    platform::RegistryKey key;
    if (!key.open()) {
        prompts.messageBox(u"can't get preferences! default setup", u"Error",
                           platform::BoxStyle::OkForeground);
        return;
    }
    std::vector<std::u16string> names, shown;
    for (const SharingValue& s : SharingValues) {
        names.push_back(s.shown);
        if (s.number) {
            const std::optional<uint32_t> n = key.readNumber(s.value);
            shown.push_back(n ? FromWindows1252(std::to_string(*n)) : std::u16string());
        } else {
            shown.push_back(key.readString(s.value).value_or(std::u16string()));
        }
    }
    // Closed before the form opens, so the key is not held while the user types.
    key.close();
    // `shown` stays as it was read, to tell later which rows the user changed.
    std::vector<std::u16string> edited = shown;
    if (!prompts.editFields(u"Sharing", names, edited) || edited.size() != shown.size())
        return;
    std::vector<std::string> texts;
    // Spaces are trimmed in `edited` itself, so the comparison with `shown` further down sees the
    // trimmed text: typing a space after an unchanged value is no change.
    for (std::u16string& e : edited) {
        while (!e.empty() && e.front() == u' ') e.erase(e.begin());
        while (!e.empty() && e.back() == u' ') e.pop_back();
        texts.push_back(ToUtf8(e));
    }
    // Unchanged rows are checked too, so a bad value already in the settings blocks the save until
    // it is corrected.
    if (const std::optional<std::u16string> problem = SharingProblem(texts)) {
        prompts.messageBox(u"can't set sharing! " + *problem, u"Error",
                           platform::BoxStyle::OkForeground);
        return;
    }
    platform::SettingsSave save;
    for (size_t i = 0; i < edited.size(); ++i) {
        if (edited[i] == shown[i])
            continue;  // only what changed is written
        const SharingValue& s = SharingValues[i];
        // A number row cannot be stored empty, so a cleared one gets a fixed value: 10 for the
        // interval, 0 for the echo. The cast to unsigned holds because the checks above let only
        // digits through, or 0 and 1 for the echo.
        if (!s.number)
            save.text(s.value, edited[i]);
        else if (texts[i].empty())
            save.number(s.value, s.value == team::TeamIntervalValue ? 10 : 0);
        else
            save.number(s.value, static_cast<uint32_t>(ReadWholeNumber(texts[i])));
    }
    // The callback restarts things with the stored values, so it is left out when the save did not
    // succeed.
    if (!save.finish())
        return;
    if (sharingChanged_)
        sharingChanged_();
}

}  // namespace marvenna
