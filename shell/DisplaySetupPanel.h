#pragma once
// Display setup: the geoidal separation the parser subtracts from GGA altitudes, and the
// units of three HSI readouts (feet, knots, nautical miles), kept in the settings.

#include <cstdint>
#include <functional>

#include "platform/Dialog.h"

namespace marvenna {

class HsiControls;
class MapScreen;

class DisplaySetupPanel : public platform::Dialog {
public:
    explicit DisplaySetupPanel(platform::Dialog& host);

    // Start-up's first settings loader: reads "AltFeet", "SpeedKts", "DistNM" and applies
    // them. Without the settings key: an error box, metric units.
    void loadUnits();

    // Shows `separation` [m] in the separation field; the main menu's "Setup" button does so
    // before it opens Setup.
    void showSeparation(int32_t separation);

    // "Share...": the NMEA output's and the team's settings values in one form, checked and
    // stored; then `changed` (start-up restarts both with the new values).
    void setSharingChanged(std::function<void()> changed) { sharingChanged_ = std::move(changed); }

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
    void onShare();
    void onSeparationChanged();
    void applyUnits();

    std::function<void()> sharingChanged_;
};

}  // namespace marvenna
