#include "hsi/HsiRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Windows1252.h"

namespace marvenna::hsi {

using platform::Point;
using platform::Rect;
using platform::Surface;

namespace {

constexpr int Centre = 120;  // [px] both axes

// Card geometry [px].
constexpr int TickInner = 105;
constexpr int TickOuter = 120;
constexpr double LabelRadius = 112.0;
constexpr double LabelLeft = 114.0;  // box left = trunc(112 sin a + 114)
constexpr double LabelTop = 111.0;   // box top = trunc(111 - 112 cos a)
constexpr int NumberBoxWidth = 19;
constexpr int LetterBoxWidth = 15;
constexpr int LabelBoxHeight = 15;

// Course pointer [px], [deg].
constexpr double CoursePointerTip = 105.0;
constexpr double CoursePointerBase = 90.0;
constexpr int CoursePointerHalfAngle = 4;

// Deviation arrow [px], [deg].
constexpr double ArrowDistance = 60.0;
constexpr double ArrowPixelsPerDegree = 5.0;
constexpr int32_t ArrowFullScale = 10;  // [deg] of deviation
constexpr double ArrowSide = 30.0;
constexpr int ArrowHalfAngle = 14;

// Glide slope scale [px]; the marker moves 1 px per tenth of a degree.
constexpr int ScaleLeft = 162;
constexpr int ScaleRight = 179;
constexpr int32_t GlideSlopeFullScale = 40;  // [0.1 deg]
constexpr int32_t GlideSlopeOnCentre = 3;    // [0.1 deg] |g| below this is on centre
constexpr int ScaleTicks[] = {80, 90, 100, 110, 130, 140, 150, 160};

// Satellite view [px].
constexpr int SatelliteRadius = 6;
constexpr int SkyRadius = 120;

// Letter colours of the card.
constexpr platform::ColourRef NorthColour = 0x0000FF;  // red
constexpr platform::ColourRef EastColour = 0x00FF00;   // green
constexpr platform::ColourRef SouthColour = 0xFF0000;  // blue
constexpr platform::ColourRef WestColour = 0x00FF00;   // green

double Rad(double degrees) {
    return degrees * DegToRad;
}

// Truncation towards zero, as every conversion of the drawing does.
int Trunc(double value) {
    return static_cast<int>(value);
}

// Damaged fields reach the drawing as any 32-bit value (a course of 2147483647, an azimuth
// of -2147483648), so no difference of two of them may be taken in 32 bits.
// An angle difference a - b [deg]: exact while within a hundred turns, so that every sane
// input draws as computed; beyond, reduced modulo 360 (the same direction), which keeps
// the sums that follow (p + 4, r + 90) far from overflow.
constexpr int64_t ExactAngleRange = 36000;
int32_t AngleDifference(int32_t a, int32_t b) {
    const int64_t d = static_cast<int64_t>(a) - b;
    if (d > -ExactAngleRange && d < ExactAngleRange)
        return static_cast<int32_t>(d);
    return static_cast<int32_t>(d % 360);
}

// A course [deg] brought into 0..359; 0..359 itself stays as it is.
int32_t Course360(int32_t course) {
    const int32_t c = course % 360;
    return c < 0 ? c + 360 : c;
}

// A pixel coordinate from a real that may lie anywhere (a damaged elevation puts a satellite
// millions of pixels out): truncated towards zero within +-PixelLimit, NaN at 0, so that
// the boxes around it (x +- 6) stay defined. Inside the limit it is Trunc.
constexpr double PixelLimit = 1 << 24;
int PixelTrunc(double value) {
    if (std::isnan(value))
        return 0;
    return Trunc(std::clamp(value, -PixelLimit, PixelLimit));
}

// A point at screen angle `degrees` and `radius` from the centre.
Point Polar(double degrees, double radius) {
    const double a = Rad(degrees);
    return {Trunc(Centre + radius * std::sin(a)), Trunc(Centre - radius * std::cos(a))};
}

void UseFont(Surface& surface, const platform::Font& font) {
    const platform::Font& now = surface.font();
    if (now.pixelHeight != font.pixelHeight || now.bold != font.bold ||
        std::strcmp(now.face, font.face) != 0)
        surface.selectFont(font);
}

void Line(Surface& surface, int x0, int y0, int x1, int y1) {
    surface.moveTo(x0, y0);
    surface.lineTo(x1, y1);
}

// The decimal text of a small non-negative number, without allocating.
std::u16string_view NumberText(int value, char16_t (&room)[12]) {
    char16_t digits[12];
    int n = 0;
    unsigned v = static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 11);
    for (int i = 0; i < n; ++i) room[i] = digits[n - 1 - i];
    return {room, static_cast<size_t>(n)};
}

// Deviation of the bearing from the OBS course [deg], brought into -180..180.
int32_t CourseDeviation(const InstrumentInputs& in) {
    if (!in.obsActive)
        return 0;
    int32_t dev = AngleDifference(in.bearing, in.obsCourse);
    if (dev > 180)
        dev -= 360;
    else if (dev < -180)
        dev += 360;
    return dev;
}

void DrawCoursePointer(Surface& surface, const InstrumentInputs& in, int32_t dev) {
    const int32_t p =
        in.obsActive ? AngleDifference(in.obsCourse, in.course) : AngleDifference(0, in.course);
    const Point corners[] = {
        Polar(p, CoursePointerTip),
        Polar(p + CoursePointerHalfAngle, CoursePointerBase),
        Polar(p - CoursePointerHalfAngle, CoursePointerBase),
    };
    surface.selectBrush(dev == 0 ? in.look.onCentre : in.look.offCentre);
    surface.polygon(corners);
}

void DrawBearingPointer(Surface& surface, const InstrumentInputs& in) {
    if (in.pointerOutline == nullptr)
        return;
    const double r = Rad(AngleDifference(in.bearing, in.course));
    Point corners[4];
    for (size_t i = 0; i < std::size(corners); ++i) {
        const PolarPoint& corner = (*in.pointerOutline)[i];
        corners[i] = {Trunc(corner.radius * std::sin(corner.angle + r) + Centre),
                      Trunc(Centre - corner.radius * std::cos(corner.angle + r))};
    }
    surface.selectBrush(in.pointerBrush);
    surface.polygon(corners);
}

void DrawDeviationArrow(Surface& surface, const InstrumentInputs& in, int32_t dev) {
    if (dev > ArrowFullScale)
        dev = ArrowFullScale;
    else if (dev < -ArrowFullScale)
        dev = -ArrowFullScale;
    const int32_t r = AngleDifference(in.bearing, in.course);  // [deg]
    const int a = Trunc(-ArrowDistance * std::sin(Rad(r)));
    const int bv = Trunc(ArrowDistance * std::cos(Rad(r)));
    const int s = Trunc(std::sin(Rad(r + 90)) * ArrowPixelsPerDegree * dev);
    const int c = Trunc(std::cos(Rad(r + 90)) * ArrowPixelsPerDegree * dev);
    const int x0 = Centre - a + s;
    const int y0 = Centre - bv - c;
    const Point corners[] = {
        {x0, y0},
        {x0 - Trunc(ArrowSide * std::sin(Rad(r + ArrowHalfAngle))),
         y0 - Trunc(-ArrowSide * std::cos(Rad(r + ArrowHalfAngle)))},
        {x0 - Trunc(ArrowSide * std::sin(Rad(r - ArrowHalfAngle))),
         y0 - Trunc(-ArrowSide * std::cos(Rad(r - ArrowHalfAngle)))},
    };
    surface.selectPen(in.look.thinPen);
    surface.selectBrush(dev == 0 ? in.look.onCentre : in.look.offCentre);
    surface.polygon(corners);
}

void DrawGlideSlope(Surface& surface, const InstrumentInputs& in) {
    int32_t g =
        GlideSlopeDeviation(in.altitude, in.targetAltitude, in.targetDistance, in.glideSlopeTenths);
    if (g > GlideSlopeFullScale)
        g = GlideSlopeFullScale;
    else if (g < -GlideSlopeFullScale)
        g = -GlideSlopeFullScale;

    surface.selectPen(in.look.thickPen);
    for (int y : ScaleTicks) Line(surface, ScaleLeft, y, ScaleRight, y);
    surface.selectPen(in.look.centreLine);
    Line(surface, ScaleLeft, Centre, ScaleRight, Centre);
    surface.selectPen(in.look.thinPen);

    const Point marker[] = {
        {179, 120 + g}, {184, 115 + g}, {194, 115 + g}, {194, 125 + g}, {184, 125 + g},
    };
    const bool onCentre = g < GlideSlopeOnCentre && g > -GlideSlopeOnCentre;
    surface.selectBrush(onCentre ? in.look.onCentre : in.look.offCentre);
    surface.polygon(marker);
}

// One card label: the text of v = bearing / 10, its colour and the width of its box.
struct CardLabel {
    std::u16string_view text;
    platform::ColourRef colour = 0;
    int boxWidth = 0;
};

CardLabel CardLabelOf(int32_t v, const HsiLook& look, char16_t (&room)[12]) {
    if (v % 9 != 0)
        return {NumberText(v, room), look.drawText, NumberBoxWidth};
    switch (v) {
        case 9:
            return {u"O", EastColour, LetterBoxWidth};
        case 18:
            return {u"S", SouthColour, LetterBoxWidth};
        case 27:
            return {u"W", WestColour, LetterBoxWidth};
        default:
            return {u"N", NorthColour, LetterBoxWidth};
    }
}

// The label of v drawn as text in its box at (e, t); leaves the text colour at drawText.
void DrawLabelText(Surface& surface, const HsiLook& look, int32_t v, int e, int t) {
    char16_t room[12];
    const CardLabel label = CardLabelOf(v, look, room);
    surface.setTextColour(label.colour);
    surface.drawTextInBox(label.text, Rect{e, t, e + label.boxWidth, t + LabelBoxHeight});
    surface.setTextColour(look.drawText);
}

// The card labels drawn once per look and kept as pictures: each label's pixels as
// drawTextInBox sets them (its cell's background and its glyphs), cut out of a scratch image
// and copied to their places with copyTransparent, which gives the same pixels as drawing the
// text there. Only a label whose pixels do not depend on what lies under them is kept (no
// blending, nothing cut off by the scratch image); any other is drawn as text.
struct LabelStamp {
    bool exact = false;
    int dx = 0;                           // [px] left of the picture from the box's left
    int dy = 0;                           // [px] top of the picture from the box's top
    platform::ColourRef transparent = 0;  // the picture's colour where the label sets nothing
    Surface pixels;
};

const char* FaceOf(const platform::Font& font) {
    return font.face != nullptr ? font.face : "";
}

struct CardLabelStamps {
    // What the pictures depend on.
    std::string face;
    int pixelHeight = 0;
    bool bold = false;
    platform::ColourRef drawText = 0;
    platform::ColourRef drawBack = 0;
    platform::BackgroundMode mode = platform::BackgroundMode::Opaque;
    // Labels by v / 3, v = 0, 3, ..., 33.
    std::array<LabelStamp, 12> labels;

