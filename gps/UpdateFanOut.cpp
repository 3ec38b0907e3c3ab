/*
 * Defines the one shared fan-out, whose slots all start empty.
 */
#include "gps/UpdateFanOut.h"

namespace marvenna::gps {

UpdateFanOut updateFanOut;

}  // namespace marvenna::gps
