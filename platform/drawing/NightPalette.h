#pragma once
// The program's two schemes. By day every colour is drawn as the tables give it. By night
// every screen, panel, control, bar, box and prompt draws in a dark palette of its own that
// keeps each colour's hue (red stays red, green green, orange orange) at low brightness:
// - a fill (a control's face or ground, a brush, a text background) keeps a fifth of each
//   channel: white becomes (51, 51, 51), red (51, 0, 0), the grounds' relative luminance at
//   most 0.033;
// - an ink (a text, a pen, a frame) keeps its hue and takes the relative luminance 0.50 (a
//   light colour scaled down, a dark one mixed with white in linear light): black and white
//   become (188, 188, 188), red (255, 163, 163), blue (181, 181, 255), orange
//   (253, 168, 109). Every ink on every fill thus has a contrast ratio above 6.6:1, so that
//   even the softened pixels of a small text's strokes stay above 4.5:1;
// - a chart (the raster map's pixels) loses most of its blue first, then most of its
//   brightness: (r, g, b) becomes (0.30 r, 0.30 g, 0.105 b), white (77, 77, 27).
// A screen with a night scheme of its own (the HSI) draws that instead and marks its colours
// (ControlColours::ownScheme). Platform::ShowNight (Shell.h) switches the windows; this is
// the colour side, Qt-free. User-interface thread only.

#include "platform/drawing/Colour.h"

namespace marvenna::platform {

class Surface;
struct Rect;

// The ink's relative luminance by night.
inline constexpr double NightInkLuminance = 0.50;

// Whether the night scheme is shown (false at start: day).
bool IsNight();
// Sets the scheme the colours below answer for; ShowNight calls it and repaints.
void SetNightColours(bool night);

// The night colour of a day colour, by its part.
ColourRef NightFill(ColourRef day);
ColourRef NightInk(ColourRef day);
ColourRef NightChart(ColourRef day);

// The colour to draw for a day colour in the shown scheme: the day colour itself by day.
ColourRef ShownFill(ColourRef day);
ColourRef ShownInk(ColourRef day);
Brush Shown(const Brush& day);  // a fill
Pen Shown(const Pen& day);      // an ink, same width
// A disabled control's text: by night a grey below every ink (a disabled text makes no
// demand of contrast), by day the day colour.
ColourRef ShownDisabledInk(ColourRef day);

// Dims the pixels of `area` (clipped to the surface) as NightChart does: a chart by night.
void DimAsNightChart(Surface& surface, const Rect& area);

}  // namespace marvenna::platform
