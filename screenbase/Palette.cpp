/*
 * Fills the program's twenty drawing objects and retires them again. create() sends each one
 * through the make() overload for its kind, which builds the platform object, marks it live,
 * counts it and reports a step. release() walks the same twenty, clears the live marks and reports
 * once at the end. The two counters are never reset, so after one create() and one release() each
 * stands at 20.
 */
#include "screenbase/Palette.h"

#include <string>

#include "screenbase/Lifecycle.h"

namespace marvenna {

Palette palette;
LifecycleObserver* lifecycleObserver = nullptr;

namespace {

// Colour references as the tables give them (0x00BBGGRR).
constexpr platform::ColourRef White = 0xFFFFFF;
constexpr platform::ColourRef Black = 0x000000;
constexpr platform::ColourRef Red = 0x0000FF;
constexpr platform::ColourRef Green = 0x00FF00;
constexpr platform::ColourRef Yellow = 0x00FFFF;
// The low byte is red, so this is red 0xFD, green 0x94 and blue 0x27.
constexpr platform::ColourRef Orange = 0x2794FD;
constexpr platform::ColourRef Blue = 0xFF0000;
constexpr platform::ColourRef Grey = 0xC0C0C8;
constexpr platform::ColourRef DarkGrey = 0x404040;

}  // namespace

// Counts without looking at `live`, so a second create() with no release() between would take
// created() to 40 and leave only 20 objects to release.
void Palette::make(BrushObject& b, platform::ColourRef colour, const char* name) {
    b.brush = platform::Brush{colour};
    b.live = true;
    ++created_;
    ReportStep(std::string("create ") + name);
}

void Palette::make(PenObject& p, platform::ColourRef colour, int width, const char* name) {
    p.pen = platform::Pen{colour, width};
    p.live = true;
    ++created_;
    ReportStep(std::string("create ") + name);
}

void Palette::create() {
    make(WhiteBrush, White, "WhiteBrush");
    make(BlackBrush, Black, "BlackBrush");
    make(RedBrush, Red, "RedBrush");
    make(GreenBrush, Green, "GreenBrush");
    make(YellowBrush, Yellow, "YellowBrush");
    make(OrangeBrush, Orange, "OrangeBrush");
    make(BlueBrush, Blue, "BlueBrush");
    make(GreyBrush, Grey, "GreyBrush");
    make(DarkGreyBrush, DarkGrey, "DarkGreyBrush");
    make(WhitePen1, White, 1, "WhitePen1");
    make(WhitePen2, White, 2, "WhitePen2");
    make(BlackPen1, Black, 1, "BlackPen1");
    make(BlackPen2, Black, 2, "BlackPen2");
    make(GreenPen1, Green, 1, "GreenPen1");
    make(RedPen1, Red, 1, "RedPen1");
    make(RedPen2, Red, 2, "RedPen2");
    make(OrangePen3, Orange, 3, "OrangePen3");
    make(BluePen1, Blue, 1, "BluePen1");
    make(BluePen3, Blue, 3, "BluePen3");
    make(YellowPen1, Yellow, 1, "YellowPen1");
}

void Palette::release() {
    // An object added to create() has to be listed here or below as well, or released() falls
    // behind created().
    BrushObject* brushes[] = {&WhiteBrush,  &BlackBrush, &RedBrush,  &GreenBrush,   &YellowBrush,
                              &OrangeBrush, &BlueBrush,  &GreyBrush, &DarkGreyBrush};
    PenObject* pens[] = {&WhitePen1, &WhitePen2,  &BlackPen1, &BlackPen2, &GreenPen1, &RedPen1,
                         &RedPen2,   &OrangePen3, &BluePen1,  &BluePen3,  &YellowPen1};
    for (BrushObject* b : brushes) {
        // The mark keeps a repeated release() from counting twice. The brush itself stays in its
        // member; only the mark changes.
        if (!b->live) continue;
        b->live = false;
        ++released_;
    }
    for (PenObject* p : pens) {
        if (!p->live) continue;
        p->live = false;
        ++released_;
    }
    ReportStep("release palette");
}

}  // namespace marvenna
