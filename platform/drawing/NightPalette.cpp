/*
 * Derives night colours from day colours by three rules: fills are darkened evenly, inks are
 * brought to one common luminance, and chart colours lose most of their blue and then brightness.
 * The Shown functions apply the fill and ink rules only while a process-wide flag is set; the
 * Night functions and DimAsNightChart work regardless of it. Setting the flag repaints nothing, so
 * colours fetched earlier stay as they were.
 */
#include "platform/drawing/NightPalette.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/drawing/Surface.h"

namespace marvenna::platform {

namespace {

bool g_night = false;

constexpr double FillKept = 0.2;          // of each channel
constexpr double ChartBlueKept = 0.35;    // of the blue, cut first ...
constexpr double ChartBrightness = 0.30;  // ... then of every channel

// The sRGB curve to linear light, where luminance is a plain weighted sum; Encoded is its inverse.
double Linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t Encoded(double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    const double c =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(c * 255.0));
}

// The factor must lie within 0 to 1, or the product could leave the byte's range.
uint8_t Scaled(uint8_t channel, double factor) {
    return static_cast<uint8_t>(std::lround(channel * factor));
}

}  // namespace

bool IsNight() {
    return g_night;
}

void SetNightColours(bool night) {
    g_night = night;
}

ColourRef NightFill(ColourRef day) {
    return MakeColour(Scaled(RedOf(day), FillKept), Scaled(GreenOf(day), FillKept),
                      Scaled(BlueOf(day), FillKept));
}

// Luminance is linear in the channels, so scaling by T / luminance lands on T, and so does mixing
// in the computed share of white. Black and white therefore both end as the same grey, with T in
// each channel.
ColourRef NightInk(ColourRef day) {
    std::array<double, 3> c{Linear(RedOf(day)), Linear(GreenOf(day)), Linear(BlueOf(day))};
    const double luminance = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    constexpr double T = NightInkLuminance;
    if (luminance >= T) {
        for (double& v : c) v *= T / luminance;
    } else {
        const double toWhite = (T - luminance) / (1.0 - luminance);
        for (double& v : c) v += toWhite * (1.0 - v);
    }
    return MakeColour(Encoded(c[0]), Encoded(c[1]), Encoded(c[2]));
}

// A channel of 200 becomes 60 in red or green, but 21 in blue (200 * 0.35 * 0.30).
ColourRef NightChart(ColourRef day) {
    return MakeColour(Scaled(RedOf(day), ChartBrightness), Scaled(GreenOf(day), ChartBrightness),
                      Scaled(BlueOf(day), ChartBlueKept * ChartBrightness));
}

ColourRef ShownFill(ColourRef day) {
    return g_night ? NightFill(day) : day;
}
ColourRef ShownInk(ColourRef day) {
    return g_night ? NightInk(day) : day;
}
Brush Shown(const Brush& day) {
    return Brush{ShownFill(day.colour)};
}
Pen Shown(const Pen& day) {
    return Pen{ShownInk(day.colour), day.width};
}
ColourRef ShownDisabledInk(ColourRef day) {
    return g_night ? MakeColour(110, 110, 110) : day;
}

void DimAsNightChart(Surface& surface, const Rect& area) {
    if (surface.isEmpty())
        return;
    QImage& image = surface.image();
    // The loop below reads pixels as 32-bit values, so a palette image is converted first and
    // stays converted in the surface.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    // One table a channel: the same 256 products for every pixel.
    std::array<uint8_t, 256> red{}, blue{};
    for (int v = 0; v < 256; ++v) {
        // Green has the same factor as red and shares its table, so it can be 0 here.
        const ColourRef dimmed =
            NightChart(MakeColour(static_cast<uint8_t>(v), 0, static_cast<uint8_t>(v)));
        red[v] = RedOf(dimmed);
        blue[v] = BlueOf(dimmed);
    }
    // Clipped to the image, with right and bottom exclusive; an area wholly outside leaves the
    // loops empty.
    const int left = std::max(0, area.left), right = std::min(image.width(), area.right);
    const int top = std::max(0, area.top), bottom = std::min(image.height(), area.bottom);
    for (int y = top; y < bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = left; x < right; ++x) {
            const QRgb p = row[x];
            // qRgb makes the pixel opaque. Dimming accumulates: a second pass over the same area
            // takes a red of 200 from 60 to 18.
            row[x] = qRgb(red[qRed(p)], red[qGreen(p)], blue[qBlue(p)]);
        }
    }
}

}  // namespace marvenna::platform
