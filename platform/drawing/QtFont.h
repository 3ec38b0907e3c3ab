#pragma once
// Fonts of the program as Qt fonts, for the platform and the drawing code.

#include <QFont>

#include "platform/drawing/Colour.h"
#include "resources/Layout.h"

namespace marvenna::platform {

// The display's resolution, which turns point sizes into pixels. [dpi]
inline constexpr int DeviceDpi = 96;

// A dialog font: `pointSize` at 96 dpi gives the character height (without the internal
// leading) in pixels, rounded: 8 pt -> 11 px, 10 pt -> 13 px, 14 pt -> 19 px.
QFont DialogQFont(const resources::FontSpec& spec);

// A drawing font: `pixelHeight` is the character cell height (ascent + descent), as the
// handheld's positive font heights; the largest Qt pixel size whose cell fits is taken.
QFont ToQFont(const Font& font);

// The character cell height (ascent + descent) [px] as the handheld measured it: from the
// face's Windows ascent and descent (OS/2 table), each scaled and rounded; the face's other
// metrics when it has no such table.
int CellHeight(const QFont& font);

// Antialiasing stays off so that glyph pixels are the same on every machine.
QFont WithoutAntialias(QFont font);

}  // namespace marvenna::platform
