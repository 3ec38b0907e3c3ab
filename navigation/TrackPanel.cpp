/*
 * Leads along a loaded track by writing one track point at a time into navState as the go-to
 * target. GGA sentences reach update() through the hook. It passes the distance already in
 * navState to AdvanceTrackPoint, which moves the target through setTarget() or picks it afresh
 * through acquireTrackPoint(). following_ carries the radius, direction and nearest choice between
 * these calls. The track stays with its owner, so the generation noted at acquisition is compared
 * before points are read again. Buttons, HSI and mode flags change together in switchFollowing().
 */
#include "navigation/TrackPanel.h"

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "screenbase/Palette.h"

namespace marvenna {

namespace ids = resources::trackpanel;

namespace {

constexpr const char16_t* TrackFilter = u"TRACK|*.trk||";

}  // namespace

TrackPanel::TrackPanel(platform::Dialog& host, NavModes& modes, ModeButtonRow& buttons)
    : Dialog(resources::TrackPanelLayout, &host), modes_(modes), buttons_(buttons) {
    hook_ = gps::ScopedHook(gps::updateFanOut, gps::UpdateHookSlot::TrackPanel,
                            [this](SentenceCode code, const char*) { update(code); });
}

TrackPanel::~TrackPanel() {
    // Both callbacks capture this, so the hook and the owner's watch must go before the members
    // they use are destroyed.
    hook_.reset();
    if (owner_ != nullptr)
        owner_->watchTrack(nullptr);
}

// The former owner is released first, because its callback would otherwise keep calling this
// panel. Passing null just ends the watch.
void TrackPanel::setTrackOwner(map::TrackOwner* owner) {
    if (owner_ != nullptr)
        owner_->watchTrack(nullptr);
    owner_ = owner;
    if (owner_ != nullptr)
        owner_->watchTrack([this] { onTrackChanged(); });
}

const platform::MessageMapBase* TrackPanel::messageMap() const {
    using namespace platform;
    // Built on the first call and shared by every panel. This works because the entries hold
    // member pointers and no instance.
    static const MessageMap<TrackPanel> map{
        OnCommand(ids::LoadButton, &TrackPanel::onLoad),
        OnCommand(ids::SwitchButton, &TrackPanel::onSwitch),
        OnCommand(ids::PlusButton, &TrackPanel::onPlus),
        OnCommand(ids::MinusButton, &TrackPanel::onMinus),
        OnEditChange(ids::RadiusEdit, &TrackPanel::onRadiusEdited),
        OnCheckClick(ids::BackCheckBox, &TrackPanel::onBack),
        OnCheckClick(ids::NearestCheckBox, &TrackPanel::onNearest),
        OnCommand(OkCommand, &TrackPanel::onOk),
    };
    return &map;
}

// The radius returns to its starting step at each init, while the two direction flags keep their
// last values and are only written back to the check boxes.
void TrackPanel::onInit() {
    radiusStep_ = SnapRadiusStartStep;
    following_.snapRadius = SnapRadiusSteps[static_cast<size_t>(radiusStep_)];
    setInt(ids::RadiusEdit, following_.snapRadius);
    setCheck(ids::BackCheckBox, following_.back);
    setCheck(ids::NearestCheckBox, following_.nearest);
}

platform::ControlColours TrackPanel::colours(int controlId) {
    if (controlId == platform::BackgroundId)
        return {palette.BlueBrush.brush, {}, {}};
    // The brush is read from modes_ at each request, so a new state shows only once the button is
    // repainted.
    if (controlId == ids::SwitchButton)
        return {modes_.trackStateBrush, {}, {}};
    return {};
}

// ---- the snap radius ----

void TrackPanel::stepRadius(int step) {
    // A step off either end is ignored, which keeps radiusStep_ a valid index: at step 0, minus
    // gives -1 and nothing changes. A typed radius does not move radiusStep_, so the next plus or
    // minus goes on from the last table step and replaces the typed value.
    const int next = radiusStep_ + step;
    if (next < 0 || next >= static_cast<int>(SnapRadiusSteps.size()))
        return;
    radiusStep_ = next;
    following_.snapRadius = SnapRadiusSteps[static_cast<size_t>(radiusStep_)];
    setInt(ids::RadiusEdit, following_.snapRadius);
}

void TrackPanel::onPlus() {
    stepRadius(1);
}
void TrackPanel::onMinus() {
    stepRadius(-1);
}

void TrackPanel::onRadiusEdited() {
    // An empty text (or one out of range) reads 0: then no point is ever reached and every
    // growth of the distance picks the target again.
    following_.snapRadius = getInt(ids::RadiusEdit);
}

// ---- direction and start ----

void TrackPanel::onBack() {
    // The flag is flipped, not read from the check box, so both must start out equal; onInit()
    // sees to that. While following is off the change waits for the next acquisition.
    following_.back = !following_.back;
    if (modes_.trackOn)
        acquireTrackPoint();
}

void TrackPanel::onNearest() {
    following_.nearest = !following_.nearest;
    if (modes_.trackOn)
        acquireTrackPoint();
}

// ---- the track ----

void TrackPanel::onLoad() {
    const platform::FileChoice choice = platform::Services::prompts().openFile(TrackFilter, u"");
    if (!choice.chosen || owner_ == nullptr)
        return;
    // The label changes only when the owner reports success, so a refused file leaves the former
    // name standing.
    if (owner_->loadTrack(choice.path, choice.name))
        setText(ids::FileNameLabel, choice.title);
}

void TrackPanel::onTrackChanged() {
    // A notification alone does not end following. With generation 3 followed, a call that still
    // finds 3 is ignored, and one that finds 4 switches off.
    if (modes_.trackOn && owner_ != nullptr && owner_->trackGeneration() != followedGeneration_)
        switchFollowing(false);
}

// Needs an owner and an index below trackCount(); the callers check both. The position must be
// stored before ComputeCourseDistance(), since the distance returned is the one navState holds
// afterwards.
int32_t TrackPanel::setTarget(size_t index) {
    const TrackPoint& p = owner_->trackPoints()[index];
    navState.targetColat = p.colat;
    navState.targetWest = p.west;
    ComputeCourseDistance();
    return navState.targetDistance;
}

void TrackPanel::acquireTrackPoint() {
    if (owner_ == nullptr || owner_->trackCount() <= 0)
        return;
    const size_t count = static_cast<size_t>(owner_->trackCount());
    // Noted before a point is chosen, so that update() and onTrackChanged() can tell whether the
    // target still belongs to the owner's present track.
    followedGeneration_ = owner_->trackGeneration();
    if (following_.nearest)
        platform::SetBusyCursor(true);
    // The callback has a side effect: each call moves navState's target, so the index passed last
    // is the one that stays.
    const int32_t distance =
        AcquireTrackPoint(following_, count, [this](size_t i) { return setTarget(i); });
    if (following_.nearest)
        platform::SetBusyCursor(false);
    setText(ids::EntryDistanceLabel, FromWindows1252(EntryDistanceText(distance).c_str()));
}

void TrackPanel::switchFollowing(bool on) {
    if (on) {
        // Leaves before any state is touched, so without points the button, the HSI and trackOn
        // stay as they were.
        if (owner_ == nullptr || owner_->trackCount() <= 0)
            return;
        acquireTrackPoint();
        modes_.trackStateBrush = palette.GreenBrush.brush;
        setText(ids::SwitchButton, u"switch OFF");
    } else {
        modes_.trackStateBrush = palette.RedBrush.brush;
        setText(ids::SwitchButton, u"switch ON");
    }
    if (hsi_ != nullptr) {
        hsi_->setBearingActive(on);
        hsi_->setPointerBrush(on ? palette.GreenBrush.brush : palette.BlueBrush.brush);
    }
    modes_.trackOn = on;
    // colours() supplies trackStateBrush for this button, so the repaint has to follow the
    // assignment above.
    repaintControl(ids::SwitchButton);
    // Following can end while the panel is closed (the end of the track, the map closing
    // it): the "Track" button then shows the new state at once.
    if (!modes_.trackShown) {
        modes_.trackButtonBrush = modes_.trackStateBrush;
        buttons_.refreshModeButtons();
    }
}

// ---- the update hook ----

void TrackPanel::update(SentenceCode code) {
    if (code != SentenceCode::Gga || !modes_.trackOn)
        return;
    // Points of a track that was replaced or closed are never read.
    if (owner_ == nullptr || owner_->trackGeneration() != followedGeneration_ ||
        owner_->trackCount() <= 0) {
        switchFollowing(false);
        return;
    }
    const size_t count = static_cast<size_t>(owner_->trackCount());
    // acquireTrackPoint() returns nothing, so the second callback hands back the distance kept in
    // following_. The count was checked just above, so neither callback meets an empty track.
    const TrackAdvance advance = AdvanceTrackPoint(
        following_, count, navState.targetDistance, [this](size_t i) { return setTarget(i); },
        [this] {
            acquireTrackPoint();
            return following_.lastDistance;
        });
    // Switching off waits until AdvanceTrackPoint has returned and no longer works on following_.
    if (advance.switchOff)
        switchFollowing(false);
}

}  // namespace marvenna
