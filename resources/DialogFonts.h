#pragma once
// The dialog fonts the screens are laid out in. A dialog's font also sets the size of its
// dialog unit, so a screen and the panels it hosts may measure in different units.

#include "resources/Layout.h"

namespace marvenna::resources {

inline constexpr FontSpec ComicSans14{"Comic Sans MS", 14, false};
inline constexpr FontSpec Arial14{"Arial", 14, false};
inline constexpr FontSpec System10{"System", 10, false};
inline constexpr FontSpec System8{"System", 8, false};

}  // namespace marvenna::resources
