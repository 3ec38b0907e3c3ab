#pragma once
// The two pictures of the HSI, drawn into its 240 x 240 image: the instrument (track-up
// compass card, course pointer, bearing pointer, course deviation arrow, glide slope scale)
// and the satellite view (satellites in the sky by azimuth and elevation).
//
// Each is a function of (Surface&, inputs): it reads nothing global but the constant
// DegToRad (set once at start-up) and draws only what it is handed. The screen builds the
// inputs from navState and its own fields (HsiScreen). Drawing allocates nothing once the
// card labels of a look are kept: the first frame of a look draws each label once into a
// picture of its own, later frames copy the pictures. User-interface thread only; text needs
// a QGuiApplication.
//
// Image coordinates: [px], x to the right, y downwards, centre C = (120, 120). A screen
// angle a [deg] is measured clockwise from straight up; a point at angle a and radius r lies
// at (trunc(120 + r sin a), trunc(120 - r cos a)) unless a step says otherwise. The card is
// track-up: compass bearing B is drawn at screen angle B - course.

#include <array>
#include <cstdint>
#include <span>

#include "core/Gnss.h"
#include "core/NavState.h"
#include "platform/drawing/Colour.h"
#include "platform/drawing/Surface.h"

namespace marvenna::hsi {

// Side of the square instrument image [px].
inline constexpr int ImageSize = 240;

// The pens, brushes, colours and font of one drawing: what the colour scheme (background,
// thin and thick pens, text colours) and the palette (markers) decide.
struct HsiLook {
    platform::Brush background;         // image background (and unused satellites)
    platform::Pen thinPen;              // cross lines, outlines
    platform::Pen thickPen;             // card ticks, glide slope scale
    platform::ColourRef drawText = 0;   // text colour of every text
    platform::ColourRef drawBack = 0;   // text background (opaque)
    platform::Brush onCentre;           // course pointer, deviation arrow, glide slope marker
                                        // on centre (green)
    platform::Brush offCentre;          // the same off centre (red)
    platform::Pen centreLine;           // glide slope centre line (green, 1 px)
    platform::Brush usedSatellite;      // satellites used in the fix (red)
    platform::Font font;                // every text of the image (Tahoma 18 px bold)
    bool operator==(const HsiLook&) const = default;
};

// One corner of the bearing pointer in polar form: `angle` [rad] clockwise from straight
// up, `radius` [px] from the centre.
struct PolarPoint {
    double angle = 0.0;
    double radius = 0.0;
};
using PointerOutline = std::array<PolarPoint, 4>;

// The bearing pointer, built once: a needle whose tip lies 103 px out along the pointing
// direction, with a tail of two corners 15 px either side of the axis 90 px behind the
// centre and a notch on the axis 80 px behind it.
PointerOutline BuildPointerOutline();

struct InstrumentInputs {
    HsiLook look;
    int32_t course = 0;          // [deg] course over ground, 0..359
    int32_t bearing = 0;         // [deg] course from the fix to the target
    int32_t targetDistance = 0;  // [m]
    int32_t altitude = 0;        // [m]
    int32_t targetAltitude = 0;  // [m]
    bool obsActive = false;      // course pointer and deviation arrow follow obsCourse
    int32_t obsCourse = 0;       // [deg]
    bool bearingActive = false;  // bearing pointer drawn
    platform::Brush pointerBrush;            // fill of the bearing pointer
    const PointerOutline* pointerOutline = nullptr;  // required while bearingActive
    bool glideSlopeActive = false;           // glide slope scale and marker drawn
    int32_t glideSlopeTenths = 30;           // [0.1 deg] selected glide slope
    // Equal inputs draw equal pixels.
    bool operator==(const InstrumentInputs&) const = default;
};

struct SkyInputs {
    HsiLook look;
    int32_t course = 0;     // [deg] course over ground (track-up view)
    bool northUp = false;   // north-up (true) or track-up (false)
    // The satellite table: drawn from the first entry up to 12 (SatelliteCount) or to the
    // first prn 0; the point each satellite is drawn at is stored in its skyX, skyY [px].
    std::span<SatelliteEntry> satellites;
    // The multi-GNSS table (core/Gnss.h), drawn in place of `satellites` when `multiGnss`:
    // every entry, each in its constellation's colour (filled when used, ringed when not),
    // with a legend of the constellations shown along the bottom edge.
    bool multiGnss = false;
    std::span<GnssSatellite> gnss;
};

// The colour of each constellation in the multi-GNSS sky view, by Constellation.
extern const platform::ColourRef ConstellationColours[ConstellationCount];

// The whole instrument, background first. Selects pens and brushes of `inputs.look` into
// `surface` (and its font, where another one is selected); leaves them selected.
void DrawInstrument(platform::Surface& surface, const InstrumentInputs& inputs);

// The whole satellite view, background first; writes skyX, skyY of every satellite drawn.
void DrawSatelliteView(platform::Surface& surface, const SkyInputs& inputs);

// Steps of DrawInstrument, for tests and viewers that look at one part alone.
// The card's ticks every 10 degrees, none where a 30-degree label goes.
void DrawCardTicks(platform::Surface& surface, const HsiLook& look, int32_t course);
// The card's labels every 30 degrees: numbers, and the coloured "N", "O", "S", "W". The
// pixels are those of the texts drawn into their boxes with the surface's background mode;
// a few looks (font, text colours, background mode) keep their labels as pictures.
void DrawCardLabels(platform::Surface& surface, const HsiLook& look, int32_t course);

// Glide slope deviation [0.1 deg], positive above the selected slope, before clamping:
// trunc(10 * elevation in degrees) - glideSlopeTenths, the elevation angle taken from the
// height above the target over the distance (single precision), 0 at distance 0.
int32_t GlideSlopeDeviation(int32_t altitude, int32_t targetAltitude, int32_t targetDistance,
                            int32_t glideSlopeTenths);

}  // namespace marvenna::hsi
