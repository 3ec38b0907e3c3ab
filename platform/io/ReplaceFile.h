#pragma once
// Replacing a user's file whole: every file the program rewrites (settings, positions,
// routes, calibrations) goes through here, so that a crash, a full disk or a pulled card
// leaves either the former contents or the new ones, never a part. No Qt.

#include <functional>
#include <string>
#include <string_view>

namespace marvenna {

// The new file's name, in the folder of the file it replaces: this prefix and six letters or
// digits (".marvenna-" + "Ab3xY9"), so that it fits whatever the length of the file's own name.
// A file of that form left in a folder is the remainder of a replacement that was cut off.
inline constexpr const char* ReplaceTemporaryPrefix = ".marvenna-";

// Writes `bytes` to a new file beside `path` (same folder, so the rename is atomic), flushes
// it to the device, gives it the former file's permission bits (and owner, where the process
// may: root keeps the owner, others keep the group), renames it over `path` and flushes the
// folder. A symbolic link is followed: the file it names is replaced and the link stays. A new
// file gets 0666 less the umask.
// Refused, with the file as it was: a folder (EISDIR); a file the process may not write
// (EACCES), although its folder would let the new one take its name. Anything else that is
// not a regular file (a device) cannot be replaced and is written in place, without waiting.
// Returns 0, or the errno of the failure; on failure no temporary file is left behind.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// The same for contents too large to hold at once (a converted track): `produce` is called
// once and hands the bytes in pieces to the writer it is given, which returns 0 or the errno
// of a failed write. `produce` returns 0, or an errno of its own (a failed read of its
// source), which abandons the replacement like a failed write: the former file stays.
using ReplaceWriter = std::function<int(std::string_view bytes)>;
int ReplaceFileAtomically(const std::string& path,
                          const std::function<int(const ReplaceWriter& write)>& produce);

// The steps of a replacement, for a new file that another writer builds beside its target (a
// database that opens its file by name, a file written at offsets, a TIFF), so that every
// replacement of the program goes the same way:
// where a replacement of `path` goes: `path` itself, or the file a symbolic link there names,
// so that the link stays a link (a link that names nothing: `path`);
std::string ReplacementTarget(const std::string& path);
// a new, empty file beside `target` (in its folder, so that the rename is atomic), named as
// ReplaceTemporaryPrefix says, its name in `temporary`: the open descriptor (the caller's to
// close), or -1 with errno set;
int CreateReplacementBeside(const std::string& target, std::string& temporary);
// the permission bits the new file takes: those of the file at `target`, or NewFileMode() when
// there is none;
unsigned ReplacementMode(const std::string& target);
// the permission bits a new file gets (0666 less the umask);
unsigned NewFileMode();
// and last `temporary`, whole and flushed to the device, renamed over `target` (in the same
// folder) and the folder flushed, so that the new name lasts too. Returns 0, or the errno of
// the rename; on failure `temporary` is removed and `target` is as it was.
int RenameReplacement(const std::string& temporary, const std::string& target);

}  // namespace marvenna
