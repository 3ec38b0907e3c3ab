// Arbitrary file contents through ReadLine with small buffers (the first byte picks the
// capacity): no byte is written past the buffer, every line handed out ends with its line
// feed and fits, and the lines that fit come out exactly as they are in the file. The view
// form gives the same lines with their lengths.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/LineFile.h"

using namespace marvenna;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t capacity = 1 + data[0] % 64;
    const char* content = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    LineFile file;
    file.openMemory(content, length);
    // Exactly `capacity` bytes of heap, so that the address sanitizer sees any overrun.
    std::vector<char> buffer(capacity);
    LineFile viewed;
    viewed.openMemory(content, length);
    std::vector<char> spill(capacity);
    std::string_view view;
    size_t offset = 0;  // where the next line starts in the content
    while (ReadLine(file, buffer.data(), capacity)) {
        if (!ReadLine(viewed, spill.data(), capacity, view))
            std::abort();
        const char* lf =
            static_cast<const char*>(std::memchr(content + offset, '\n', length - offset));
        if (lf == nullptr)
            std::abort();  // a line without its line feed was handed out
        const size_t lineLength = static_cast<size_t>(lf - (content + offset)) + 1;
        const std::string_view got(buffer.data(), std::strlen(buffer.data()));
        if (lineLength <= capacity - 1) {
            // Embedded zero bytes end the text early; compare up to the first of them.
            const std::string_view want(content + offset, lineLength);
            if (want.substr(0, got.size()) != got)
                std::abort();
            if (want.find('\0') == std::string_view::npos && got.size() != lineLength) {
                std::abort();
            }
            if (view != want)
                std::abort();
        } else if (!got.empty() || !view.empty()) {
            std::abort();  // a line too long must come back empty
        }
        offset += lineLength;
    }
    if (ReadLine(viewed, spill.data(), capacity, view))
        std::abort();
    // Whatever is left has no line feed.
    if (std::memchr(content + offset, '\n', length - offset) != nullptr)
        std::abort();
    return 0;
}
