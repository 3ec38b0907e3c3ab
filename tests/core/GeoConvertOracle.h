#pragma once
// GeographicLib's GeoConvert (geographiclib-tools) as the oracle of the coordinate formats:
// the lines it writes for a list of latitude/longitude points. Tests skip where it is absent.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace marvenna::test {

struct OraclePoint {
    double lat, lon;  // [deg], north and east positive
};

inline bool HaveGeoConvert() {
    return std::system("command -v GeoConvert >/dev/null 2>&1") == 0;
}

// Runs GeoConvert with `args` on the points and gives its lines; empty when it is absent.
inline std::vector<std::string> GeoConvert(const char* args, std::span<const OraclePoint> points) {
    std::ostringstream input;  // fixed point: GeoConvert reads the "e" of 1e-06 as east
    input.setf(std::ios::fixed);
    input.precision(9);
    for (const OraclePoint& p : points) input << p.lat << ' ' << p.lon << '\n';
    char path[] = "/tmp/marvenna-geoconvert-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    const std::string text = input.str();
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::vector<std::string> lines;
    if (written) {
        const std::string command =
            std::string("GeoConvert ") + args + " < " + path + " 2>/dev/null";
        if (FILE* out = popen(command.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, out)) {
                std::string l = line;
                while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
                lines.push_back(l);
            }
            if (pclose(out) != 0)
                lines.clear();
        }
    }
    unlink(path);
    return lines;
}

}  // namespace marvenna::test
