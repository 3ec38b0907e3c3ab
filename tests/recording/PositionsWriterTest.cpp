// Positions files are replaced whole or not at all.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "core/PositionsFile.h"
#include "platform/io/ReplaceFile.h"
#include "tests/platform_services/Unprivileged.h"
#include "tests/recording/FileLimits.h"
#include "tests/support/TempDir.h"

namespace marvenna::recording {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;

// The two lines differ in position and in later fields, so whichever one is read back tells the
// former file from the new one.
constexpr const char* Former = "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258*12\r\n";
constexpr const char* Line = "$GPHOM,01131.0000,E,4807.0380,N,545.4,46.9,0,,0,*12\r\n";

// The mask drops the file type bits and keeps the permission, set-id and sticky bits, so a regular
// file of mode 0640 gives just 0640.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Subfolders count as one entry and "." and ".." are not visited, so 1 means that nothing lies
// beside the positions file.
size_t EntriesIn(const fs::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

TEST(PositionsWriterTest, WritesExactlyTheLineNewOrReplacingAndKeepsTheFilesMode) {
    test::TempDir dir;
    const std::string path = dir.file("home.pos");
    ASSERT_EQ(ReplaceFileAtomically(path, Line), 0);
    EXPECT_EQ(ReadWholeFile(path), Line);
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // expected mode is 0666 & ~022 = 0644.
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(ModeOf(path), 0666 & ~mask);

    // 0640 is not the mode a new file gets under the usual mask of 022, so a replacement that lost
    // the old mode would show here.
    chmod(path.c_str(), 0640);
    ASSERT_EQ(ReplaceFileAtomically(path, Former), 0);
    EXPECT_EQ(ReadWholeFile(path), Former);
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";
}

TEST(PositionsWriterTest, ALinkStaysALinkToTheReplacedFile) {
    test::TempDir dir;
    WriteWholeFile(dir.file("real.pos"), Former);
    // The target is relative and is resolved from the link's own folder, so it names the real.pos
    // beside it.
    fs::create_symlink("real.pos", dir.file("link.pos"));
    ASSERT_EQ(ReplaceFileAtomically(dir.file("link.pos"), Line), 0);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.pos")));
    EXPECT_EQ(ReadWholeFile(dir.file("real.pos")), Line);
}

TEST(PositionsWriterTest, AFailedWriteLeavesTheFormerFileWhole) {
    test::TempDir dir;
    const std::string path = dir.file("home.pos");
    WriteWholeFile(path, Former);
    int error = 0;
    {
        // The device fills up 10 bytes into the new line.
        test::FileSizeLimit limit(10);
        // The limit lasts only for this block. The checks and the calls below run without it, so
        // their errors have other causes.
        error = ReplaceFileAtomically(path, Line);
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadWholeFile(path), Former);
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "the temporary file is removed";

    EXPECT_EQ(ReplaceFileAtomically(dir.file("gone/home.pos"), Line), ENOENT);
    EXPECT_EQ(ReplaceFileAtomically(dir.path().string(), Line), EISDIR);
    // On Linux /dev/full can be opened, but writing to it fails with ENOSPC.
    EXPECT_EQ(ReplaceFileAtomically("/dev/full", Line), ENOSPC) << "a device is written in place";
}

TEST(PositionsWriterTest, AFileTheUserMayNotWriteStaysAsItIs) {
    test::TempDir dir;
    // The folder is open to everyone, the file read-only: only the file keeps it.
    fs::permissions(dir.path(), fs::perms::all);
    // Renaming over a file needs write permission on its folder only, so in this open folder a
    // replacement could succeed despite the file's 0444. EACCES shows that the file's own mode is
    // respected.
    const std::string path = dir.file("locked.pos");
    WriteWholeFile(path, Former);
    chmod(path.c_str(), 0444);
    // The superuser would pass the 0444 mode, so the attempt runs with reduced rights. The checks
    // run in the same callback, and the first one to fail ends the chain.
    const int status = test::RunUnprivileged([&] {
        return ReplaceFileAtomically(path, Line) == EACCES && ReadWholeFile(path) == Former &&
               EntriesIn(dir.path()) == 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(path), Former);
}

}  // namespace
}  // namespace marvenna::recording
