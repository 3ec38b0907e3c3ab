/*
 * Draws every marker whose centre lies inside the area as a filled diamond with its label beside
 * it. Font, text colours and background mode are set once and put back at the end; pen and brush
 * are chosen and put back for each marker, so the surface keeps the caller's settings. All colours
 * pass through the night palette's functions first.
 */
#include "map/TeamLayer.h"

#include "platform/drawing/NightPalette.h"

namespace marvenna::map {
namespace {

constexpr platform::ColourRef Live = platform::MakeColour(160, 0, 160);     // purple
constexpr platform::ColourRef Stale = platform::MakeColour(128, 128, 128);  // grey
constexpr platform::ColourRef Followed = platform::MakeColour(0, 160, 0);   // green
constexpr platform::ColourRef LabelBack = platform::MakeColour(255, 255, 255);
constexpr int LabelGap = 3;  // [px] between the diamond and its label

}  // namespace

void DrawTeamMarkers(platform::Surface& area, std::span<const TeamMarker> markers) {
    const platform::Font labelFont{"Tahoma", 11, false};
    const platform::Font previousFont = area.selectFont(labelFont);
    const platform::ColourRef previousText = area.setTextColour(platform::ShownInk(0));
    const platform::ColourRef previousBack = area.setTextBackground(platform::ShownFill(LabelBack));
    const platform::BackgroundMode previousMode =
        area.setBackgroundMode(platform::BackgroundMode::Opaque);
    for (const TeamMarker& m : markers) {
        if (m.x < 0 || m.y < 0 || m.x >= area.width() || m.y >= area.height())
            continue;
        const platform::ColourRef fill = m.stale ? Stale : Live;
        const platform::Pen previousPen = area.selectPen(
            platform::Shown(platform::Pen{m.followed ? Followed : fill, m.followed ? 3 : 1}));
        const platform::Brush previousBrush =
            area.selectBrush(platform::Shown(platform::Brush{fill}));
        const int r = TeamMarkerRadius;
        const platform::Point diamond[] = {
            {m.x, m.y - r}, {m.x + r, m.y}, {m.x, m.y + r}, {m.x - r, m.y}};
        area.polygon(diamond);
        area.selectBrush(previousBrush);
        area.selectPen(previousPen);
        area.setTextColour(platform::ShownInk(m.stale ? Stale : 0));
        const int width = area.textWidth(m.label);
        const int height = area.fontCellHeight();
        // At x = 100 the label starts at 100 + 5 + 3 = 108; moved to the left side, it ends at 92.
        int left = m.x + r + LabelGap;
        if (left + width > area.width())
            left = m.x - r - LabelGap - width;
        area.drawTextInBox(m.label, platform::Rect{left, m.y - height / 2, left + width,
                                                   m.y - height / 2 + height});
    }
    area.setBackgroundMode(previousMode);
    area.setTextBackground(previousBack);
    area.setTextColour(previousText);
    area.selectFont(previousFont);
}

}  // namespace marvenna::map
