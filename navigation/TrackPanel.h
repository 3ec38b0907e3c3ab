#pragma once
// Track following (dialog 142), a child of the Navigate screen: leads along the track the map
// holds, point by point, forwards or backwards. While following is on, one track point after
// the other becomes navState's go-to target (the HSI points to it); a point is reached when
// the fix comes within the snap radius, and a fix straying from the target by more than the
// radius picks the target again. Following ends by itself at the end of the track, and when
// the map's track is replaced or closed (its points are then never read again). The rules
// are TrackFollowing.h's; this panel is their glue.
//
// Whether following is on lives in the modes' `trackOn`, which locks the Navigate screen's
// "ROUTE" button while it is set. User-interface thread only.

#include <cstdint>

#include "core/SentenceParser.h"
#include "gps/UpdateFanOut.h"
#include "map/MapTrack.h"
#include "hsi/HsiControls.h"
#include "navigation/NavModes.h"
#include "navigation/NavPeers.h"
#include "navigation/TrackFollowing.h"
#include "platform/widgets/Dialog.h"
#include "resources/TrackPanelLayout.h"

namespace marvenna {

class TrackPanel : public platform::Dialog {
  public:
    // A child of `host` (the Navigate screen), switching the track mode of `modes` and
    // driving `buttons`; all three outlive the panel. Plugs the update hook into the
    // fan-out's track slot; the destructor unplugs it.
    TrackPanel(platform::Dialog& host, NavModes& modes, ModeButtonRow& buttons);
    // The HSI whose navigation display following switches, at start-up; nullptr: none.
    void setHsi(HsiControls* hsi) { hsi_ = hsi; }
    ~TrackPanel() override;

    // The map's loaded track, which this panel loads and follows (start-up wires it; null:
    // no track, "Switch ON" does nothing). Watches it for replacement and closing; the owner
    // must outlive this panel, whose destructor ends the watch.
    void setTrackOwner(map::TrackOwner* owner);

    // Chooses the target point (an end, or the nearest point with ties to the lowest index,
    // under the wait cursor), makes it the target and shows its distance in "to entry:".
    // Nothing without a track.
    void acquireTrackPoint();
    // Following on (with a track: acquireTrackPoint, green, "switch OFF", the HSI's
    // navigation display on with a green pointer) or off (red, "switch ON", the HSI's
    // navigation display off, its pointer blue).
    void switchFollowing(bool on);

    // The update hook: on a GGA while following, advances or re-acquires the target with the
    // distance the Navigate screen computed for this sentence.
    void update(SentenceCode code);

    const TrackFollowing& following() const { return following_; }
    int radiusStep() const { return radiusStep_; }

  protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

  private:
    void onLoad();
    void onSwitch() { switchFollowing(!modes_.trackOn); }
    void onPlus();
    void onMinus();
    void onRadiusEdited();
    void onBack();
    void onNearest();
    void onOk() {}
    void stepRadius(int step);
    // Track point `index` as the target; the distance to it [m].
    int32_t setTarget(size_t index);
    // The map's track changed: following the former one ends.
    void onTrackChanged();

    NavModes& modes_;
    ModeButtonRow& buttons_;
    HsiControls* hsi_ = nullptr;
    map::TrackOwner* owner_ = nullptr;
    TrackFollowing following_;
    int radiusStep_ = SnapRadiusStartStep;
    uint64_t followedGeneration_ = 0;  // the track's generation when it was acquired
    gps::ScopedHook hook_;             // the TrackPanel slot, while the panel lives
};

}  // namespace marvenna
