#pragma once
// Colours as the program's tables give them: 32-bit references 0x00BBGGRR (red in the low
// byte).

#include <cstdint>

namespace marvenna::platform {

using ColourRef = uint32_t;

constexpr ColourRef MakeColour(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<ColourRef>(red) | (static_cast<ColourRef>(green) << 8) |
           (static_cast<ColourRef>(blue) << 16);
}
constexpr uint8_t RedOf(ColourRef c) {
    return static_cast<uint8_t>(c & 0xFF);
}
constexpr uint8_t GreenOf(ColourRef c) {
    return static_cast<uint8_t>((c >> 8) & 0xFF);
}
constexpr uint8_t BlueOf(ColourRef c) {
    return static_cast<uint8_t>((c >> 16) & 0xFF);
}

// The colours the platform's own drawing (bars, boxes, prompts, controls) names, in one
// table; the screens take theirs from the shell's Palette.
inline constexpr ColourRef Black = MakeColour(0, 0, 0);
inline constexpr ColourRef White = MakeColour(0xFF, 0xFF, 0xFF);
inline constexpr ColourRef ShadeGrey = MakeColour(0x80, 0x80, 0x80);  // around boxes and prompts
inline constexpr ColourRef TaskBarBlue =
    MakeColour(0x10, 0x2C, 0x6C);  // the task bar, a pressed tool

}  // namespace marvenna::platform

namespace marvenna::platform {

// Drawing objects as plain values; the Palette of the shell holds the program's twenty.
struct Brush {
    ColourRef colour = 0;
    friend bool operator==(const Brush&, const Brush&) = default;
};

struct Pen {
    ColourRef colour = 0;
    int width = 1;  // [px]
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Font {
    const char* face = "System";  // "Comic Sans MS", "Arial", "Tahoma", "System"
    int pixelHeight = 12;         // [px]
    bool bold = false;
    bool operator==(const Font&) const = default;  // the face by its pointer: the constants
};

}  // namespace marvenna::platform