    bool fits(const HsiLook& look, platform::BackgroundMode m) const {
        return face == FaceOf(look.font) && pixelHeight == look.font.pixelHeight &&
               bold == look.font.bold && drawText == look.drawText && drawBack == look.drawBack &&
               mode == m;
    }
};

// The scratch image of a label: its box at (ScratchBoxX, ScratchBoxY), room around it for
// glyphs that reach out of the box [px].
constexpr int ScratchWidth = 80;
constexpr int ScratchHeight = 72;
constexpr int ScratchBoxX = 30;
constexpr int ScratchBoxY = 24;

LabelStamp MakeStamp(const HsiLook& look, platform::BackgroundMode mode, int32_t v) {
    char16_t room[12];
    const CardLabel label = CardLabelOf(v, look, room);
    // The label drawn twice, over two different backgrounds: a pixel it sets differs from
    // the background in at least one of them, and reads the same in both unless it depends
    // on what was under it.
    constexpr platform::ColourRef Grounds[2] = {0x030201, 0xFCFDFE};
    Surface scratch[2];
    for (int i = 0; i < 2; ++i) {
        scratch[i] = Surface(ScratchWidth, ScratchHeight);
        scratch[i].fillRect(Rect{0, 0, ScratchWidth, ScratchHeight}, {Grounds[i]});
        scratch[i].selectFont(look.font);
        scratch[i].setTextColour(label.colour);
        scratch[i].setTextBackground(look.drawBack);
        scratch[i].setBackgroundMode(mode);
        scratch[i].drawTextInBox(label.text,
                                 Rect{ScratchBoxX, ScratchBoxY, ScratchBoxX + label.boxWidth,
                                      ScratchBoxY + LabelBoxHeight});
    }
    LabelStamp stamp;
    int left = ScratchWidth, top = ScratchHeight, right = -1, bottom = -1;
    std::vector<platform::ColourRef> colours;
    for (int y = 0; y < ScratchHeight; ++y) {
        for (int x = 0; x < ScratchWidth; ++x) {
            const platform::ColourRef p0 = scratch[0].pixel(x, y);
            const platform::ColourRef p1 = scratch[1].pixel(x, y);
            if (p0 == Grounds[0] && p1 == Grounds[1])
                continue;
            if (p0 != p1)
                return stamp;  // blended with the background
            if (x == 0 || y == 0 || x == ScratchWidth - 1 || y == ScratchHeight - 1) {
                return stamp;  // may go on beyond the scratch image
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (std::find(colours.begin(), colours.end(), p0) == colours.end()) {
                colours.push_back(p0);
            }
        }
    }
    if (right < 0) {  // nothing drawn at all
        stamp.exact = true;
        return stamp;
    }
    // A colour the label does not use stands for "nothing here".
    platform::ColourRef transparent = 0x000001;
    while (std::find(colours.begin(), colours.end(), transparent) != colours.end()) {
        ++transparent;
    }
    stamp.pixels = Surface(right - left + 1, bottom - top + 1);
    stamp.pixels.fillRect(Rect{0, 0, right - left + 1, bottom - top + 1}, {transparent});
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const platform::ColourRef p0 = scratch[0].pixel(x, y);
            if (p0 == Grounds[0] && scratch[1].pixel(x, y) == Grounds[1])
                continue;
            stamp.pixels.setPixel(x - left, y - top, p0);
        }
    }
    stamp.dx = left - ScratchBoxX;
    stamp.dy = top - ScratchBoxY;
    stamp.transparent = transparent;
    stamp.exact = true;
    return stamp;
}

