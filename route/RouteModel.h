#pragma once
// A route: an ordered list of waypoints, each a positions file named by its full path with
// the position read from it. Two routes live in the program, the route editor's and the one
// the route panel follows (and the map draws); they never share waypoints, since every file
// load builds new ones.
//
// The route owns its waypoints in a container of owning pointers: a Waypoint never moves in
// memory while it belongs to the route, so a follower's pointer to its current waypoint stays
// good through reordering, and only removing that waypoint or emptying the route ends it.
// Every mutating call renumbers `index` so that it always equals the waypoint's position.
//
// No Qt. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace marvenna {

// The view box that shows every waypoint: six doubles in the order and meaning of the map's
// view (colatitude at the bottom and top edge, west longitude at the left and right edge,
// degrees per screen pixel across and down). The route panel fills it from the map's view
// fitting when it loads a route; the editor's route never has one.
struct RouteView {
    double viewBottom = 0.0;     // [deg] C
    double viewTop = 0.0;        // [deg] C
    double viewLeft = 0.0;       // [deg] W
    double viewRight = 0.0;      // [deg] W
    double degPerScreenX = 0.0;  // [deg/px] of W
    double degPerScreenY = 0.0;  // [deg/px] of C

    bool operator==(const RouteView&) const = default;
};

struct Waypoint {
    std::u16string title;            // the positions file's name without extension, kept whole
    std::u16string path;             // full path of the positions file, kept whole
    int32_t index = 0;               // 0-based position in its route
    int32_t mapX = 0;                // [px] where the map's waypoint layer last drew it
    int32_t mapY = 0;                // [px]
    double latitude = 0.0;           // [deg] colatitude
    double longitude = 0.0;          // [deg] west longitude
    int32_t altitude = 0;            // [m] altitude minus separation
    int32_t approachCourse = 0;      // [deg] the positions file's OBS course
    bool hasApproachCourse = false;  // the positions file's OBS flag
    // False when its positions file could not be read as the route was read (missing, on a
    // card not mounted, or no positions file at all): it keeps its title and path, so that
    // the route is saved whole, but its position fields are 0 and mean nothing.
    bool readable = true;
};

class Route {
  public:
    Route() = default;
    Route(Route&&) = default;
    Route& operator=(Route&&) = default;
    Route(const Route&) = delete;  // waypoints are never shared
    Route& operator=(const Route&) = delete;

    // Header values: written only by a file load (the owner sets its own defaults).
    std::u16string name;       // the route file's title
    int32_t toNextRadius = 0;  // [m]; -1 when the file's to-next field is not "1"
    bool loop = false;         // after the last waypoint comes the first again
    bool toNext = false;       // advance by itself within the radius
    RouteView routeView;       // plain data, filled by the route panel

    int32_t count() const { return static_cast<int32_t>(waypoints_.size()); }
    bool isEmpty() const { return waypoints_.empty(); }

    // The ends and neighbours; nullptr where there is none. `next`/`previous` of a
    // waypoint that is not in this route give nullptr.
    Waypoint* first() { return at(0); }
    Waypoint* last() { return at(count() - 1); }
    const Waypoint* first() const { return at(0); }
    const Waypoint* last() const { return at(count() - 1); }
    Waypoint* at(int32_t index);  // the waypoint whose index is `index`
    const Waypoint* at(int32_t index) const;
    Waypoint* next(const Waypoint& w);
    Waypoint* previous(const Waypoint& w);
    const Waypoint* next(const Waypoint& w) const;
    const Waypoint* previous(const Waypoint& w) const;
    bool contains(const Waypoint& w) const;

    // Releases every waypoint; count() becomes 0. The header values stay.
    void clear();
    // Adds `w` after the last waypoint, with index = the former count().
    Waypoint& append(Waypoint w);
    // Takes `w` out of the route and hands it over, with the waypoints after it renumbered;
    // nullptr (nothing changed) when `w` is not in this route.
    std::unique_ptr<Waypoint> unlink(Waypoint& w);
    // Puts `w` in front of `other`, or after the last waypoint when `other` is nullptr (or
    // not in this route); renumbers. `w` must not be null.
    Waypoint& insertBefore(std::unique_ptr<Waypoint> w, Waypoint* other);
    // Unlinks and releases `w`; false when it is not in this route.
    bool remove(Waypoint& w);
    // Releases every waypoint that is not readable; the others keep their order. How many
    // went.
    int32_t removeUnreadable();
    // One place towards the first / the last waypoint; false (nothing changed) when `w` is
    // already at that end or not in this route.
    bool moveUp(Waypoint& w);
    bool moveDown(Waypoint& w);

    // Stepping while the route is followed: the waypoint after (`forward`) or before
    // `current`; past an end the other end when `loop` is set, otherwise `current` itself.
    // nullptr when `current` is nullptr or not in this route.
    Waypoint* step(const Waypoint* current, bool forward);

  private:
    void renumberFrom(size_t position);
    std::vector<std::unique_ptr<Waypoint>> waypoints_;
};

// The route that route following steers along, with its current waypoint: nullptr (none) or
// a waypoint of `route`. Owned by the route panel; the map reads it while it shows the
// waypoints and writes only their mapX and mapY.
struct FollowedRoute {
    Route route;
    Waypoint* current = nullptr;
};

}  // namespace marvenna
