#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/LineFile.h"

using namespace marvenna;

namespace {

std::vector<std::string> ReadAll(const std::string& content, size_t capacity) {
    LineFile file;
    file.openMemory(content.data(), content.size());
    std::vector<std::string> lines;
    std::vector<char> buffer(capacity, 'X');
    while (ReadLine(file, buffer.data(), capacity)) lines.emplace_back(buffer.data());
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineFile, LinesKeepTheirEndsAndALastLineWithoutLineFeedIsNotALine) {
    EXPECT_EQ(ReadAll("$GPHOM,1*12\r\n$GPRT,0*12\nlast", 100),
              (Lines{"$GPHOM,1*12\r\n", "$GPRT,0*12\n"}));
    EXPECT_EQ(ReadAll("", 100), Lines{});
    EXPECT_EQ(ReadAll("\n\n", 100), (Lines{"\n", "\n"}));
    EXPECT_EQ(ReadAll("no line feed at all", 100), Lines{});
}

TEST(LineFile, LongerLineComesBackEmptyAndNothingIsWrittenPastTheBuffer) {
    // Capacity 6: up to five bytes, line feed included, plus the zero.
    const std::string content = "abcd\nabcde\nabcdefghij\nxy\n";
    // "abcd" with its line feed and the zero fills the six bytes exactly. "abcde" would need
    // seven, so it and the ten-letter line come back as empty strings, and reading resumes at
    // "xy".
    EXPECT_EQ(ReadAll(content, 6), (Lines{"abcd\n", "", "", "xy\n"}));
    // Exactly on the limit with a one-byte buffer: only empty lines fit.
    EXPECT_EQ(ReadAll("\nz\n", 1), (Lines{"", ""}));

    LineFile file;
    file.openMemory(content.data(), content.size());
    // Two bytes larger than the capacity passed below, so a write past the sixth byte would
    // replace a dot.
    char guarded[8] = {'.', '.', '.', '.', '.', '.', '.', '.'};
    while (ReadLine(file, guarded, 6)) {
    }
    EXPECT_EQ(guarded[6], '.');
    EXPECT_EQ(guarded[7], '.');
}

// The length the reader gives is that of the bytes it wrote: a zero byte inside the line
// counts, a line that did not fit is 0 long.
TEST(LineFile, TheLengthIsThatOfTheLineInTheBuffer) {
    const std::string content = std::string("ab\0c\n", 5) + "abcdefghij\n\nxy\n";
    LineFile file;
    file.openMemory(content.data(), content.size());
    char buffer[6];
    std::vector<std::string> lines;
    size_t length = 99;
    while (ReadLine(file, buffer, sizeof buffer, length)) {
        EXPECT_EQ(buffer[length], '\0');
        lines.emplace_back(buffer, length);
    }
    EXPECT_EQ(lines, (Lines{std::string("ab\0c\n", 5), "", "\n", "xy\n"}));
}

TEST(LineFile, ReadsFromADescriptorAcrossChunkBorders) {
    char path[] = "/tmp/marvenna-linefile-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string content;
    Lines expected;
    for (int i = 0; i < 5000; ++i) {
        // The padding runs from 0 to 96 characters, so line ends fall at shifting offsets; the
        // longest line, 112 bytes, still fits the 256-byte buffer.
        std::string line = "$GPGGA," + std::to_string(i) + std::string(i % 97, 'x') + "*00\r\n";
        content += line;
        expected.push_back(line);
    }
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);

    LineFile file;
    ASSERT_TRUE(file.open(path));
    Lines got;
    char buffer[256];
    while (ReadLine(file, buffer, sizeof buffer)) got.emplace_back(buffer);
    EXPECT_EQ(got, expected);
    unlink(path);

    EXPECT_FALSE(file.open("/nonexistent/marvenna/file.pos"));
}

