#pragma once
// The HSI: the full-screen instrument page. A 240 x 240 instrument image (or the satellite
// view) between a top row of five readouts and a bottom row of three; refreshed on every GGA
// while shown. The navigation panels say which parts of the instrument are active, the
// display setup panel which units the readouts use.
//
// Creation (create()) builds the pointer outline and the image, takes the scheme of the
// program's night mode (day unless the settings say night) and plugs update() into the
// fan-out's Hsi slot; the destructor unplugs it. A tap on any of the twenty readout texts
// goes back; a tap elsewhere switches the colour scheme (below y 160: the night mode of every
// screen, this one drawn in its own day and night colours), the view (right of x 120) or
// north-up (left); the OK key swaps to the map screen.
// User-interface thread only.

#include <cstdint>
#include <optional>

#include "core/SentenceParser.h"
#include "gps/UpdateFanOut.h"
#include "hsi/HsiControls.h"
#include "hsi/HsiRenderer.h"
#include "platform/drawing/Colour.h"
#include "platform/drawing/Surface.h"
#include "platform/widgets/Dialog.h"
#include "resources/HsiLayout.h"

namespace marvenna {

class HsiScreen : public platform::Dialog, public HsiControls {
  public:
    HsiScreen();
    ~HsiScreen() override;

    // The named operations of the other screens (hsi/HsiControls.h).
    void setBearingActive(bool on) override;
    void setObs(bool on, int32_t course) override;
    void setGlideSlope(bool on, int32_t angle) override;
    void setPointerBrush(const platform::Brush& brush) override;
    void setUnits(bool feet, bool knots, bool nauticalMiles) override;
    // The update hook of the fan-out and of trace replay: on GGA while shown, the readouts,
    // and the instrument (while moving) or the satellite view, drawn and copied. The
    // instrument of a GGA is drawn and copied before the screen's next paint (the display's
    // next frame), from that GGA's values: of several GGAs within a frame only the last is
    // drawn.
    void update(SentenceCode code);

    // The 240 x 240 image the current view was last drawn into (for tests and benchmarks);
    // an instrument put off to the next paint is drawn and copied first.
    const platform::Surface& image() const;
    // Draws the current view into the image, without copying it to the screen.
    void drawView();

    // State, with its value at initialisation.
    bool instrumentView = true;
    bool northUp = false;
    bool dayScheme = true;  // false: the program's night mode (screenbase/NightMode.h)
    bool bearingActive = false;
    bool obsActive = false;
    int32_t obsCourse = 0;  // [deg]
    bool glideSlopeActive = false;
    int32_t glideSlopeTenths = 30;  // [0.1 deg]
    bool feet = false;
    bool knots = false;
    bool nauticalMiles = false;
    platform::Brush pointerBrush;

    // Colours of the scheme (day or night) and of the satellite count.
    platform::Brush backgroundBrush;
    platform::ColourRef labelText = 0, labelBack = 0;
    platform::Brush labelBrush;
    platform::ColourRef valueText = 0, valueBack = 0;
    platform::Brush valueBrush;
    platform::ColourRef satText = 0, satBack = 0;
    platform::Brush satBrush;
    platform::Pen thinPen, thickPen;
    platform::ColourRef drawText = 0, drawBack = 0;

    // The bearing pointer in polar form, built at creation.
    hsi::PointerOutline pointerOutline{};

    // The three fonts: labels, values, the texts of the image.
    static constexpr platform::Font LabelFont{"Tahoma", 12, false};
    static constexpr platform::Font ValueFont{"Tahoma", 24, false};
    static constexpr platform::Font ImageFont{"Tahoma", 18, true};

  protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;
    void onSchemeChanged() override;
    void onPaint() override;
    void onDrawPending() override;

  private:
    void applyScheme();
    void relabel();
    void setSatelliteColours(bool used);
    void showFields(std::initializer_list<int> ids, bool shown);
    hsi::HsiLook look() const;
    // The instrument's inputs now.
    hsi::InstrumentInputs instrumentInputs() const;
    // False when the image holds the instrument of these inputs already (nothing drawn).
    bool drawInstrument(const hsi::InstrumentInputs& in);
    bool drawInstrument() { return drawInstrument(instrumentInputs()); }
    void drawSatelliteView();
    void copyImage();
    // Speed in the display unit: km/h, or knots.
    int32_t shownSpeed() const;

    void onReadoutTap();
    void onTap(int x, int y);
    void onOk();

    platform::Surface image_;
    // What the image shows now when it shows the instrument; empty after the satellite view.
    std::optional<hsi::InstrumentInputs> drawnInstrument_;
    // The instrument of the last GGA, to be drawn and copied before the next paint.
    std::optional<hsi::InstrumentInputs> pendingInstrument_;
    bool satellitesUsed_ = false;  // the satellite count's colours: a fix's, or none
    gps::ScopedHook hook_;         // the Hsi slot: empty until the screen is set up
};

}  // namespace marvenna
