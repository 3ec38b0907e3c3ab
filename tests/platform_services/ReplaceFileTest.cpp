// The atomic replace with file names as long as the file system takes: the new file beside
// the old one must fit too.

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "platform/io/ReplaceFile.h"
#include "tests/support/TempDir.h"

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

}  // namespace
}  // namespace marvenna
