/*
 * Constant data for the tool bars: every button joins a command with a picture and a text, and
 * kToolBars ties the button arrays to the ids the bars are looked up by.
 */
#include "resources/ToolBars.h"

#include "resources/Commands.h"
#include "resources/Layout.h"
#include "resources/Strings.h"
#include "resources/Tables.h"

namespace marvenna::resources {
namespace {

using namespace commands;

// Buttons left to right, as they follow the menu buttons on the command bar.
constexpr ToolButton kMainMenuButtons[] = {
    {Version, ToolPicture::Version, "Version"},
};
constexpr ToolButton kMapButtons[] = {
    {ZoomMode, ToolPicture::Zoom, "Zoom"},
    {DragMode, ToolPicture::Drag, "Drag"},
    {DistMode, ToolPicture::Dist, "Dist"},
    {ViewAll, ToolPicture::ViewAll, "View all"},
    {Return, ToolPicture::Return, strings::ReturnText},
};
// RouteEditorScreen::messageMap binds these five commands to their handlers, so a button added
// here needs an entry there too.
constexpr ToolButton kRouteEditorButtons[] = {
    {AddWaypoint, ToolPicture::Plus, "Add waypoint"},
    {DeleteWaypoint, ToolPicture::WasteBin, "Delete waypoint"},
    {MoveWaypointUp, ToolPicture::ArrowUp, "Move waypoint up"},
    {MoveWaypointDown, ToolPicture::ArrowDown, "Move waypoint down"},
    {CloseRouteEditor, ToolPicture::RedCircleCross, "Close"},
};

// A button array is reachable from outside only through its row here.
constexpr ToolBar kToolBars[] = {
    {toolbars::MainMenuToolBar, kMainMenuButtons},
    {toolbars::MapToolBar, kMapButtons},
    {toolbars::RouteEditorToolBar, kRouteEditorButtons},
};

}  // namespace

std::span<const ToolBar> ToolBarTable() {
    // The array has static storage, so the span stays valid for the whole run.
    return kToolBars;
}

}  // namespace marvenna::resources
