#include "platform/widgets/Battery.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include "platform/io/Files.h"

namespace marvenna::platform {

namespace {

// An attribute file of the kernel holds at most a page [bytes].
constexpr size_t AttributeRoom = 64 * 1024;

// The first line of a small attribute file, without its line end; nothing when unreadable or
// empty. Read to its end: the length such a file tells (4096) is not its contents'.
std::optional<std::string> ReadAttribute(const std::filesystem::path& file) {
    std::string text;
    if (ReadFileStart(file.string(), AttributeRoom, text) != 0 || text.empty())
        return std::nullopt;
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

std::optional<int> ReadPercent(const std::filesystem::path& file) {
    const std::optional<std::string> text = ReadAttribute(file);
    if (!text || text->empty())
        return std::nullopt;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || at != end)
        return std::nullopt;
    return std::clamp(value, 0, 100);
}

}  // namespace

std::optional<BatteryLevel> ReadBatteryLevel(const std::filesystem::path& root) {
    std::error_code error;
    std::vector<std::filesystem::path> supplies;
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        supplies.push_back(it->path());
    }
    int sum = 0;
    int count = 0;
    bool charging = false;
    for (const std::filesystem::path& supply : supplies) {
        if (ReadAttribute(supply / "type") != "Battery")
            continue;
        const std::optional<int> percent = ReadPercent(supply / "capacity");
        if (!percent)
            continue;
        sum += *percent;
        ++count;
        charging = charging || ReadAttribute(supply / "status") == "Charging";
    }
    if (count == 0)
        return std::nullopt;
    return BatteryLevel{(sum + count / 2) / count, charging};
}

}  // namespace marvenna::platform
