/*
 * Paints an elevation profile onto a surface: background, frame, then either a notice or the
 * height line with its three labels. The samples are scaled so that the lowest to highest
 * elevation fills the plot's height and the last sample's distance its width. Drawing state is
 * changed on the caller's surface, so the former pen, font, text colour and background mode are
 * kept and put back at the end, which both branches reach.
 */
#include "map/ProfilePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/CLocaleScope.h"
#include "core/Windows1252.h"
#include "platform/drawing/NightPalette.h"

namespace marvenna::map {
namespace {

// The picture's colours by day; drawn in the shown scheme (platform/drawing/NightPalette.h).
constexpr platform::ColourRef White = platform::MakeColour(255, 255, 255);
constexpr platform::ColourRef Grey = platform::MakeColour(128, 128, 128);
constexpr platform::ColourRef Line = platform::MakeColour(0, 0, 255);
constexpr platform::ColourRef Text = platform::MakeColour(0, 0, 0);
constexpr double MetresPerFoot = 0.3048;
constexpr double MetresPerNauticalMile = 1852.0;
constexpr int TextHeight = 12;  // [px] room of one line of the texts
constexpr int LeftRoom = 34;    // [px] for the heights
constexpr int BottomRoom = 14;  // [px] for the distance

std::u16string Wide(const char* text) {
    return FromWindows1252(text);
}

}  // namespace

// A picture of 200 x 100 gives the box 34, 4, 196, 86. The labels are placed against this box, so
// a change of the margins moves them too.
platform::Rect ProfilePlotBox(int width, int height) {
    return {LeftRoom, 4, width - 4, height - BottomRoom};
}

void DrawElevationProfile(platform::Surface& picture, std::span<const gpx::ProfileSample> samples,
                          const ProfileUnits& units) {
    CLocaleScope c;  // a decimal point whatever the user's locale
    const int w = picture.width(), h = picture.height();
    picture.fillRect(platform::Rect{0, 0, w, h}, platform::Shown(platform::Brush{White}));
    const platform::Rect box = ProfilePlotBox(w, h);
    // The pen selected before is kept here once; the later change to the line's pen need not keep
    // its own.
    const platform::Pen previousPen = picture.selectPen(platform::Shown(platform::Pen{Grey, 1}));
    // Right and bottom of the box lie just outside it, hence the - 1. The fifth point repeats the
    // first to close the frame.
    const platform::Point frame[] = {{box.left, box.top},
                                     {box.right - 1, box.top},
                                     {box.right - 1, box.bottom - 1},
                                     {box.left, box.bottom - 1},
                                     {box.left, box.top}};
    picture.moveTo(frame[0].x, frame[0].y);
    for (const platform::Point& p : std::span(frame).subspan(1)) picture.lineTo(p.x, p.y);
    const platform::Font previousFont = picture.selectFont(platform::Font{"Tahoma", 11, false});
    const platform::ColourRef previousText = picture.setTextColour(platform::ShownInk(Text));
    const platform::BackgroundMode previousMode =
        picture.setBackgroundMode(platform::BackgroundMode::Transparent);
    // A line needs two points, and the other branch reads the first and last sample, which an
    // empty span does not have.
    if (samples.size() < 2) {
        picture.drawTextInBox(u"no heights",
                              platform::Rect{box.left, h / 2 - 6, box.right, h / 2 + 6});
    } else {
        double low = samples.front().elevation, high = low;
        for (const gpx::ProfileSample& s : samples) {
            low = std::min(low, s.elevation);
            high = std::max(high, s.elevation);
        }
        // The last sample's distance counts as the whole length, so distances have to run upwards
        // from the start. At least 1 m keeps the division below from dividing by zero when the
        // track does not move.
        const double length = std::max(samples.back().distance, 1.0);
        // A level track would give a span of 0; with 1 m its line runs along the top of the plot.
        const double span = std::max(high - low, 1.0);
        // With offsets counted from left + 1, the 3 px keep the points inside the frame: a box
        // from 34 to 196 gives plotW 159, so the last point is at x = 194 and the frame at 195.
        const int plotW = box.right - box.left - 3, plotH = box.bottom - box.top - 3;
        // Picture y grows downwards, so the height is measured from the highest sample: that one
        // lands at the top, the lowest plotH below it.
        auto at = [&](const gpx::ProfileSample& s) {
            return platform::Point{
                box.left + 1 + static_cast<int>(std::lround(s.distance / length * plotW)),
                box.top + 1 + static_cast<int>(std::lround((high - s.elevation) / span * plotH))};
        };
        picture.selectPen(platform::Shown(platform::Pen{Line, 2}));
        const platform::Point first = at(samples.front());
        picture.moveTo(first.x, first.y);
        for (const gpx::ProfileSample& s : samples.subspan(1)) {
            const platform::Point p = at(s);
            picture.lineTo(p.x, p.y);
        }
        char text[48];
        // Only the labels are converted; the line is scaled in metres, so the units never change
        // its shape. 100 m reads "328 ft".
        const double scale = units.feet ? 1.0 / MetresPerFoot : 1.0;
        const char* heightUnit = units.feet ? "ft" : "m";
        std::snprintf(text, sizeof text, "%.0f %s", high * scale, heightUnit);
        picture.drawTextInBox(Wide(text),
                              platform::Rect{0, box.top, LeftRoom - 2, box.top + TextHeight});
        std::snprintf(text, sizeof text, "%.0f %s", low * scale, heightUnit);
        picture.drawTextInBox(Wide(text),
                              platform::Rect{0, box.bottom - TextHeight, LeftRoom - 2, box.bottom});
        // 12345 m reads "6.7 NM" or "12.3 km".
        if (units.nauticalMiles) {
            std::snprintf(text, sizeof text, "%.1f NM", length / MetresPerNauticalMile);
        } else {
            std::snprintf(text, sizeof text, "%.1f km", length / 1000.0);
        }
        picture.drawTextInBox(Wide(text), platform::Rect{box.right - 70, box.bottom + 1, box.right,
                                                         box.bottom + 1 + TextHeight});
    }
    // Put back for whatever the caller draws next on the same surface.
    picture.setBackgroundMode(previousMode);
    picture.setTextColour(previousText);
    picture.selectFont(previousFont);
    picture.selectPen(previousPen);
}

}  // namespace marvenna::map
