/*
 * Holds the storage of the process-wide record and the angle factor.
 */
#include "core/NavState.h"

namespace marvenna {

NavState navState;
double DegToRad = 0.0;

}  // namespace marvenna
