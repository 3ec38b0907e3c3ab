#pragma once
// The program's twenty drawing objects: nine solid brushes and eleven solid pens, created once
// at start-up in a fixed order and released once before the screens are destroyed. Screens
// and renderers reach them by name (Palette::BlueBrush ...). User-interface thread only.

#include <array>
#include <cstdint>

#include "platform/drawing/Colour.h"

namespace marvenna {

class Palette {
public:
    // A brush or pen as a handle the palette owns; valid between create() and release().
    struct BrushObject {
        platform::Brush brush;
        bool live = false;
    };
    struct PenObject {
        platform::Pen pen;
        bool live = false;
    };

    // Creates the brushes (white, black, red, green, yellow, orange, blue, grey, dark grey),
    // then the pens (white 1, white 2, black 1, black 2, green 1, red 1, red 2, orange 3,
    // blue 1, blue 3, yellow 1).
    void create();
    // Releases every live object; an object already released is left alone.
    void release();

    // Counts since the program started, for the start-up checks.
    int created() const { return created_; }
    int released() const { return released_; }

    BrushObject WhiteBrush, BlackBrush, RedBrush, GreenBrush, YellowBrush, OrangeBrush, BlueBrush,
        GreyBrush, DarkGreyBrush;
    PenObject WhitePen1, WhitePen2, BlackPen1, BlackPen2, GreenPen1, RedPen1, RedPen2,
        OrangePen3, BluePen1, BluePen3, YellowPen1;

private:
    void make(BrushObject& b, platform::ColourRef colour, const char* name);
    void make(PenObject& p, platform::ColourRef colour, int width, const char* name);
    int created_ = 0;
    int released_ = 0;
};

// The process-wide palette.
extern Palette palette;

}  // namespace marvenna
