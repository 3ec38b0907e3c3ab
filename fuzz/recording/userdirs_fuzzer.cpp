// Any bytes as a user-dirs.dirs file and as a folder text from the settings. Besides not
// crashing: a documents folder found is absolute, every resolved folder ends in "/" and is
// the documents folder or lies where the text says, and UTF-8 read back is stable.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Windows1252.h"
#include "recording/DocNaming.h"

using namespace marvenna;
using namespace marvenna::recording;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string home = "/home/u";
    const std::string documents = UserDirsDocuments(bytes, home);
    if (!documents.empty() && documents.front() != '/')
        std::abort();

    const std::u16string text = FromUtf8(bytes);
    if (FromUtf8(ToUtf8(text)) != text)
        std::abort();
    // Every folder exists: a text resolves to where it points.
    const std::string folder =
        ResolveDocFolder(text, "/docs", [](const std::string&) { return true; });
    if (folder.empty() || folder.back() != '/')
        std::abort();
    if (folder.rfind("/docs/", 0) != 0 && (text.empty() || text.front() != u'/'))
        std::abort();
    // No folder exists: always the documents folder.
    if (ResolveDocFolder(text, "/docs", [](const std::string&) { return false; }) != "/docs/")
        std::abort();
    return 0;
}
