// Any bytes as a battery's "type", "capacity" and "status" files (the input cut at its first
// two zero bytes), read as the task bar reads /sys/class/power_supply: no level, or one from
// 0 to 100 of a supply whose type reads "Battery".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/widgets/Battery.h"

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The supply folder of the run, removed at its end.
struct SupplyFolder {
    SupplyFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-battery-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        std::filesystem::create_directories(path / "BAT0");
    }
    ~SupplyFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

const std::filesystem::path& Folder() {
    static const SupplyFolder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3];
    for (int i = 0; i < 2; ++i) {
        const size_t cut = input.find('\0');
        parts[i] = input.substr(0, cut);
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    }
    parts[2] = input;
    const char* names[3] = {"type", "capacity", "status"};
    for (int i = 0; i < 3; ++i)
        std::ofstream(Folder() / "BAT0" / names[i], std::ios::binary | std::ios::trunc) << parts[i];
    const auto level = marvenna::platform::ReadBatteryLevel(Folder());
    if (level) {
        Check(level->percent >= 0 && level->percent <= 100);
        Check(parts[0].substr(0, 7) == "Battery");
    }
    return 0;
}
