#pragma once
// The navigation target as the map hands it on: a Dist measurement makes its second point the
// go-to target in navState, and whoever shows the target (the Go-To panel) must then name
// that point, not the former target. Start-up wires it, so that the map needs no header of
// the navigation panels. No Qt. User-interface thread only.

#include <string>

namespace marvenna::map {

class TargetDisplay {
  public:
    // navState's target (targetColat, targetWest) was just set by the map; show it under
    // `title`. Changes no navigation state.
    virtual void showTarget(const std::u16string& title) = 0;

  protected:
    ~TargetDisplay() = default;
};

}  // namespace marvenna::map
