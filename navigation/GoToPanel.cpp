#include "navigation/GoToPanel.h"

#include <cstdio>
#include <optional>

#include "core/Coordinates.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/PositionsFile.h"
#include "core/SentenceParser.h"
#include "core/Windows1252.h"
#include "gpx/GpxConvert.h"
#include "gpx/GpxReader.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/SettingsSave.h"
#include "platform/io/Files.h"
#include "platform/io/Registry.h"
#include "resources/GoToPanelLayout.h"
#include "screenbase/Palette.h"
#include "screenbase/Screens.h"
#include "screenbase/ShownPositions.h"

namespace marvenna {

namespace ids = resources::gotopanel;

namespace {

// Waypoint number `index` of a GPX file.
class PickWaypoint : public gpx::GpxHandler {
  public:
    explicit PickWaypoint(size_t index) : index_(index) {}
    void waypoint(const gpx::Point& p) override {
        if (count_++ == index_)
            point = p;
    }
    std::optional<gpx::Point> point;

  private:
    size_t index_;
    size_t count_ = 0;
};

bool IsGpxPath(const std::u16string& path) {
    if (path.size() < 4)
        return false;
    std::u16string ext = path.substr(path.size() - 4);
    for (char16_t& c : ext) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    return ext == u".gpx";
}

constexpr const char16_t* NavOnValue = u"NavOn";
constexpr const char16_t* GsOnValue = u"GsOn";
constexpr const char16_t* ObsOnValue = u"ObsOn";
constexpr const char16_t* PosPathValue = u"PosPath";
constexpr const char16_t* PosTitleValue = u"PosTitle";
constexpr const char16_t* PosWaypointValue = u"PosWaypoint";

// "-12 m": a whole number of metres and its unit.
constexpr size_t AltitudeTextRoom = 24;

}  // namespace

GoToPanel::GoToPanel(platform::Dialog& host, NavModes& modes, ModeButtonRow& buttons)
    : Dialog(resources::GoToPanelLayout, &host), modes_(modes), buttons_(buttons) {}

void GoToPanel::setPeers(ObsSwitch* obs, GlideSlopeSwitch* glideSlope, HsiControls* hsi) {
    obs_ = obs;
    glideSlope_ = glideSlope;
    hsi_ = hsi;
}

const platform::MessageMapBase* GoToPanel::messageMap() const {
    using namespace platform;
    static const MessageMap<GoToPanel> map{
        OnCommand(ids::LoadButton, &GoToPanel::onLoad),
        OnCommand(ids::SwitchButton, &GoToPanel::onSwitch),
        OnCommand(OkCommand, &GoToPanel::onOk),
    };
    return &map;
}

void GoToPanel::onInit() {
    setFont(ids::FileNameLabel, titleFont_);
    for (int id : {ids::LongitudeLabel, ids::LatitudeLabel, ids::AltitudeLabel})
        setFont(id, targetFont_);
    posPath.clear();
    posTitle.clear();
}

platform::ControlColours GoToPanel::colours(int controlId) {
    if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
    if (controlId == ids::SwitchButton) return {modes_.goToStateBrush, {}, {}};
    return {};
}

void GoToPanel::onLoad() {
    platform::Prompts& prompts = platform::Services::prompts();
    const platform::FileChoice choice = prompts.openFile(PositionsFilter, u"");
    if (!choice.chosen) return;
    size_t waypoint = 0;
    if (IsGpxPath(choice.path)) {
        // A GPX file that holds no waypoint says why and changes nothing; of several
        // waypoints the user chooses one.
        gpx::GpxContents contents;
        std::string message;
        if (!gpx::ListGpx(ToUtf8(choice.path), contents, message) || contents.waypoints.empty()) {
            prompts.messageBox(message.empty() ? u"no waypoint in the file" : WideFileName(message),
                               choice.name, platform::BoxStyle::OkForeground);
            return;
        }
        if (contents.waypoints.size() > 1) {
            std::vector<std::u16string> items;
            for (size_t i = 0; i < contents.waypoints.size(); ++i)
                items.push_back(WideFileName(contents.waypoints[i].name.empty()
                                                 ? "waypoint " + std::to_string(i + 1)
                                                 : contents.waypoints[i].name));
            const int chosen = prompts.chooseItem(u"Waypoints", items);
            if (chosen < 0) return;
            waypoint = static_cast<size_t>(chosen);
        }
    }
    // A file that gives no position would steer to the former target, or to the initial
    // one at the North Pole: it is refused, and the former choice stays stored.
    if (!loadTarget(choice.path, choice.title, waypoint)) {
        prompts.messageBox(u"can't read File! ", choice.path, platform::BoxStyle::OkForeground);
        return;
    }
    posPath = choice.path;
    posTitle = choice.title;
    posWaypoint = waypoint;
    saveNavSettings();
}

bool GoToPanel::loadTarget(const std::u16string& path, const std::u16string& title,
                           size_t waypoint) {
    if (IsGpxPath(path)) {
        PickWaypoint first(waypoint);
        if (!gpx::ReadGpxFile(ToUtf8(path), first).ok || !first.point)
            return false;
        // The waypoint as the positions line it converts to, read as a positions file is.
        const std::string line = gpx::PositionsLineOf(*first.point);
        LineFile lines;
        lines.openMemory(line.data(), line.size());
        PositionsRecord record;
        if (!ReadPositionsFile(lines, record) || !IsReadablePosition(record))
            return false;
        setTarget(record);
        showTarget(first.point->name.empty() ? title : WideFileName(first.point->name));
        return true;
    }
    // Only a regular file opens: a FIFO or a device named by the settings would stall the
    // start-up.
    LineFile lines;
    if (platform::OpenLines(ToUtf8(path), lines) != 0)
        return false;
    PositionsRecord record;
    // No line feed at all (an empty file among them), or a first line too long for a
    // positions line: nothing that could be a target, so nothing changes.
    const bool gotLine = ReadPositionsFile(lines, record);
    lines.close();
    // No positions line, or coordinates that are no place on the earth: nothing changes.
    if (!gotLine || !IsReadablePosition(record))
        return false;
    setTarget(record);
    showTarget(title);
    return true;
}

void GoToPanel::setTarget(const PositionsRecord& record) {
    navState.targetWest = record.west;
    navState.targetColat = record.colat;
    navState.targetAltitude = record.altitude;
    navState.selectedObsCourse = record.obsCourse;
    navState.targetHasObs = record.obsFlag;
}

void GoToPanel::showTarget(const std::u16string& title) {
    setText(ids::FileNameLabel, title);
    char text[AltitudeTextRoom];
    std::snprintf(text, sizeof text, "%d m", static_cast<int>(navState.targetAltitude));
    setText(ids::AltitudeLabel, FromWindows1252(text));
    const ShownPosition position = ShowPosition(navState.targetColat, navState.targetWest);
    setText(ids::LatitudeLabel, position.northSouth);
    setText(ids::LongitudeLabel, position.eastWest);
    targetShown_ = true;
}

void GoToPanel::showCoordinateFormat() {
    if (targetShown_)
        showTarget(shownTitle());
}

std::u16string GoToPanel::shownTitle() const { return getText(ids::FileNameLabel); }

void GoToPanel::switchGoTo(bool on) {
    if (on) {
        modes_.goToStateBrush = palette.GreenBrush.brush;
        setText(ids::SwitchButton, u"switch OFF");
        if (navState.targetHasObs) {
            if (obs_ != nullptr) obs_->switchObs(true);
            modes_.obsOn = true;
            modes_.obsButtonBrush = modes_.obsStateBrush;
            if (obs_ != nullptr) obs_->showCourse(navState.selectedObsCourse);
        } else {
            // The OBS display keeps its state and the HSI the course it was given last.
            navState.selectedObsCourse = 0;
            if (obs_ != nullptr) obs_->showCourse(0);
        }
        modes_.navOn = true;
    } else {
        const platform::Brush red = palette.RedBrush.brush;
        modes_.obsButtonBrush = red;
        modes_.glideSlopeButtonBrush = red;
        modes_.goToStateBrush = red;
        if (obs_ != nullptr) obs_->switchObs(false);
        buttons_.hideObsButton();
        if (glideSlope_ != nullptr) glideSlope_->switchGlideSlope(false);
        buttons_.hideGlideSlopeButton();
        setText(ids::SwitchButton, u"switch ON");
        modes_.navOn = false;
    }
    repaintControl(ids::SwitchButton);
    if (hsi_ != nullptr) hsi_->setBearingActive(on);
    buttons_.refreshModeButtons();
}

void GoToPanel::onSwitch() {
    switchGoTo(!modes_.navOn);
    saveNavSettings();
}

void GoToPanel::saveNavSettings() {
    platform::SettingsSave save;
    save.number(NavOnValue, modes_.navOn ? 1 : 0)
        .number(GsOnValue, modes_.gsOn ? 1 : 0)
        .number(ObsOnValue, modes_.obsOn ? 1 : 0)
        .text(PosPathValue, posPath)
        .text(PosTitleValue, posTitle);
    // Only for a GPX file, so that a settings file of positions files stays as it was.
    if (IsGpxPath(posPath))
        save.number(PosWaypointValue, static_cast<uint32_t>(posWaypoint));
    // A file that may be read but not written: the panel goes on with what it has.
    save.finish();
}

void GoToPanel::restoreNavSettings() {
    platform::RegistryKey key;
    if (!key.open()) return;
    if (key.readNumber(NavOnValue).value_or(0) != 0) {
        posPath = key.readString(PosPathValue).value_or(u"");
        posTitle = key.readString(PosTitleValue).value_or(u"");
        // A stored file that no longer gives a position (removed, emptied, no positions line)
        // would leave the target at colatitude 0, the North Pole: go-to navigation stays off.
        posWaypoint = IsGpxPath(posPath) ? key.readNumber(PosWaypointValue).value_or(0) : 0;
        if (loadTarget(posPath, posTitle, posWaypoint)) {
            modes_.goToButtonBrush = palette.GreenBrush.brush;
            switchGoTo(true);
        }
    }
    key.close();
}

}  // namespace marvenna
