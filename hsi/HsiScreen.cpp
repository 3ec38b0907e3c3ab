/*
 * Turns the shared navigation state into coloured text fields and a picture for one full-screen
 * page. A GGA writes the readouts, then either draws the satellite view at once or stores a
 * snapshot of the instrument's inputs, which onDrawPending() draws later. onPaint() draws
 * whichever view is selected from the current state. Both paths share drawnInstrument_, the record
 * of what the image holds, so equal inputs are not drawn twice; whatever else draws into image_
 * must clear it. onInit() has to run before drawing, since it creates the image, pens and pointer
 * outline.
 */
#include "hsi/HsiScreen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/NavState.h"
#include "core/NumberReading.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "platform/drawing/NightPalette.h"
#include "platform/widgets/DialogImage.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Shell.h"
#include "screenbase/NightMode.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"

namespace marvenna {

namespace ids = resources::hsiscreen;
using platform::ColourRef;

namespace {

// The ten label fields and the ten value fields.
constexpr int LabelIds[] = {ids::SpeedLabel,      ids::BearingLabel,  ids::TrueCourseLabel,
                            ids::ObsLabel,        ids::AltitudeLabel, ids::HomeDistanceLabel,
                            ids::SatellitesLabel, ids::UtcLabel,      ids::HdopLabel,
                            ids::VdopLabel};
constexpr int ValueIds[] = {ids::SpeedValue,      ids::BearingValue,  ids::TrueCourseValue,
                            ids::ObsValue,        ids::AltitudeValue, ids::HomeDistanceValue,
                            ids::SatellitesValue, ids::UtcValue,      ids::HdopValue,
                            ids::VdopValue};

// The row of readouts below the image.
constexpr int BottomRowIds[] = {
    ids::HomeDistanceLabel, ids::HomeDistanceValue, ids::SatellitesLabel, ids::SatellitesValue,
    ids::UtcLabel,          ids::UtcValue,          ids::HdopLabel,       ids::HdopValue,
    ids::VdopLabel,         ids::VdopValue};

// A plain search through ten entries. colours() relies on it to tell labels from values, so a new
// label has to be entered in LabelIds or it gets the value colours.
bool IsLabel(int id) {
    for (int label : LabelIds)
        if (label == id)
            return true;
    return false;
}

// Where the image sits in the client area [px].
constexpr int ImageX = 0;
// With the image 240 px high its lower edge lies at y = 280, the line onInit() keeps the bottom
// row below.
constexpr int ImageY = 40;

// The full-screen page: the whole display [px].
constexpr int DisplayHeight = 320;

// Taps outside the texts [px]: below this row the colour scheme, right of this column the
// view, left of it north-up.
constexpr int SchemeRow = 160;
constexpr int ViewColumn = 120;

// Display conversions, for the readouts only.
constexpr double KnotsPerKmh = 0.53996;
constexpr double FeetPerMetre = 3.28084;
// 10000 m give 5399.6, cut to 5399 thousandths, which update() shows as "5.399".
constexpr double NauticalPerMetric = 0.53996;  // NM per km, so thousandths of NM per metre

// Colour references (0x00BBGGRR).
constexpr ColourRef Black = 0x000000;
constexpr ColourRef White = 0xFFFFFF;
// Red sits in the low byte: yellow, red plus green, is 0x00FFFF, and pure blue is 0xFF0000.
constexpr ColourRef Yellow = 0x00FFFF;
constexpr ColourRef Red = 0x0000FF;
constexpr ColourRef Green = 0x00FF00;
constexpr ColourRef Blue = 0xFF0000;
constexpr ColourRef LightGrey = 0xC0C0C8;
constexpr ColourRef DarkGrey = 0x404040;
constexpr ColourRef NightRed = 0x000080;

}  // namespace

// The brush set here lasts only until onInit(), which sets it to blue again; the unit flags, by
// contrast, are not touched by onInit().
HsiScreen::HsiScreen() : Dialog(resources::HsiLayout), pointerBrush(palette.BlueBrush.brush) {}

// hook_ is the last member declared and so the first destroyed: update() is unplugged while the
// image and the stored inputs still exist. Members that update() uses belong above it.
HsiScreen::~HsiScreen() = default;

const platform::MessageMapBase* HsiScreen::messageMap() const {
    using namespace platform;
    // Static, so the returned pointer stays valid after the call; the map holds member functions,
    // no instance, and serves every HsiScreen.
    static const MessageMap<HsiScreen> map{
        OnTap(ids::SpeedLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::SpeedValue, &HsiScreen::onReadoutTap),
        OnTap(ids::BearingLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::BearingValue, &HsiScreen::onReadoutTap),
        OnTap(ids::TrueCourseLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::TrueCourseValue, &HsiScreen::onReadoutTap),
        OnTap(ids::ObsLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::ObsValue, &HsiScreen::onReadoutTap),
        OnTap(ids::AltitudeLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::AltitudeValue, &HsiScreen::onReadoutTap),
        OnTap(ids::HomeDistanceLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::HomeDistanceValue, &HsiScreen::onReadoutTap),
        OnTap(ids::SatellitesLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::SatellitesValue, &HsiScreen::onReadoutTap),
        OnTap(ids::UtcLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::UtcValue, &HsiScreen::onReadoutTap),
        OnTap(ids::HdopLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::HdopValue, &HsiScreen::onReadoutTap),
        OnTap(ids::VdopLabel, &HsiScreen::onReadoutTap),
        OnTap(ids::VdopValue, &HsiScreen::onReadoutTap),
        OnTap(&HsiScreen::onTap),
        OnCommand(OkCommand, &HsiScreen::onOk),
    };
    return &map;
}

void HsiScreen::onInit() {
    for (int id : LabelIds) setFont(id, LabelFont);
    for (int id : ValueIds) setFont(id, ValueFont);
    // The image's place is fixed in pixels; where the dialog unit of our fonts puts the
    // bottom row over the image, the row moves down to the image's lower edge.
    const int overlap = ImageY + hsi::ImageSize - controlRect(ids::HomeDistanceLabel).y;
    // One shift for the whole row keeps labels and values aligned. If the row starts at y = 270,
    // overlap is 280 - 270 = 10 and each field moves down 10 px; at 280 or below nothing moves.
    if (overlap > 0) {
        for (int id : BottomRowIds) {
            const platform::PixelRect r = controlRect(id);
            moveControl(id, r.x, r.y + overlap, r.width, r.height);
        }
    }
    pointerOutline = hsi::BuildPointerOutline();
    pointerBrush = palette.BlueBrush.brush;
    // The scheme is the program's night mode: day unless the settings said night.
    dayScheme = !platform::IsNight();
    // dayScheme must be set by now, because the colours for "no satellites" differ between day and
    // night.
    setSatelliteColours(false);
    applyScheme();
    setBearingActive(false);
    setObs(false, obsCourse);
    setGlideSlope(false, 3);
    northUp = false;
    image_ = platform::Surface(hsi::ImageSize, hsi::ImageSize);
    // The new image holds no picture yet. Remembered inputs that happened to equal the current
    // ones would make drawInstrument() skip the first drawing.
    drawnInstrument_.reset();
    pendingInstrument_.reset();
    // thinPen has its value only since applyScheme() above.
    image_.selectPen(thinPen);
    image_.selectFont(ImageFont);
    instrumentView = true;
    // The tap zones by name, for screen readers and UI tools.
    addControlTapAction(u"back", ids::SpeedLabel);
    // The three points lie right at the borders of the strict comparisons in onTap(): (120, 161)
    // is just below the scheme row, (121, 160) just right of the view column, (120, 160) in
    // neither zone. Change them together with those tests.
    addTapAction(u"scheme", ViewColumn, SchemeRow + 1);
    addTapAction(u"view", ViewColumn + 1, SchemeRow);
    addTapAction(u"north-up", ViewColumn, SchemeRow);
    // Plugged in last, so that the first update finds image, pens and fields ready. The callback
    // holds `this`, so the hook must not outlive the screen.
    hook_ = gps::ScopedHook(gps::updateFanOut, gps::UpdateHookSlot::Hsi,
                            [this](SentenceCode code, const char*) { update(code); });
}

// ---- the operations of the panels ----

void HsiScreen::setBearingActive(bool on) {
    // In the satellite view only the flag is kept; onTap() shows or hides the fields by it when
    // the instrument comes back.
    bearingActive = on;
    if (instrumentView)
        showFields(
            {ids::BearingLabel, ids::BearingValue, ids::HomeDistanceLabel, ids::HomeDistanceValue},
            on);
}

// Switching off ignores `course` and keeps the stored obsCourse.
void HsiScreen::setObs(bool on, int32_t course) {
    obsActive = on;
    if (on) {
        obsCourse = course;
        if (instrumentView) {
            showFields({ids::ObsLabel, ids::ObsValue}, true);
            setInt(ids::ObsValue, course);
        }
    } else {
        showFields({ids::ObsLabel, ids::ObsValue}, false);
    }
}

void HsiScreen::setGlideSlope(bool on, int32_t angle) {
    glideSlopeActive = on;
    // `angle` is in whole degrees: 3 becomes 30 tenths. It is stored even when the glide slope is
    // switched off.
    glideSlopeTenths = angle * 10;
}

void HsiScreen::setPointerBrush(const platform::Brush& brush) {
    // The brush is part of the instrument's inputs, so a different one is enough to make the next
    // comparison call for a new drawing.
    pointerBrush = brush;
}

void HsiScreen::setUnits(bool feetOn, bool knotsOn, bool nauticalMilesOn) {
    feet = feetOn;
    knots = knotsOn;
    nauticalMiles = nauticalMilesOn;
    // Only the label texts change here; the numbers are converted when update() next writes them.
    relabel();
}

// ---- the update hook ----

int32_t HsiScreen::shownSpeed() const {
    // The cast cuts the fraction off: 100 km/h are 53.996 knots and show as 53. update() uses the
    // same value for its standstill test, so that test agrees with the number in the readout.
    return knots ? static_cast<int32_t>(navState.speedKmh * KnotsPerKmh) : navState.speedKmh;
}

void HsiScreen::update(SentenceCode code) {
    // A hidden screen skips the work without losing anything for the image: onPaint() draws it
    // from navState when the screen is shown again.
    if (!isVisible() || code != SentenceCode::Gga)
        return;

    // Without satellites in use, speed, altitude and course keep their last values; only the
    // colours and the count tell that the fix is gone.
    if (navState.satsInUse != 0) {
        setSatelliteColours(true);
        setInt(ids::SpeedValue, shownSpeed());
        // A damaged altitude in feet lies beyond 32 bits: it saturates.
        const int32_t altitude =
            feet ? TruncToInt(navState.altitude * FeetPerMetre) : navState.altitude;
        setInt(ids::AltitudeValue, altitude);
        setInt(ids::TrueCourseValue, navState.courseOverGround);
    } else {
        setSatelliteColours(false);
    }
    setInt(ids::SatellitesValue, navState.satsInUse);

    if (instrumentView) {
        // The length is bounded by the array, so a text that fills it without a closing zero is
        // not read past its end.
        const size_t utcLength = strnlen(navState.utcText, sizeof navState.utcText);
        setText(ids::UtcValue, FromWindows1252({navState.utcText, utcLength}));
        // Comes after the UTC text, so the time goes on while the vehicle stands still.
        if (shownSpeed() == 0)
            return;  // standing still: bearing, distance, image stay
        if (bearingActive) {
            const int32_t d =
                nauticalMiles ? static_cast<int32_t>(navState.targetDistance * NauticalPerMetric)
                              : navState.targetDistance;
            // Thousandths are split into whole part and three padded digits: 5042 gives 5 and 042,
            // "5.042". The longest 32-bit value fits easily into 32 characters.
            char text[32];
            std::snprintf(text, sizeof text, "%d.%.3d", d / 1000, d % 1000);
            setText(ids::HomeDistanceValue, FromWindows1252(text));
            setInt(ids::BearingValue, navState.targetCourse);
            if (obsActive)
                setInt(ids::ObsValue, obsCourse);
        }
    } else {
        // These two fields are shown only in the satellite view, so they are written only here.
        setText(ids::VdopValue, navState.vdopText);
        setText(ids::HdopValue, navState.hdopText);
    }
    if (!instrumentView) {
        drawSatelliteView();
        copyImage();
        return;
    }
    // The image is copied only when it changed: an unchanged instrument paints nothing.
    const hsi::InstrumentInputs in = instrumentInputs();
    // A waiting snapshot counts before the drawn one. If A is drawn, B waits and A arrives again,
    // A replaces B; onDrawPending() then finds A already in the image and copies nothing.
    if (in == (pendingInstrument_ ? *pendingInstrument_ : drawnInstrument_))
        return;
    pendingInstrument_ = in;
    drawBeforePaint({ImageX, ImageY, hsi::ImageSize, hsi::ImageSize});
}

void HsiScreen::onDrawPending() {
    if (!pendingInstrument_)
        return;
    // Taken out before drawing, so that one request is drawn once.
    const hsi::InstrumentInputs in = *pendingInstrument_;
    pendingInstrument_.reset();
    // The view may have been switched since the GGA; the snapshot is then dropped undrawn.
    if (instrumentView && drawInstrument(in))
        copyImage();
}

const platform::Surface& HsiScreen::image() const {
    if (pendingInstrument_)
        const_cast<HsiScreen*>(this)->onDrawPending();
    return image_;
}

// ---- drawing ----

hsi::HsiLook HsiScreen::look() const {
    // The look travels inside the instrument's inputs, so a change of scheme alone makes them
    // unequal and forces a new drawing.
    hsi::HsiLook l;
    l.background = backgroundBrush;
    l.thinPen = thinPen;
    l.thickPen = thickPen;
    l.drawText = drawText;
    l.drawBack = drawBack;
    l.onCentre = palette.GreenBrush.brush;
    l.offCentre = palette.RedBrush.brush;
    l.centreLine = palette.GreenPen1.pen;
    l.usedSatellite = palette.RedBrush.brush;
    l.font = ImageFont;
    return l;
}

hsi::InstrumentInputs HsiScreen::instrumentInputs() const {
    hsi::InstrumentInputs in;
    in.look = look();
    in.course = navState.courseOverGround;
    in.bearing = navState.targetCourse;
    in.targetDistance = navState.targetDistance;
    in.altitude = navState.altitude;
    in.targetAltitude = navState.targetAltitude;
    in.obsActive = obsActive;
    in.obsCourse = obsCourse;
    in.bearingActive = bearingActive;
    in.pointerBrush = pointerBrush;
    // Compared by address, not by content: changing the outline in place after onInit() would not
    // cause a redraw.
    in.pointerOutline = &pointerOutline;
    in.glideSlopeActive = glideSlopeActive;
    in.glideSlopeTenths = glideSlopeTenths;
    return in;
}

bool HsiScreen::drawInstrument(const hsi::InstrumentInputs& in) {
    // An empty drawnInstrument_ equals no inputs, so the first call after the satellite view draws
    // in any case.
    if (drawnInstrument_ == in)
        return false;
    hsi::DrawInstrument(image_, in);
    drawnInstrument_ = in;
    return true;
}

void HsiScreen::drawSatelliteView() {
    hsi::SkyInputs in;
    in.look = look();
    in.course = navState.courseOverGround;
    in.northUp = northUp;
    // Handed over as a writable span: the drawing stores each satellite's screen position back
    // into navState.
    in.satellites = navState.satellites;
    // With multi-GNSS talkers accepted, the table of every constellation.
    in.multiGnss = !acceptedTalkers.empty();
    // Limits the table to its first `count` entries, as the renderer draws every entry it is given
    // in this mode.
    in.gnss = std::span<GnssSatellite>(gnssSky.satellites, static_cast<size_t>(gnssSky.count));
    hsi::DrawSatelliteView(image_, in);
    // The image no longer holds an instrument. Without this, returning to the instrument with
    // unchanged inputs would leave the satellites on screen.
    drawnInstrument_.reset();
    pendingInstrument_.reset();
}

void HsiScreen::drawView() {
    if (instrumentView)
        drawInstrument();
    else
        drawSatelliteView();
}

void HsiScreen::copyImage() {
    platform::DrawImage(*this, image_.image(), ImageX, ImageY);
}

void HsiScreen::onPaint() {
    setFocus();
    // Full screen over the whole display. The task bar comes back when the page is left, so
    // it is hidden again whenever it shows, not only on the first visit.
    const platform::PixelRect r = rect();
    // The test keeps ordinary paints from moving the window and hiding the bars each time; a
    // window not at y = 0 is enough to trigger it.
    if (r.y != 0 || platform::IsTaskBarShown() || platform::IsInputPanelButtonShown() ||
        platform::IsStartIconShown()) {
        platform::ShowTaskBar(false);
        platform::ShowInputPanelButton(false);
        platform::ShowStartIcon(false);
        showCommandBar(false);
        move(r.x, 0, r.width, DisplayHeight);
    }
    // Unlike update(), a paint also draws at standstill, and it copies the image even when
    // drawInstrument() found nothing new, because the screen area itself needs painting.
    drawView();
    copyImage();
}

// ---- colours ----

void HsiScreen::setSatelliteColours(bool used) {
    // update() calls this on every GGA; comparing with the old colours limits repaints of the
    // count to real changes, such as red to green when satellites come into use.
    const ColourRef textBefore = satText;
    const ColourRef backBefore = satBack;
    // Remembered so that applyScheme() can choose the colours again for the other scheme without
    // waiting for a GGA.
    satellitesUsed_ = used;
    if (used) {
        satText = Black;
        satBack = Green;
        satBrush = palette.GreenBrush.brush;
    } else if (!dayScheme) {
        // By night on a dark red: the day's red under yellow reads at 3.7:1 only.
        satText = Yellow;
        satBack = NightRed;
        satBrush = platform::Brush{NightRed};
    } else {
        satText = Yellow;
        satBack = Red;
        satBrush = palette.RedBrush.brush;
    }
    if (satText != textBefore || satBack != backBefore)
        repaintControl(ids::SatellitesValue);
}

void HsiScreen::applyScheme() {
    // Reads dayScheme, so callers set that flag before calling applyScheme().
    setSatelliteColours(satellitesUsed_);
    if (dayScheme) {
        // Brush and back colour of a field go together: one fills the field, the other lies behind
        // its letters. Change them as a pair.
        backgroundBrush = palette.WhiteBrush.brush;
        labelText = Black;
        labelBack = LightGrey;
        labelBrush = palette.GreyBrush.brush;
        valueText = Black;
        valueBack = Yellow;
        valueBrush = palette.YellowBrush.brush;
        thinPen = palette.BlackPen1.pen;
        thickPen = palette.BlackPen2.pen;
        drawText = Black;
        drawBack = White;
    } else {
        backgroundBrush = palette.BlackBrush.brush;
        labelText = LightGrey;
        labelBack = DarkGrey;
        labelBrush = palette.DarkGreyBrush.brush;
        valueText = Yellow;
        valueBack = Blue;
        valueBrush = palette.BlueBrush.brush;
        thinPen = palette.WhitePen1.pen;
        thickPen = palette.WhitePen2.pen;
        drawText = White;
        drawBack = Black;
    }
    relabel();
}

// Writes all ten labels, seven fixed and three that depend on the units, so it serves both the
// first set-up and a later change of units.
void HsiScreen::relabel() {
    setText(ids::VdopLabel, u"V DOP");
    setText(ids::HdopLabel, u"H DOP");
    setText(ids::ObsLabel, u"OBS");
    setText(ids::SatellitesLabel, u"SAT");
    setText(ids::UtcLabel, u"UTC");
    setText(ids::TrueCourseLabel, u"TC");
    setText(ids::BearingLabel, u"Bearing");
    setText(ids::SpeedLabel, knots ? u"Knot" : u"Km/h");
    setText(ids::HomeDistanceLabel, nauticalMiles ? u"Home Dist [NM]" : u"Home Dist [Km]");
    setText(ids::AltitudeLabel, feet ? u"Alt[ft]" : u"Alt[m]");
}

// The scheme's own colours, day and night: the platform draws them as given.
platform::ControlColours HsiScreen::colours(int controlId) {
    if (controlId == platform::BackgroundId)
        return {backgroundBrush, {}, {}, true};
    // Must come before the last return, which would give the satellite count the ordinary value
    // colours.
    if (controlId == ids::SatellitesValue)
        return {satBrush, satText, satBack, true};
    if (IsLabel(controlId))
        return {labelBrush, labelText, labelBack, true};
    return {valueBrush, valueText, valueBack, true};
}

void HsiScreen::onSchemeChanged() {
    // Read afresh instead of toggled, so the flag stays right whichever screen made the switch.
    dayScheme = !platform::IsNight();
    applyScheme();
}

void HsiScreen::showFields(std::initializer_list<int> fields, bool shown) {
    for (int id : fields) {
        if (shown)
            showControl(id);
        else
            hideControl(id);
    }
}

// ---- input ----

void HsiScreen::onReadoutTap() {
    // onPaint() hid the task bar and start icon for this page; both are brought back before going
    // to the previous screen.
    platform::ShowTaskBar(true);
    platform::ShowStartIcon(true);
    GoBack(*this);
}

void HsiScreen::onTap(int x, int y) {
    // Tested first, so the whole width below the row belongs to the scheme: a tap at (200, 200)
    // changes the colours, not the view.
    if (y > SchemeRow) {
        // The program's night mode: every screen follows, this one through onSchemeChanged.
        SwitchNightMode(dayScheme);
    } else if (x > ViewColumn) {
        // instrumentView still names the view being left here; it flips only after the fields are
        // exchanged.
        if (instrumentView) {
            showFields(
                {ids::ObsLabel, ids::ObsValue, ids::BearingLabel, ids::BearingValue,
                 ids::HomeDistanceLabel, ids::HomeDistanceValue, ids::UtcLabel, ids::UtcValue},
                false);
            showFields({ids::HdopLabel, ids::HdopValue, ids::VdopLabel, ids::VdopValue}, true);
        } else {
            showFields({ids::HdopLabel, ids::HdopValue, ids::VdopLabel, ids::VdopValue}, false);
            showFields({ids::UtcLabel, ids::UtcValue}, true);
            // The panels may have changed these flags while the satellites were shown, so the
            // fields follow the flags and not their state before the switch.
            showFields({ids::BearingLabel, ids::BearingValue, ids::HomeDistanceLabel,
                        ids::HomeDistanceValue},
                       bearingActive);
            showFields({ids::ObsLabel, ids::ObsValue}, obsActive);
            // setObs() writes no text during the satellite view, so the course is filled in now.
            if (obsActive)
                setInt(ids::ObsValue, obsCourse);
        }
        instrumentView = !instrumentView;
    } else {
        // Changes the satellite view only; the instrument's inputs do not contain northUp.
        northUp = !northUp;
    }
    repaint();
}

void HsiScreen::onOk() {
    SwapScreen(*this, ScreenId::Map);
}

}  // namespace marvenna
