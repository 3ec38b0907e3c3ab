/*
 * Defines each caption text once and pairs it with an id, so StringOf and the menu tables lead to
 * the same character arrays.
 */
#include "resources/Strings.h"

#include "resources/Layout.h"
#include "resources/Tables.h"

namespace marvenna::resources {

namespace strings {
const char MapMenuText[] = "Map";
const char TrackMenuText[] = "Trk";
const char WaypointMenuText[] = "Wpt";
const char ReturnText[] = "return";
}  // namespace strings

namespace {
// StringOf scans this in order: 32792 matches at the third entry and yields "return".
constexpr StringEntry kStrings[] = {
    {strings::MapMenu, strings::MapMenuText},
    {strings::TrackMenu, strings::TrackMenuText},
    {strings::Return, strings::ReturnText},
    {strings::WaypointMenu, strings::WaypointMenuText},
};
}  // namespace

std::span<const StringEntry> StringTable() {
    return kStrings;
}

}  // namespace marvenna::resources
