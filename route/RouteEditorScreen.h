#pragma once
// The route editor (dialog 153): builds a route of positions files, reorders it, loads and
// saves route files. The list shows the waypoints' titles in route order (item i is the
// waypoint with index i); the four texts above it the selected waypoint's position; the two
// check boxes and the radius edit are what "Save" writes into the file's header.
//
// The editor keeps its own Route for the whole run; route following uses the route the route
// panel loads from a saved file, never this one. Opened by the main menu with the back stack;
// its close button returns there.

#include <optional>
#include <utility>

#include "platform/widgets/Dialog.h"
#include "route/RouteModel.h"

namespace marvenna {

class RouteEditorScreen : public platform::Dialog {
  public:
    RouteEditorScreen();

    // The four detail texts for `w`, or dashes for none and for a waypoint whose positions
    // file could not be read (its list item is marked " (unreadable)").
    void showWaypoint(const Waypoint* w);
    // Shows the waypoint's position again in the chosen coordinate format
    // (screenbase/ShownPositions.h), after the display setup changed it.
    void showCoordinateFormat();

    // The editor's route. Its header values are only written by "Load".
    const Route& route() const { return route_; }

  protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;

  private:
    void onLoad();
    void onSave();
    void onNew();
    void onImportGpx();
    void onExportGpx();
    // The route's header values and waypoints into the controls.
    void showRoute();
    void onAdd();
    void onDelete();
    void onMoveUp();
    void onMoveDown();
    void onClose();
    void onSelect();
    // The waypoint of the selected list item, or nullptr.
    Waypoint* selected();

    Route route_;
    // The position the latitude and longitude texts show [deg]; none while they show dashes.
    std::optional<std::pair<double, double>> shownPosition_;  // colat, west
};

}  // namespace marvenna