// The view form gives the lines the copying form gives, with their lengths: from memory, and
// from a descriptor whose reads cut lines (those come through the caller's buffer).
TEST(LineFile, TheViewFormGivesTheLinesOfTheCopyingForm) {
    std::string content = std::string("ab\0c\n", 5) + "abcdefghij\n\nxy\nlast";
    for (int i = 0; i < 5000; ++i)
        content += "$GPGSV," + std::to_string(i) + std::string(i % 301, 'x') + "*00\r\n";
    content += "tail without line feed";
    char path[] = "/tmp/marvenna-linefile-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
    for (const bool fromMemory : {true, false}) {
        SCOPED_TRACE(fromMemory ? "memory" : "descriptor");
        for (const size_t capacity : {size_t{6}, size_t{256}}) {
            LineFile copying, viewing;
            if (fromMemory) {
                copying.openMemory(content.data(), content.size());
                viewing.openMemory(content.data(), content.size());
            } else {
                ASSERT_TRUE(copying.open(path));
                ASSERT_TRUE(viewing.open(path));
            }
            std::vector<char> buffer(capacity), spill(capacity);
            size_t length = 0, lines = 0;
            std::string_view line;
            while (ReadLine(copying, buffer.data(), capacity, length)) {
                ASSERT_TRUE(ReadLine(viewing, spill.data(), capacity, line)) << lines;
                ASSERT_EQ(line, std::string_view(buffer.data(), length)) << lines;
                ++lines;
            }
            EXPECT_FALSE(ReadLine(viewing, spill.data(), capacity, line));
            EXPECT_EQ(lines, 5004u);
        }
    }
    unlink(path);
}

// A file that another writer appends to while it is read: with a limit, it ends where it
// ended at the call, across chunk borders too, and a line the limit cuts is no line.
TEST(LineFile, ALimitedFileEndsWhereItEndedThen) {
    char path[] = "/tmp/marvenna-linefile-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string content;
    for (int i = 0; i < 3000; ++i)
        content += "$GPGSA," + std::to_string(i) + std::string(40, 'x') + "\n";
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));

    // The second limit cuts three bytes off the last line, its line feed among them, so 2999 lines
    // remain. By then the file also holds the line appended in the first pass, which lies beyond
    // the limit too.
    for (const size_t limit : {content.size(), content.size() - 3}) {
        LineFile file;
        ASSERT_TRUE(file.open(path));
        file.limitTo(limit);
        char buffer[256];
        ASSERT_TRUE(ReadLine(file, buffer, sizeof buffer));
        const std::string more = "$GPRMC,appended\n";
        ASSERT_EQ(write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
        // Starts at one because the ASSERT above has already consumed the first line.
        size_t lines = 1;
        std::string last;
        while (ReadLine(file, buffer, sizeof buffer)) {
            ++lines;
            last = buffer;
        }
        const bool whole = limit == content.size();
        EXPECT_EQ(lines, whole ? 3000u : 2999u) << limit;
        EXPECT_EQ(last, whole ? "$GPGSA,2999" + std::string(40, 'x') + "\n"
                              : "$GPGSA,2998" + std::string(40, 'x') + "\n");
        // Without a limit the appended lines are read.
        ASSERT_TRUE(file.open(path));
        lines = 0;
        while (ReadLine(file, buffer, sizeof buffer)) ++lines;
        EXPECT_GT(lines, 3000u);
    }
    close(fd);
    unlink(path);
}

TEST(LineFile, AFailedReadEndsTheFileAndIsKept) {
    LineFile file;
    char buffer[256];
    ASSERT_TRUE(file.open("/tmp"));  // a folder opens, and cannot be read
    EXPECT_FALSE(ReadLine(file, buffer, sizeof buffer));
    // ReadLine returns false here just as at a normal end; only readError tells the two apart.
    EXPECT_EQ(file.readError(), EISDIR);

    const std::string content = "$GPRT,0*12\n";
    file.openMemory(content.data(), content.size());
    EXPECT_EQ(file.readError(), 0) << "forgotten with the file";
    EXPECT_TRUE(ReadLine(file, buffer, sizeof buffer));
    EXPECT_FALSE(ReadLine(file, buffer, sizeof buffer));
    EXPECT_EQ(file.readError(), 0) << "the end of a file is no error";
}