platform::BackgroundMode BackgroundModeOf(Surface& surface) {
    const platform::BackgroundMode mode =
        surface.setBackgroundMode(platform::BackgroundMode::Opaque);
    surface.setBackgroundMode(mode);
    return mode;
}

// The labels of a look, made on first use. A few looks are kept (the program has a day and
// a night scheme); beyond that the oldest goes.
const CardLabelStamps& StampsFor(const HsiLook& look, platform::BackgroundMode mode) {
    constexpr size_t KeptLooks = 4;
    static std::vector<std::unique_ptr<CardLabelStamps>> kept;
    for (const auto& stamps : kept) {
        if (stamps->fits(look, mode))
            return *stamps;
    }
    if (kept.size() == KeptLooks)
        kept.erase(kept.begin());
    auto stamps = std::make_unique<CardLabelStamps>();
    stamps->face = FaceOf(look.font);
    stamps->pixelHeight = look.font.pixelHeight;
    stamps->bold = look.font.bold;
    stamps->drawText = look.drawText;
    stamps->drawBack = look.drawBack;
    stamps->mode = mode;
    for (int32_t v = 0; v < 36; v += 3) {
        stamps->labels[static_cast<size_t>(v / 3)] = MakeStamp(look, mode, v);
    }
    kept.push_back(std::move(stamps));
    return *kept.back();
}

}  // namespace

