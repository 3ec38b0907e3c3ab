#pragma once
// Writing a positions file so that a failed or interrupted write leaves the former file
// whole: the line goes to a temporary file beside it, is flushed to the device, and only then
// takes the former file's name. No Qt.

#include <string>
#include <string_view>

namespace marvenna::recording {

// Replaces the file at `path` (UTF-8) with exactly `bytes`. A link is followed (the file it
// names is replaced, the link stays); an existing file keeps its permission bits, a new one
// gets 0666 less the umask; a file this user may not write is refused (EACCES), as an open
// for writing would be. A path that names a device is written in place. Returns 0, or
// the errno of the step that failed; on failure the former file is as it was and no
// temporary file is left behind.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace marvenna::recording
