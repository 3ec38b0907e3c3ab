#pragma once
// Display setup: the geoidal separation the parser subtracts from GGA altitudes, the units
// of three HSI readouts (feet, knots, nautical miles), the position format and the night
// mode of every screen (screenbase/NightMode.h), kept in the settings.

#include <cstdint>
#include <functional>

#include "core/CoordinateFormats.h"
#include "platform/widgets/Dialog.h"

namespace marvenna {

class HsiControls;
class MapScreen;

class DisplaySetupPanel : public platform::Dialog {
public:
    explicit DisplaySetupPanel(platform::Dialog& host);

    // Start-up's first settings loader: reads "AltFeet", "SpeedKts", "DistNM" and
    // "NightMode" and "CoordFormat" and applies them. Without the settings key: an error box,
    // metric units, day, DMS.
    void loadUnits();

    // The night mode's store (SetNightModeStore): the "Night" box follows `night`, and
    // "NightMode" is written (1 or 0) when it differs from the stored value. A write that
    // fails says "can't set preferences! " in an error box; the scheme still holds for
    // the run.
    void storeNightMode(bool night);

    // The position format's drop-down list: the formats in this order, shown under these
    // names ("CoordFormat" stores CoordinateFormatSetting's names).
    static constexpr CoordinateFormat CoordFormats[] = {
        CoordinateFormat::Dms, CoordinateFormat::DecimalMinutes, CoordinateFormat::DecimalDegrees,
        CoordinateFormat::Utm, CoordinateFormat::Mgrs};
    static constexpr const char16_t* CoordFormatNames[] = {u"DMS", u"DM.m", u"D.d", u"UTM",
                                                           u"MGRS"};

    // Shows `separation` [m] in the separation field; the main menu's "Setup" button does so
    // before it opens Setup.
    void showSeparation(int32_t separation);

    // "Share...": the NMEA output's and the team's settings values in one form, checked and
    // stored; then `changed` (start-up restarts both with the new values).
    void setSharingChanged(std::function<void()> changed) { sharingChanged_ = std::move(changed); }
    // The coordinate format chosen or loaded: `changed` shows it on the screens that show
    // positions (start-up hands them over this way).
    void setCoordinateFormatChanged(std::function<void()> changed) {
        coordinateFormatChanged_ = std::move(changed);
    }

    // The screens that show the units, relabelled when they change; handed over at start-up
    // (nullptr: left out).
    void setUnitDisplays(HsiControls* hsi, MapScreen* map) {
        hsi_ = hsi;
        map_ = map;
    }

    bool feet = false;           // altitude in feet
    bool knots = false;          // speed in knots
    bool nauticalMiles = false;  // home distance in nautical miles

protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

private:
    HsiControls* hsi_ = nullptr;
    MapScreen* map_ = nullptr;
    void onUnitsChanged();
    void onNightChanged();
    void onShare();
    void onSeparationChanged();
    void applyUnits();
    void onCoordFormatChosen();
    // Makes `format` every screen's, shown again at once, and the list's choice.
    void applyCoordFormat(CoordinateFormat format);

    std::function<void()> sharingChanged_;
    std::function<void()> coordinateFormatChanged_;
};

}  // namespace marvenna