PointerOutline BuildPointerOutline() {
    const double pi = 4.0 * std::atan(1.0);
    // Corners in a y-up frame centred on the image centre [px].
    constexpr double corners[4][2] = {{0, 103}, {15, -90}, {0, -80}, {-15, -90}};
    PointerOutline outline{};
    for (size_t i = 0; i < outline.size(); ++i) {
        const double x = corners[i][0];
        const double y = corners[i][1];
        double theta = std::atan(x / y);
        if (y < 0 && x >= 0)
            theta += pi;
        else if (y < 0 && x < 0)
            theta -= pi;
        outline[i] = {theta, std::sqrt(x * x + y * y)};
    }
    return outline;
}

int32_t GlideSlopeDeviation(int32_t altitude, int32_t targetAltitude, int32_t targetDistance,
                            int32_t glideSlopeTenths) {
    if (targetDistance == 0)
        return 0;
    const float height = static_cast<float>(static_cast<int64_t>(altitude) - targetAltitude);
    const float distance = static_cast<float>(targetDistance);
    const float ratio = height / distance;
    const double elevation = std::atan(static_cast<double>(ratio)) / DegToRad;  // [deg]
    const int64_t g = static_cast<int64_t>(Trunc(10.0 * elevation)) - glideSlopeTenths;
    return static_cast<int32_t>(std::clamp<int64_t>(g, INT32_MIN, INT32_MAX));
}

