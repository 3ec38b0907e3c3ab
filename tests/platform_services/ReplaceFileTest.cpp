// The atomic replace with file names as long as the file system takes: the new file beside
// the old one must fit too.

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/io/ReplaceFile.h"
#include "tests/support/TempDir.h"

#include <unistd.h>

namespace marvenna {
namespace {

size_t EntriesIn(const std::filesystem::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(ReplaceFileTest, NamesUpToTheFileSystemsLimitAreCreatedAndReplaced) {
    test::TempDir dir;
    for (size_t length : {5u, 247u, 248u, 250u, 254u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".cal";
        const std::string path = dir.file(name);
        ASSERT_EQ(ReplaceFileAtomically(path, "first\r\n"), 0) << length;
        EXPECT_EQ(test::ReadWholeFile(path), "first\r\n") << length;
        ASSERT_EQ(ReplaceFileAtomically(path, "second\r\n"), 0) << length;
        EXPECT_EQ(test::ReadWholeFile(path), "second\r\n") << length;
        std::filesystem::remove(path);
        EXPECT_EQ(EntriesIn(dir.path()), 0u) << "no temporary file is left, " << length;
    }
}

TEST(ReplaceFileTest, ANameTheFileSystemRefusesFailsWithItsReasonAndLeavesNothing) {
    test::TempDir dir;
    ASSERT_EQ(NAME_MAX, 255);
    EXPECT_EQ(ReplaceFileAtomically(dir.file(std::string(256, 'n')), "x"), ENAMETOOLONG);
    EXPECT_EQ(EntriesIn(dir.path()), 0u);
}

// The steps of a replacement that another writer builds: a link's file is the one replaced,
// and the new file is a free name of the replacement's form in that file's folder.
TEST(ReplaceFileTest, ALinkIsReplacedThroughAndTheNewFileStandsBesideItsTarget) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    fs::create_directory(dir.path() / "real");
    const std::string file = dir.file("real/map.mbtiles");
    test::WriteWholeFile(file, "old");
    fs::create_symlink(file, dir.file("link.mbtiles"));
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling.mbtiles"));
    EXPECT_EQ(ReplacementTarget(file), file);
    EXPECT_EQ(fs::path(ReplacementTarget(dir.file("link.mbtiles"))), fs::canonical(file));
    EXPECT_EQ(ReplacementTarget(dir.file("dangling.mbtiles")), dir.file("dangling.mbtiles"));
    EXPECT_EQ(ReplacementTarget(dir.file("new.mbtiles")), dir.file("new.mbtiles"));

    std::string temporary;
    const int fd = CreateReplacementBeside(file, temporary);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(file).parent_path());
    const std::string name = fs::path(temporary).filename().string();
    EXPECT_EQ(name.rfind(ReplaceTemporaryPrefix, 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string(ReplaceTemporaryPrefix).size() + 6);
    EXPECT_EQ(fs::file_size(temporary), 0u);
    std::string second;
    const int other = CreateReplacementBeside(file, second);
    ASSERT_GE(other, 0);
    ::close(other);
    EXPECT_NE(second, temporary);
    ASSERT_EQ(RenameReplacement(temporary, file), 0);
    EXPECT_EQ(test::ReadWholeFile(file), "");
    EXPECT_FALSE(fs::exists(temporary));
    fs::remove(second);

    errno = 0;
    EXPECT_EQ(CreateReplacementBeside(dir.file("none/map.mbtiles"), temporary), -1);
    EXPECT_EQ(errno, ENOENT);

    // The new file takes the former one's permission bits, or a new file's.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReplacementMode(file), 0640u);
    EXPECT_EQ(ReplacementMode(dir.file("link.mbtiles")), 0640u) << "the linked file's";
    EXPECT_EQ(ReplacementMode(dir.file("new.mbtiles")), NewFileMode());
}

}  // namespace
}  // namespace marvenna
