// Arbitrary bytes as a file name: WideFileName() and ToUtf8() give the same bytes back, and
// the shown form has no lone surrogate left.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Windows1252.h"

using namespace marvenna;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string wide = WideFileName(bytes);
    if (ToUtf8(wide) != bytes)
        std::abort();
    const std::u16string shown = ShownFileName(wide);
    if (shown.size() != wide.size())
        std::abort();
    for (size_t i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= shown.size() || shown[i + 1] < 0xDC00 || shown[i + 1] > 0xDFFF)
                std::abort();
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            std::abort();
        }
    }
    return 0;
}
