/*
 * Turns a control's table row into one readable line for failure messages, with PrintTo calling
 * KindName for the kind; googletest finds PrintTo through the namespace of its argument, so it has
 * to stay in that of ControlLayout.
 */
#pragma once
// Printers so that a failing check shows the control or screen as data.

#include <ostream>

#include "resources/Layout.h"

namespace marvenna::resources {

inline const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
            return "PushButton";
        case ControlKind::CheckBox:
            return "CheckBox";
        case ControlKind::AutoCheckBox:
            return "AutoCheckBox";
        case ControlKind::Edit:
            return "Edit";
        case ControlKind::Label:
            return "Label";
        case ControlKind::GroupBox:
            return "GroupBox";
        case ControlKind::ListBox:
            return "ListBox";
        case ControlKind::DropDownList:
            return "DropDownList";
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // about a new kind that has no case.
    return "?";
}

inline void PrintTo(const ControlLayout& c, std::ostream* os) {
    *os << "{id " << c.id << ", " << KindName(c.kind) << ", \"" << (c.text ? c.text : "(null)")
        << "\", at " << c.x << "," << c.y << " " << c.width << "x" << c.height << ", style 0x"
        << std::hex << c.style << std::dec << "}";
}

}  // namespace marvenna::resources
