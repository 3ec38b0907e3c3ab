/*
 * Lets the user build a route and keeps three things in step: route_, the list control and the
 * detail texts. Commands arrive through messageMap; the handlers that add, delete or move a
 * waypoint change route_ first and then make the same change in the list by position, because item
 * i stands for the waypoint with index i. Loading and GPX import replace the route and refill the
 * list through showRoute. Saving and exporting take the header from the controls, not from route_.
 */
#include "route/RouteEditorScreen.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/Coordinates.h"
#include "core/Windows1252.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "resources/Commands.h"
#include "resources/Menus.h"
#include "resources/RouteEditorLayout.h"
#include "resources/ToolBars.h"
#include "route/GpxChoice.h"
#include "route/RouteFile.h"
#include "route/RouteFileGlue.h"
#include "route/RouteGpx.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ShownPositions.h"

namespace marvenna {

namespace ids = resources::routeeditor;
namespace commands = resources::commands;

namespace {

// The add command's file dialog.
constexpr const char16_t* PositionsFilter = u"Positions|*.pos|txt|*.txt||";
// "-2147483648 m", "359 °": a whole number and its unit.
constexpr size_t NumberTextRoom = 24;
// After the title of a waypoint whose positions file could not be read.
constexpr const char16_t* UnreadableMark = u" (unreadable)";

// The list item of `w`: its title, marked when it has no position.
std::u16string ItemText(const Waypoint& w) {
    return w.readable ? w.title : w.title + UnreadableMark;
}

}  // namespace

RouteEditorScreen::RouteEditorScreen() : Dialog(resources::RouteEditorLayout) {}

const platform::MessageMapBase* RouteEditorScreen::messageMap() const {
    using namespace platform;
    // Built on the first call and kept for the run, so the returned pointer stays valid. It holds
    // member function pointers rather than an object, which is why one map can serve every
    // instance.
    static const MessageMap<RouteEditorScreen> map{
        OnCommand(commands::RouteLoad, &RouteEditorScreen::onLoad),
        OnCommand(commands::RouteSave, &RouteEditorScreen::onSave),
        OnCommand(commands::RouteNew, &RouteEditorScreen::onNew),
        OnCommand(commands::RouteImportGpx, &RouteEditorScreen::onImportGpx),
        OnCommand(commands::RouteExportGpx, &RouteEditorScreen::onExportGpx),
        OnCommand(commands::AddWaypoint, &RouteEditorScreen::onAdd),
        OnCommand(commands::DeleteWaypoint, &RouteEditorScreen::onDelete),
        OnCommand(commands::MoveWaypointUp, &RouteEditorScreen::onMoveUp),
        OnCommand(commands::MoveWaypointDown, &RouteEditorScreen::onMoveDown),
        OnCommand(commands::CloseRouteEditor, &RouteEditorScreen::onClose),
        OnSelectionChange(ids::WaypointList, &RouteEditorScreen::onSelect),
    };
    return &map;
}

void RouteEditorScreen::onInit() {
    setUpFullScreen(false);
    createCommandBar(&resources::MenuBarOf(resources::menus::RouteEditorMenuBar),
                     &resources::ToolBarOf(resources::toolbars::RouteEditorToolBar));
    route_.clear();
    route_.toNext = false;
    route_.loop = false;
    route_.toNextRadius = 100;
    setText(ids::RadiusEdit, u"200");
    setCheck(ids::ToNextCheckBox, true);
    setCheck(ids::LoopCheckBox, false);
}

// Works from the stored position, not from the selection, so it can be called at any time; while
// the texts show dashes there is nothing to convert and they stay.
void RouteEditorScreen::showCoordinateFormat() {
    if (!shownPosition_)
        return;
    const ShownPosition position = ShowPosition(shownPosition_->first, shownPosition_->second);
    setText(ids::LatitudeLabel, position.northSouth);
    setText(ids::LongitudeLabel, position.eastWest);
}

void RouteEditorScreen::showWaypoint(const Waypoint* w) {
    if (w == nullptr || !w->readable) {
        setText(ids::AltitudeLabel, u"----");
        setText(ids::LatitudeLabel, u"-----");
        setText(ids::LongitudeLabel, u"-----");
        setText(ids::ApproachCourseLabel, u"---");
        // Without this reset, a later change of the coordinate format would write the previous
        // waypoint's position over the dashes.
        shownPosition_.reset();
        return;
    }
    char text[NumberTextRoom];
    std::snprintf(text, sizeof text, "%d m", static_cast<int>(w->altitude));
    setText(ids::AltitudeLabel, FromWindows1252(text));
    // Has to be stored before the call below, which reads it to fill both coordinate texts.
    shownPosition_ = {w->latitude, w->longitude};
    showCoordinateFormat();
    if (w->hasApproachCourse) {
        std::snprintf(text, sizeof text, "%d %c", static_cast<int>(w->approachCourse), DegreeSign);
        setText(ids::ApproachCourseLabel, FromWindows1252(text));
    } else {
        // \xB0 is the degree sign as a Windows-1252 byte, so the text must go through the
        // conversion. This is the case of a readable waypoint without a course; an unreadable one
        // shows dashes without the sign.
        setText(ids::ApproachCourseLabel, FromWindows1252("--- \xB0"));
    }
}

// Relies on list and route having the same order; a handler that changed only one of them would
// make this return the wrong waypoint.
Waypoint* RouteEditorScreen::selected() {
    return route_.at(listSelection(ids::WaypointList));
}

void RouteEditorScreen::onLoad() {
    // showRoute only adds items, so the list has to be emptied first or the old titles would stay
    // in front of the new ones.
    listClear(ids::WaypointList);
    ReadRouteFile(route_, platform::Services::prompts());
    // Whether or not a file was read: the route's values.
    showRoute();
}

// Expects an empty list. For an empty route first() gives nullptr, so no items are added and the
// details show dashes.
void RouteEditorScreen::showRoute() {
    setCheck(ids::ToNextCheckBox, route_.toNext);
    setCheck(ids::LoopCheckBox, route_.loop);
    // Signed, because a route without to-next carries the radius -1.
    setInt(ids::RadiusEdit, route_.toNextRadius, /*isSigned=*/true);
    std::vector<std::u16string> items;
    for (const Waypoint* w = route_.first(); w != nullptr; w = route_.next(*w))
        items.push_back(ItemText(*w));
    listAddAll(ids::WaypointList, items);  // one change, however long the route
    listSelect(ids::WaypointList, 0);
    showWaypoint(route_.first());
}

void RouteEditorScreen::onSave() {
    // The radius is passed on as typed, not as a number, so that a text such as "1,5" can still be
    // recognised as no whole number.
    const RouteHeader header{isChecked(ids::ToNextCheckBox), getText(ids::RadiusEdit),
                             isChecked(ids::LoopCheckBox)};
    std::u16string saved;
    if (SaveRouteFile(route_, header, platform::Services::prompts(), &saved))
        platform::ShowSavedNotice(saved);
}

// The check boxes and the radius edit keep what they show and go into the next file saved.
void RouteEditorScreen::onNew() {
    route_.clear();
    showWaypoint(nullptr);
    listClear(ids::WaypointList);
}

// A GPX route does not go straight into route_: it is converted into a route file chosen in a
// second dialog, and that file is then read like any other.
void RouteEditorScreen::onImportGpx() {
    platform::Prompts& prompts = platform::Services::prompts();
    const std::optional<GpxChoice> chosen = ChooseGpxPart(prompts, GpxPartKind::Route);
    if (!chosen)
        return;
    const platform::FileChoice& gpxFile = chosen->file;
    const size_t index = chosen->index;
    const platform::FileChoice routeFile = prompts.saveFile(RouteSaveFilter, gpxFile.title);
    if (!routeFile.chosen)
        return;
    const gpx::ConvertResult result =
        GpxToRoute(ToUtf8(gpxFile.path), ToUtf8(routeFile.path), index);
    if (!result.ok) {
        prompts.messageBox(WideFileName(result.message), u"Error",
                           platform::BoxStyle::OkForeground);
        return;
    }
    // The editor is touched only from here on, so a cancelled dialog or a failed conversion leaves
    // the route and the list as they were.
    listClear(ids::WaypointList);
    ReadChosenRouteFile(route_, routeFile, prompts);
    showRoute();
}

void RouteEditorScreen::onExportGpx() {
    platform::Prompts& prompts = platform::Services::prompts();
    // Checked before the save dialog, so nobody chooses a file for an export that cannot happen.
    if (route_.isEmpty()) {
        prompts.messageBox(u"no waypoint to export", u"Error", platform::BoxStyle::OkForeground);
        return;
    }
    const RouteHeader header{isChecked(ids::ToNextCheckBox), getText(ids::RadiusEdit),
                             isChecked(ids::LoopCheckBox)};
    const platform::FileChoice gpxFile = prompts.saveFile(GpxFilter, route_.name);
    if (!gpxFile.chosen)
        return;
    // A route without a name of its own is exported under the title of the chosen GPX file.
    const std::u16string& name = route_.name.empty() ? gpxFile.title : route_.name;
    const gpx::ConvertResult result =
        RouteToGpx(header, route_, ToUtf8(name), ToUtf8(gpxFile.path),
                   [&prompts](const std::string& path, const std::string&) {
                       prompts.messageBox(u"can't read File! ", WideFileName(path),
                                          platform::BoxStyle::OkForeground);
                   });
    if (!result.ok)
        prompts.messageBox(WideFileName(result.message), u"Error",
                           platform::BoxStyle::OkForeground);
}

void RouteEditorScreen::onAdd() {
    platform::Prompts& prompts = platform::Services::prompts();
    const platform::FileChoice choice = prompts.openFile(PositionsFilter, u"");
    if (!choice.chosen)
        return;
    // A waypoint the route file could not carry is never taken in.
    if (const RouteTextFault fault = CheckWaypointTexts(choice.title, choice.path);
        fault != RouteTextFault::None) {
        showWaypoint(nullptr);
        prompts.messageBox(u"can't add Waypoint! Its title or path " + RouteTextFaultText(fault),
                           choice.path, platform::BoxStyle::OkForeground);
        return;
    }
    std::optional<Waypoint> made = MakeWaypoint(choice.path, choice.title);
    // The file could not be opened or does not start with a position. Unlike loading a route,
    // which keeps such a waypoint as unreadable, adding one leaves the route and list unchanged.
    if (!made) {
        showWaypoint(nullptr);
        return;
    }
    // From here on only w may be used, since made has been moved from. w is the waypoint as the
    // route holds it, with its index set.
    const Waypoint& w = route_.append(std::move(*made));
    showWaypoint(&w);
    listAdd(ids::WaypointList, ItemText(w));
    listSelect(ids::WaypointList, w.index);
}

void RouteEditorScreen::onDelete() {
    if (route_.isEmpty())
        return;
    const int s = listSelection(ids::WaypointList);
    Waypoint* w = route_.at(s);
    if (w == nullptr)
        return;
    // The following waypoint must be looked up while w is still part of the route. After the last
    // one there is none, and the details show dashes.
    showWaypoint(route_.next(*w));
    route_.remove(*w);
    // With items 0 to 4 and item 2 deleted, the former item 3 moves to position 2, so selecting s
    // again matches the details already shown.
    listDelete(ids::WaypointList, s);
    listSelect(ids::WaypointList, s);  // the following one; none after the last
}

void RouteEditorScreen::onMoveUp() {
    const int s = listSelection(ids::WaypointList);
    if (route_.isEmpty() || s == 0)
        return;
    Waypoint* w = route_.at(s);
    // The list is changed only when the route really moved the waypoint; the lines below rely on w
    // still pointing to it afterwards.
    if (w == nullptr || !route_.moveUp(*w))
        return;
    listDelete(ids::WaypointList, s);
    listInsert(ids::WaypointList, s - 1, ItemText(*w));
    listSelect(ids::WaypointList, s - 1);
    showWaypoint(w);
}

void RouteEditorScreen::onMoveDown() {
    const int s = listSelection(ids::WaypointList);
    if (route_.isEmpty() || s + 1 == route_.count())
        return;
    Waypoint* w = route_.at(s);
    if (w == nullptr || !route_.moveDown(*w))
        return;
    listDelete(ids::WaypointList, s);
    // After the deletion the item that followed stands at s, so s + 1 is the place behind it:
    // moving B down in A, B, C leaves A, C and inserts B at position 2.
    listInsert(ids::WaypointList, s + 1, ItemText(*w));
    listSelect(ids::WaypointList, s + 1);
    showWaypoint(w);
}

void RouteEditorScreen::onClose() {
    // The main menu pushed itself before showing the editor: return there as the other
    // screens' back actions do, so that no visit leaves an entry behind.
    GoBack(*this);
}

void RouteEditorScreen::onSelect() {
    // Without a selected waypoint the details stay as they are.
    if (const Waypoint* w = selected())
        showWaypoint(w);
}

}  // namespace marvenna
