#pragma once
// The navigation modes: which of the five (go-to, glide slope, OBS course, track following,
// route following) is switched on, which of their panels the Navigate screen has open, and the
// brushes their buttons are painted with. A plain record: start-up owns it and hands it to the
// Navigate screen and its five panels, the only ones that read or write it (the NMEA output
// reads it through start-up). User-interface thread only.

#include "platform/drawing/Colour.h"

namespace marvenna {

struct NavModes {
    // Modes switched on, written by their panels.
    bool navOn = false;    // go-to navigation (GoToPanel)
    bool gsOn = false;     // glide slope display (GlideSlopePanel)
    bool obsOn = false;    // OBS course display (ObsPanel)
    bool trackOn = false;  // track following (TrackPanel)
    bool routeOn = false;  // route following (RoutePanel)
    // Panels open, written by the Navigate screen.
    bool goToShown = false;
    bool glideSlopeShown = false;
    bool obsShown = false;
    bool trackShown = false;
    bool routeShown = false;

    // The brush each mode button is painted with now (yellow while its panel is open).
    platform::Brush goToButtonBrush, obsButtonBrush, glideSlopeButtonBrush, trackButtonBrush,
        routeButtonBrush;
    // Each mode's state colour: green while on, red while off; set by the panels, which
    // paint their switch buttons with it.
    platform::Brush goToStateBrush, obsStateBrush, glideSlopeStateBrush, trackStateBrush,
        routeStateBrush;
};

}  // namespace marvenna
