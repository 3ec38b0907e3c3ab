// Settings text and gpsd's stream, the outside input of the network sources. The first byte
// chooses: even, the rest is a port name's device text for ParseNetAddress; odd, the rest is
// what a gpsd sends, through GpsdLineFilter in chunks whose sizes come from the second byte.
// Checked: a parsed source written out again parses to the same source; the filter passes
// exactly the lines that begin with "$" or "!", whole, wherever the stream is cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gps/NetworkSource.h"
#include "platform/io/NetSource.h"

namespace {

using namespace marvenna;

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void Address(std::string_view text) {
    const std::optional<platform::NetAddress> parsed = platform::ParseNetAddress(text);
    if (!parsed)
        return;
    Check(platform::IsNetDevice(text));
    Check(!parsed->host.empty() && parsed->port != 0);
    const bool v6 = parsed->host.find(':') != std::string::npos;
    const std::string written =
        std::string(parsed->kind == platform::NetKind::Gpsd ? "gpsd:" : "tcp:") +
        (v6 ? "[" + parsed->host + "]" : parsed->host) + ":" + std::to_string(parsed->port);
    Check(platform::ParseNetAddress(written) == parsed);
    const std::string described = platform::DescribeNetAddress(*parsed);
    Check(described.find(':') != std::string::npos);
}

void Filter(const uint8_t* data, size_t size, size_t chunk) {
    // What passes: every line (up to and including a line feed, or the unfinished tail) that
    // begins with "$" or "!".
    std::string expected;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        if (end < size)
            ++end;
        if (data[start] == '$' || data[start] == '!') {
            expected.append(reinterpret_cast<const char*>(data + start), end - start);
        }
        start = end;
    }
    gps::GpsdLineFilter filter;
    std::string passed;
    std::vector<uint8_t> out(chunk);
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        const size_t got = filter.filter(data + at, n, out.data());
        Check(got <= n);
        passed.append(reinterpret_cast<const char*>(out.data()), got);
    }
    Check(passed == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    if ((data[0] & 1) == 0) {
        Address(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    } else {
        Filter(data + 2, size - 2, static_cast<size_t>(data[1]) + 1);
    }
    return 0;
}