void DrawCardTicks(Surface& surface, const HsiLook& look, int32_t course) {
    course = Course360(course);  // so that course + k + off cannot overflow
    surface.selectPen(look.thickPen);
    const int32_t k = 10 - course % 10;
    for (int32_t off = 0; off <= 80; off += 10) {
        const int32_t b = course + k + off;
        if ((b / 10) % 3 == 0)
            continue;  // a label goes there
        const double a = Rad(k + off);
        const int sI = Trunc(TickInner * std::sin(a));
        const int cI = Trunc(TickInner * std::cos(a));
        const int sO = Trunc(TickOuter * std::sin(a));
        const int cO = Trunc(TickOuter * std::cos(a));
        // The mark and its copies 90, 180 and 270 degrees further clockwise.
        const int ticks[4][4] = {
            {sI, cI, sO, cO}, {cI, -sI, cO, -sO}, {-sI, -cI, -sO, -cO}, {-cI, sI, -cO, sO}};
        for (const auto& t : ticks)
            Line(surface, Centre + t[0], Centre - t[1], Centre + t[2], Centre - t[3]);
    }
}

void DrawCardLabels(Surface& surface, const HsiLook& look, int32_t course) {
    course = Course360(course);  // no overflow in course + k + off, no negative label
    const CardLabelStamps& stamps = StampsFor(look, BackgroundModeOf(surface));
    UseFont(surface, look.font);
    surface.setTextColour(look.drawText);
    surface.setTextBackground(look.drawBack);
    const int32_t k = 30 - course % 30;
    for (int32_t off = 0; off <= 330; off += 30) {
        const int32_t b = course + k + off;
        const int32_t v = (b / 10) % 36;
        const double a = Rad(k + off);
        const int e = Trunc(LabelRadius * std::sin(a) + LabelLeft);
        const int t = Trunc(LabelTop - LabelRadius * std::cos(a));
        if (v >= 0 && v < 36) {
            const LabelStamp& stamp = stamps.labels[static_cast<size_t>(v / 3)];
            if (stamp.exact) {
                surface.copyTransparent(e + stamp.dx, t + stamp.dy, stamp.pixels.width(),
                                        stamp.pixels.height(), stamp.pixels, 0, 0,
                                        stamp.transparent);
                continue;
            }
        }
        DrawLabelText(surface, look, v, e, t);
    }
}

void DrawInstrument(Surface& surface, const InstrumentInputs& in) {
    surface.fillRect(Rect{0, 0, ImageSize, ImageSize}, in.look.background);

    surface.selectPen(in.look.thinPen);
    Line(surface, 120, 15, 120, 225);
    Line(surface, 15, 120, 225, 120);

    surface.setTextColour(in.look.drawText);
    surface.setTextBackground(in.look.drawBack);
    surface.selectPen(in.look.thickPen);
    DrawCardTicks(surface, in.look, in.course);
    DrawCardLabels(surface, in.look, in.course);

    surface.selectPen(in.look.thinPen);
    const int32_t dev = CourseDeviation(in);
    DrawCoursePointer(surface, in, dev);
    if (in.bearingActive)
        DrawBearingPointer(surface, in);
    if (in.obsActive)
        DrawDeviationArrow(surface, in, dev);
    if (in.glideSlopeActive)
        DrawGlideSlope(surface, in);
}

const platform::ColourRef ConstellationColours[ConstellationCount] = {
    0x000000E0,  // GPS: red, the colour of a used satellite in the GP view
    0x0000A000,  // GLONASS: green
    0x00E06000,  // Galileo: blue
    0x000080FF,  // BeiDou: orange
    0x00C000C0,  // QZSS: purple
    0x00808000,  // NavIC: teal
    0x00808080,  // other: grey
};

