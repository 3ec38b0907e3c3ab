#pragma once
// The contrast ratio of two colours as the Web Content Accessibility Guidelines (2.x) define
// it: (L1 + 0.05) / (L2 + 0.05) of the relative luminances, the lighter one on top, from 1
// (the same) to 21 (black and white). Text needs at least 4.5, the parts of a control that
// tell it apart from what lies around it at least 3.

#include <QColor>
#include <algorithm>
#include <cmath>

namespace marvenna::testing {

inline constexpr double TextContrast = 4.5;
inline constexpr double ControlContrast = 3.0;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double RelativeLuminance(const QColor& colour) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

inline double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace marvenna::testing
