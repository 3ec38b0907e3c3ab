#pragma once
// Positions files are replaced whole, through the one atomic replace of the core: a failed or
// interrupted write leaves the former file as it was. No Qt.

#include "core/ReplaceFile.h"

namespace marvenna::recording {

using marvenna::ReplaceFileAtomically;

}  // namespace marvenna::recording
