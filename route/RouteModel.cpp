/*
 * Keeps the waypoints in order under one rule: a waypoint's `index` is its place in the vector.
 * Membership, neighbours and moves all rest on that rule, so each edit ends by renumbering the
 * places it shifted. Reordering moves only the owning pointers, never the waypoints.
 */
#include "route/RouteModel.h"

#include <algorithm>
#include <utility>

namespace marvenna {

Waypoint* Route::at(int32_t index) {
    if (index < 0 || index >= count())
        return nullptr;
    return waypoints_[static_cast<size_t>(index)].get();
}

const Waypoint* Route::at(int32_t index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return waypoints_[static_cast<size_t>(index)].get();
}

// Needs no search: it looks up the place `w` claims and compares addresses. A waypoint of another
// route with index 2 meets this route's own third waypoint and fails.
bool Route::contains(const Waypoint& w) const {
    return at(w.index) == &w;
}

Waypoint* Route::next(const Waypoint& w) {
    // at() covers the end: the last waypoint asks for index count() and gets nullptr.
    return contains(w) ? at(w.index + 1) : nullptr;
}

Waypoint* Route::previous(const Waypoint& w) {
    return contains(w) ? at(w.index - 1) : nullptr;
}

const Waypoint* Route::next(const Waypoint& w) const {
    return contains(w) ? at(w.index + 1) : nullptr;
}

const Waypoint* Route::previous(const Waypoint& w) const {
    return contains(w) ? at(w.index - 1) : nullptr;
}

void Route::clear() {
    waypoints_.clear();
}

Waypoint& Route::append(Waypoint w) {
    return insertBefore(std::make_unique<Waypoint>(std::move(w)), nullptr);
}

std::unique_ptr<Waypoint> Route::unlink(Waypoint& w) {
    if (!contains(w))
        return nullptr;
    // Read before the erase. The waypoint handed over keeps its old index, but contains() no
    // longer finds it.
    const size_t position = static_cast<size_t>(w.index);
    std::unique_ptr<Waypoint> taken = std::move(waypoints_[position]);
    waypoints_.erase(waypoints_.begin() + static_cast<std::ptrdiff_t>(position));
    renumberFrom(position);
    return taken;
}

Waypoint& Route::insertBefore(std::unique_ptr<Waypoint> w, Waypoint* other) {
    const size_t position = other != nullptr && contains(*other) ? static_cast<size_t>(other->index)
                                                                 : waypoints_.size();
    // Taken before the move, which leaves `w` null.
    Waypoint& inserted = *w;
    waypoints_.insert(waypoints_.begin() + static_cast<std::ptrdiff_t>(position), std::move(w));
    renumberFrom(position);
    return inserted;
}

bool Route::remove(Waypoint& w) {
    return unlink(w) != nullptr;
}

int32_t Route::removeUnreadable() {
    // Readable waypoints go to the front in their old order: A, B, C, D with B and D unreadable
    // gives A, C and then a tail of two, which the erase releases.
    const auto kept =
        std::stable_partition(waypoints_.begin(), waypoints_.end(),
                              [](const std::unique_ptr<Waypoint>& w) { return w->readable; });
    const auto removed = static_cast<int32_t>(waypoints_.end() - kept);
    waypoints_.erase(kept, waypoints_.end());
    renumberFrom(0);
    return removed;
}

bool Route::moveUp(Waypoint& w) {
    Waypoint* before = previous(w);
    if (before == nullptr)
        return false;
    insertBefore(unlink(w), before);
    return true;
}

bool Route::moveDown(Waypoint& w) {
    Waypoint* after = next(w);
    if (after == nullptr)
        return false;
    // In front of the one that followed its former next one; at the end when none did.
    Waypoint* beyond = next(*after);
    // unlink runs before insertBefore reads the index of `beyond`. Moving B down in A, B, C, D
    // leaves A, C, D with D at 2, so B goes in at 2: A, C, B, D.
    insertBefore(unlink(w), beyond);
    return true;
}

Waypoint* Route::step(const Waypoint* current, bool forward) {
    if (current == nullptr || !contains(*current))
        return nullptr;
    Waypoint* neighbour = forward ? next(*current) : previous(*current);
    if (neighbour != nullptr)
        return neighbour;
    if (loop)
        return forward ? first() : last();
    // Gives the same waypoint as `current`, but through a pointer that is not const.
    return at(current->index);
}

void Route::renumberFrom(size_t position) {
    for (size_t i = position; i < waypoints_.size(); ++i)
        waypoints_[i]->index = static_cast<int32_t>(i);
}

}  // namespace marvenna
