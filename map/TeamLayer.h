#pragma once
// The team on the map: every member heard, as a small diamond at its last reported position
// with its name and the age of the report beside it ("Alpha 2  12 s"); greyed once the report
// is stale, ringed in green while it is the followed go-to target. Drawn after the track and
// the waypoints, before this device's own marker. A function of (Surface&, inputs), as the
// other layers of the map. Needs a QGuiApplication (the names).

#include <span>
#include <string>
#include <vector>

#include "platform/drawing/Surface.h"

namespace marvenna::map {

struct TeamMarker {
    int x = 0;  // [px] in the map area
    int y = 0;
    std::u16string label;  // name and age
    bool stale = false;
    bool followed = false;
};

inline constexpr int TeamMarkerRadius = 5;  // [px] from the centre to a corner of the diamond

// Markers outside the area are left out; a label that would run past the right edge is drawn
// on the left of its marker.
void DrawTeamMarkers(platform::Surface& area, std::span<const TeamMarker> markers);

// A member where the map shows it.
struct TeamPosition {
    double colat = 0.0;  // [deg]
    double west = 0.0;   // [deg]
    std::u16string label;
    bool stale = false;
    bool followed = false;
};

// What the map knows of the team, wired at start-up: the members to draw, and the choice of
// one as the go-to target (Wpt > Team...). The map knows nothing of the team's link.
class TeamView {
  public:
    virtual ~TeamView() = default;
    virtual std::vector<TeamPosition> teamPositions() const = 0;
    virtual void chooseTeamTarget() = 0;
};

}  // namespace marvenna::map
