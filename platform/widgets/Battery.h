#pragma once
// The battery level the system reports: the power supplies of type "Battery" under a folder
// laid out as Linux's /sys/class/power_supply (one folder a supply, with the files "type",
// "capacity" in percent and "status"). No Qt.

#include <filesystem>
#include <optional>

namespace marvenna::platform {

inline constexpr const char* SystemPowerSupplyFolder = "/sys/class/power_supply";

struct BatteryLevel {
    int percent = 0;        // 0 to 100
    bool charging = false;  // status "Charging"
    bool operator==(const BatteryLevel&) const = default;
};

// The level of the batteries under `root`: with several, the mean of their capacities,
// charging while any of them charges. Nothing when no supply of type "Battery" has a
// readable capacity (a desktop, a folder that is not there).
std::optional<BatteryLevel> ReadBatteryLevel(const std::filesystem::path& root);

}  // namespace marvenna::platform
