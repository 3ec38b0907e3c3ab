#pragma once
// The go-to panel (dialog 133), a child of the Navigate screen: makes the position of a
// positions file the navigation target, shows it, and switches go-to navigation on and off.
// Whether go-to navigation was on, and the file it used, are kept in the settings
// ("NavOn", "GsOn", "ObsOn", "PosPath", "PosTitle"). "Load GoTo" of a file that gives no
// position (see loadTarget) says "can't read File! " with the path as caption and changes
// nothing, the stored choice included.

#include <string>

#include "core/PositionsFile.h"
#include "hsi/HsiControls.h"
#include "navigation/NavModes.h"
#include "navigation/NavPeers.h"
#include "platform/drawing/Colour.h"
#include "platform/widgets/Dialog.h"

namespace marvenna {

class GoToPanel : public platform::Dialog, public GoToSwitch {
public:
    // A child of `host` (the Navigate screen), showing and switching the go-to mode of
    // `modes` and driving `buttons`; all three outlive the panel.
    GoToPanel(platform::Dialog& host, NavModes& modes, ModeButtonRow& buttons);
    // The displays that go-to navigation switches with it, handed over at start-up; a peer
    // left out (nullptr) is not called.
    void setPeers(ObsSwitch* obs, GlideSlopeSwitch* glideSlope, HsiControls* hsi);

    // The file dialog's filter of "Load GoTo": positions files, and GPX files of waypoints.
    static constexpr const char16_t* PositionsFilter = u"Positions|*.pos|txt|*.txt|GPX|*.gpx||";

    // Reads the first line of the file at `path` (a "$GPHOM" line, Windows-1252) through the
    // sentence parser and makes navState's position-file fields the target: longitude,
    // latitude, altitude, OBS course and OBS flag. Shows `title` and the target. True when
    // the target was taken. A file that gives no position changes nothing and reports nothing
    // (false): one that cannot be opened (no regular file among them: a FIFO or a device is
    // never waited on), an empty file, a first line longer than PositionsLineRoom or without
    // a line feed, and a first line that is no readable position (IsReadablePosition: another
    // sentence, a coordinate missing or beyond the earth). Does not switch go-to navigation
    // on. A GPX file (".gpx") gives its waypoint number `waypoint` (0 first) instead, as the
    // positions line its conversion writes (gpx/GpxConvert.h), through the same parser and
    // checks; its name is shown when it has one; no such waypoint gives false.
    bool loadTarget(const std::u16string& path, const std::u16string& title,
                    size_t waypoint = 0) override;

    // Shows `title` as the file name and navState's target (latitude, longitude, altitude)
    // in the target texts; changes no navigation state.
    void showTarget(const std::u16string& title);
    // The title the target is shown under now (a positions file's, "Dist", "CATCH", a team
    // member's name), for those who name the target elsewhere (the NMEA output).
    std::u16string shownTitle() const;
    // Shows the target again in the chosen coordinate format (screenbase/ShownPositions.h),
    // after the display setup changed it; nothing before a target was shown.
    void showCoordinateFormat();

    // Go-to navigation on or off with all its side effects on the modes' flags and brushes,
    // the OBS and glide slope displays and buttons, and the HSI; ends with the mode buttons'
    // refreshModeButtons().
    void switchGoTo(bool on) override;

    // Writes the five settings values; "can't set preferences! " when the key cannot be
    // opened or a value cannot be written (the file is read-only, for one).
    void saveNavSettings();
    // Start-up: with "NavOn" set, loads the stored file as the target and switches go-to
    // navigation on ("Nav  To" green). When that file gives no position (it cannot be opened,
    // is empty, or its first line is no readable position), go-to navigation stays off rather
    // than steer to the initial target, the North Pole. Silent when the key cannot be opened;
    // writes nothing.
    void restoreNavSettings();

    // The positions file last chosen or restored, and its title (name without extension);
    // empty after set-up. Kept whole whatever their length.
    std::u16string posPath;
    std::u16string posTitle;
    // The waypoint of a GPX file named by posPath (0 first), kept as "PosWaypoint".
    size_t posWaypoint = 0;

  protected:
    void setTarget(const PositionsRecord& record);
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

private:
    void onLoad();
    void onSwitch();
    void onOk() {}

    NavModes& modes_;
    ModeButtonRow& buttons_;
    ObsSwitch* obs_ = nullptr;
    GlideSlopeSwitch* glideSlope_ = nullptr;
    HsiControls* hsi_ = nullptr;
    bool targetShown_ = false;  // the target texts hold a target, not their captions
    // "Tahoma" bold 22 px for the file name, normal 18 px for the three target texts.
    const platform::Font titleFont_{"Tahoma", 22, true};
    const platform::Font targetFont_{"Tahoma", 18, false};
};

}  // namespace marvenna