namespace {

// The multi-GNSS satellites, each in its constellation's colour: filled when used, a ring of
// that colour around the background when not; then one line along the bottom edge naming
// the constellations shown, each in its colour.
template <typename Place>
void DrawGnssSatellites(Surface& surface, const SkyInputs& in, Place&& place) {
    bool shown[ConstellationCount] = {};
    for (GnssSatellite& sat : in.gnss) {
        if (sat.entry.prn == 0)
            continue;
        const int c = static_cast<int>(sat.system);
        shown[c] = true;
        const Rect box = place(sat.entry);
        surface.selectPen(platform::Pen{ConstellationColours[c], 2});
        surface.selectBrush(sat.entry.used ? platform::Brush{ConstellationColours[c]}
                                           : in.look.background);
        surface.ellipse(box);
    }
    surface.selectPen(in.look.thinPen);

    platform::Font legendFont = in.look.font;
    legendFont.pixelHeight = 13;
    UseFont(surface, legendFont);
    int width = 0;
    for (int c = 0; c < ConstellationCount; ++c) {
        if (shown[c])
            width += surface.textWidth(FromWindows1252(ConstellationNames[c])) + 6;
    }
    int x = (ImageSize - width) / 2;
    const int top = ImageSize - surface.fontCellHeight() - 1;
    for (int c = 0; c < ConstellationCount; ++c) {
        if (!shown[c])
            continue;
        const std::u16string name = FromWindows1252(ConstellationNames[c]);
        const int w = surface.textWidth(name);
        surface.setTextColour(ConstellationColours[c]);
        surface.drawTextInBox(name, Rect{x, top, x + w, ImageSize});
        x += w + 6;
    }
    surface.setTextColour(in.look.drawText);
    UseFont(surface, in.look.font);
}

}  // namespace

void DrawSatelliteView(Surface& surface, const SkyInputs& in) {
    const HsiLook& look = in.look;
    surface.fillRect(Rect{0, 0, ImageSize, ImageSize}, look.background);
    surface.selectBrush(look.background);
    surface.selectPen(look.thinPen);
    // The 0, 30 and 60 degree elevation rings.
    surface.ellipse(Rect{0, 0, 239, 239});
    surface.ellipse(Rect{40, 40, 199, 199});
    surface.ellipse(Rect{80, 80, 159, 159});

    UseFont(surface, look.font);
    surface.setTextColour(look.drawText);
    surface.setTextBackground(look.drawBack);
    surface.selectPen(look.thickPen);
    surface.drawTextInBox(u"0", Rect{110, 2, 130, 17});
    surface.drawTextInBox(u"30", Rect{110, 42, 130, 57});
    surface.drawTextInBox(u"60", Rect{110, 82, 130, 97});
    if (in.northUp) {
        surface.drawTextInBox(u"N", Rect{0, 0, 20, 15});
        surface.drawTextInBox(u"N", Rect{219, 0, 239, 15});
    }

    // Where a satellite goes, kept in the entry.
    auto place = [&](SatelliteEntry& sat) {
        int32_t az = sat.azimuth;
        if (!in.northUp) {
            az = AngleDifference(sat.azimuth, in.course);
            if (az < 0)
                az += 360;
        }
        const int64_t rho = ((90 - static_cast<int64_t>(sat.elevation)) * SkyRadius) / 90;
        const double a = Rad(az);
        // The one output of a renderer that goes back into shared state: where each
        // satellite was drawn is kept in navState's entry, as the satellite table defines it.
        sat.skyX = PixelTrunc(static_cast<double>(rho) * std::sin(a) + Centre);
        sat.skyY = PixelTrunc(Centre - static_cast<double>(rho) * std::cos(a));
        return Rect{sat.skyX - SatelliteRadius, sat.skyY - SatelliteRadius,
                    sat.skyX + SatelliteRadius, sat.skyY + SatelliteRadius};
    };

    surface.selectPen(look.thinPen);
    if (in.multiGnss) {
        DrawGnssSatellites(surface, in, place);
        return;
    }
    const size_t count = std::min(in.satellites.size(), static_cast<size_t>(SatelliteCount));
    for (SatelliteEntry& sat : in.satellites.first(count)) {
        if (sat.prn == 0)
            break;
        const Rect box = place(sat);
        surface.selectBrush(sat.used ? look.usedSatellite : look.background);
        surface.ellipse(box);
    }
}

}  // namespace marvenna::hsi
