/*
 * Checks files, line readers and path facts against the real file system, each test in a temporary
 * folder of its own. Most tests run a table of cases: a path is prepared, opened through the
 * platform layer, and the result, the errno value and the bytes left on disk are compared. The
 * contents are read back by a separate helper, so a wrong write cannot be hidden by a wrong read.
 * Locks are tested with several File objects in one process, which must exclude each other as two
 * programs would. Where an open might block on a FIFO, alarm() is set around the calls and must be
 * cleared afterwards.
 */
#include "platform/io/Files.h"

#include "Unprivileged.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvenna::platform {
namespace {

using marvenna::test::ReadWholeFile;
using marvenna::test::TempDir;
using marvenna::test::WriteWholeFile;

struct ModeCase {
    const char* legend;
    FileMode mode;
    bool writes;           // write() succeeds
    std::string existing;  // file afterwards when it held "old\n" and we wrote "new"
    // "<missing>" is a marker and not contents: the open must fail and make no file.
    std::string created;   // file afterwards when it was missing ("" + what was written)
};

// Each mode is tried on a file that exists and on one that does not. The old contents are one byte
// longer than the new, which tells emptying from overwriting: "new" written over "old\n" from the
// start leaves "new\n", while an emptied file holds just "new".
TEST(Files, ModesKeepOrEmptyTheFile) {
    const std::vector<ModeCase> cases = {
        {"read: writing refused, file kept", FileMode::Read, false, "old\n", "<missing>"},
        {"write: emptied first", FileMode::Write, true, "new", "new"},
        {"append: contents kept, written at the end", FileMode::Append, true, "old\nnew", "new"},
        {"read-write: contents kept, written from the start", FileMode::ReadWrite, true, "new\n",
         "new"},
        {"read-append: contents kept, written at the end", FileMode::ReadAppend, true, "old\nnew",
         "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        TempDir dir;
        const std::string existing = dir.file("existing.trc");
        WriteWholeFile(existing, "old\n");
        {
            // The inner block ends the File before the contents are read back.
            File file;
            ASSERT_TRUE(file.open(existing, c.mode)) << file.errorText();
            EXPECT_EQ(file.write("new"), c.writes);
            if (!c.writes) {
                // The system's own answer to a write on a descriptor opened for reading.
                EXPECT_EQ(file.error(), EBADF);
            }
            // A refused write does not make the close fail.
            EXPECT_TRUE(file.close());
        }
        EXPECT_EQ(ReadWholeFile(existing), c.existing);

        const std::string missing = dir.file("missing.trc");
        File file;
        const bool opened = file.open(missing, c.mode);
        if (c.created == "<missing>") {
            EXPECT_FALSE(opened);
            // Read is the one mode of the table that creates nothing.
            EXPECT_EQ(file.error(), ENOENT);
            EXPECT_FALSE(std::filesystem::exists(missing));
        } else {
            ASSERT_TRUE(opened) << file.errorText();
            EXPECT_TRUE(file.write("new"));
            file.close();
            EXPECT_EQ(ReadWholeFile(missing), c.created);
        }
    }
}

TEST(Files, AppendWritesAtTheEndWhereverThePositionIs) {
    TempDir dir;
    const std::string path = dir.file("log.log");
    WriteWholeFile(path, "abc");
    File file;
    ASSERT_TRUE(file.open(path, FileMode::Append));
    // The seek succeeds and reports 0, yet the write below lands after "abc": in append mode the
    // system moves to the end before each write.
    EXPECT_EQ(file.seek(0), 0);
    EXPECT_TRUE(file.write("de"));
    EXPECT_EQ(file.length(), 5);
    file.close();
    EXPECT_EQ(ReadWholeFile(path), "abcde");
}

// Each step starts from the position the last one left. Reading 4 bytes from 3 ends at 7; 2 before
// the end is 8, where a request for 8 bytes gets the 2 that are left and the next gets 0, which
// means the end and not an error.
TEST(Files, ReadSeekAndLength) {
    TempDir dir;
    const std::string path = dir.file("track.trk");
    WriteWholeFile(path, "0123456789");
    File file;
    ASSERT_TRUE(file.open(path, FileMode::Read));
    EXPECT_EQ(file.length(), 10);
    char buffer[8] = {};
    EXPECT_EQ(file.seek(3), 3);
    EXPECT_EQ(file.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(file.seek(-2, SeekFrom::End), 8);
    EXPECT_EQ(file.read(buffer, 8), 2) << "short only at the end";
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file.read(buffer, 8), 0);
    EXPECT_EQ(file.seek(-1, SeekFrom::Current), 9);
    // From 9, going back 20 would end before the start of the file. The seek answers -1 and gives
    // the reason in error().
    EXPECT_EQ(file.seek(-20, SeekFrom::Current), -1);
    EXPECT_EQ(file.error(), EINVAL);
}

TEST(Files, FailedOpensSayWhy) {
    TempDir dir;
    // A plain file used as if it were a folder gives ENOTDIR, which is a different error from a
    // folder that is missing.
    WriteWholeFile(dir.file("plain"), "x");
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        const char* legend;
        std::string path;
        FileMode mode;
        int error;
    };
    const std::vector<Case> cases = {
        {"missing file for reading", dir.file("none.pos"), FileMode::Read, ENOENT},
        {"missing folder for writing", dir.file("none/x.trc"), FileMode::Write, ENOENT},
        {"parent is a file", dir.file("plain/x.trc"), FileMode::Append, ENOTDIR},
        {"a folder for reading", dir.file("folder"), FileMode::Read, EISDIR},
        {"a folder for writing", dir.file("folder"), FileMode::Write, EISDIR},
        {"empty path", "", FileMode::Read, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        File file;
        EXPECT_FALSE(file.open(c.path, c.mode));
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.error(), c.error);
        // For these errors the text is that of the errno value alone, without the path.
        EXPECT_EQ(file.errorText(), ErrorText(c.error));
        EXPECT_FALSE(file.errorText().empty());
    }
}

// Files the user chose or the settings name may be anything: a FIFO would block the open (or
// the start-up) for good, /dev/zero would be read without end. Neither is opened, in any mode,
// and the refusal comes at once (the alarm ends a test that waits).
TEST(Files, NoRegularFileIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string fifo = dir.file("target.pos");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The rule is about what a path leads to, so links must be refused for their target and not
    // accepted as links.
    const std::string linkToFifo = dir.file("link.pos");
    fs::create_symlink(fifo, linkToFifo);
    const std::string linkToZero = dir.file("zero.trk");
    fs::create_symlink("/dev/zero", linkToZero);
    // A folder keeps its own error, EISDIR, so that the user is told something more exact than for
    // the devices.
    fs::create_directory(dir.file("folder.wpt"));
    struct Case {
        const char* legend;
        std::string path;
        int error;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a FIFO without a writer", fifo, ENODEV}, {"a link to a FIFO", linkToFifo, ENODEV},
        {"/dev/zero", "/dev/zero", ENODEV},        {"a link to /dev/zero", linkToZero, ENODEV},
        {"/dev/null", "/dev/null", ENODEV},        {"a folder", dir.file("folder.wpt"), EISDIR},
    };
    // clang-format on
    const FileMode modes[] = {FileMode::Read, FileMode::Write, FileMode::Append,
                              FileMode::ReadWrite, FileMode::ReadAppend};
    // SIGALRM ends the process if it is not handled, so an open that blocks fails the run after 20
    // seconds and does not hang it.
    alarm(20);
    for (const auto& c : cases) {
        for (FileMode mode : modes) {
            SCOPED_TRACE(std::string(c.legend) + ", mode " +
                         std::to_string(static_cast<int>(mode)));
            File file;
            EXPECT_FALSE(file.open(c.path, mode));
            EXPECT_FALSE(file.isOpen());
            EXPECT_EQ(file.error(), c.error);
            EXPECT_FALSE(file.errorText().empty());
        }
    }
    // Cleared as soon as the risky calls are over, or the signal would strike a later test.
    alarm(0);
    // The writing modes were tried too, and none may have replaced the FIFO by a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));
    File file;
    ASSERT_FALSE(file.open(fifo, FileMode::Read));
    // ENODEV gets a wording of its own here, as the system's text for it speaks of a device and
    // would puzzle a user who chose a file.
    EXPECT_EQ(file.errorText(), "Not a regular file");
}

// release() hands the open descriptor to the caller, who must close it from then on. The File is
// closed afterwards, and a second release() has nothing to give and answers -1.
TEST(Files, ReleasedDescriptorKeepsTheFileOpenForItsNewOwner) {
    TempDir dir;
    const std::string path = dir.file("a.pos");
    WriteWholeFile(path, "line\n");
    File file;
    ASSERT_TRUE(file.open(path, FileMode::Read));
    const int fd = file.release();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.release(), -1);
    char bytes[8] = {};
    // Read with the system call, since the File no longer has any part in it.
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes, 5), "line\n");
    // The lock went with the descriptor: a recording cannot take the file meanwhile.
    File writer;
    // The lock belongs to the open descriptor and not to the File object, so the reader's shared
    // lock still stands against an exclusive one.
    EXPECT_FALSE(writer.open(path, FileMode::Write, FileSharing::Exclusive));
    EXPECT_EQ(writer.error(), EBUSY);
    ::close(fd);
    // Closing the raw descriptor was enough to free the lock. The same File can be tried again
    // after a refused open.
    EXPECT_TRUE(writer.open(path, FileMode::Write, FileSharing::Exclusive));
}

// The superuser passes over permission bits, so the open is tried without privileges; otherwise it
// would succeed when the tests run as root.
TEST(Files, WritingIntoReadOnlyFolderFails) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    // The unprivileged user may be neither the owner nor in the group, so others need read and
    // search rights to get as far as the inner folder.
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // No write bit for anyone: the folder can be entered, but no file can be made in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string target = (locked / "new.trc").string();
    // 0 stands for a lambda that returned true. The error is compared inside it, so a refusal for
    // another reason does not pass.
    const int status = marvenna::test::RunUnprivileged([&] {
        File file;
        return !file.open(target, FileMode::Write) && file.error() == EACCES;
    });
    EXPECT_EQ(status, 0);
}

// Two opens of one file, in order, and whether the second succeeds while the first is still held.
struct LockCase {
    const char* legend;
    FileMode firstMode;
    FileSharing first;
    FileMode secondMode;
    FileSharing second;
    bool secondOpens;
};

// Shared goes with Shared, even for two writers. Exclusive goes with neither Shared nor another
// Exclusive, whichever came first. Unlocked takes no lock and asks for none, so it opens beside an
// exclusive recording and does not keep one from starting.
TEST(Files, LocksStandInForSharingModes) {
    const std::vector<LockCase> cases = {
        {"two readers", FileMode::Read, FileSharing::Shared, FileMode::Read, FileSharing::Shared,
         true},
        {"trace recording, then a reader", FileMode::Append, FileSharing::Shared, FileMode::Read,
         FileSharing::Shared, true},
        {"trace recording, then another writer", FileMode::Append, FileSharing::Shared,
         FileMode::Append, FileSharing::Shared, true},
        {"track recording, then a reader", FileMode::Write, FileSharing::Exclusive, FileMode::Read,
         FileSharing::Shared, false},
        {"track recording, then a second recording", FileMode::Append, FileSharing::Exclusive,
         FileMode::Append, FileSharing::Exclusive, false},
        {"reader, then a track recording", FileMode::Read, FileSharing::Shared, FileMode::Append,
         FileSharing::Exclusive, false},
        {"track recording, then the map showing it", FileMode::Append, FileSharing::Exclusive,
         FileMode::Read, FileSharing::Unlocked, true},
        {"the map showing a track, then its recording", FileMode::Read, FileSharing::Unlocked,
         FileMode::Append, FileSharing::Exclusive, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        TempDir dir;
        const std::string path = dir.file("shared.trk");
        // The file has to exist, as some cases open it for reading first.
        WriteWholeFile(path, "kept");
        File first;
        ASSERT_TRUE(first.open(path, c.firstMode, c.first));
        File second;
        EXPECT_EQ(second.open(path, c.secondMode, c.second), c.secondOpens);
        if (!c.secondOpens) {
            // The conflict is reported at once as EBUSY; the second open does not wait for the
            // first to close.
            EXPECT_EQ(second.error(), EBUSY);
            first.close();
            EXPECT_TRUE(second.open(path, c.secondMode, c.second)) << "free after close";
        }
    }
}

// Write mode empties the file, and that must happen only once the lock is held. If the emptying
// were part of the open itself, "first bytes" would be gone before the lock was refused.
TEST(Files, RefusedWriteOpenLeavesTheRecordingsFileWhole) {
    TempDir dir;
    const std::string path = dir.file("recording.log");
    File recording;
    ASSERT_TRUE(recording.open(path, FileMode::Append, FileSharing::Exclusive));
    ASSERT_TRUE(recording.write("first bytes"));
    File intruder;
    EXPECT_FALSE(intruder.open(path, FileMode::Write));
    // The recording is still open here, so its bytes are already in the file and do not wait for
    // the close.
    EXPECT_EQ(ReadWholeFile(path), "first bytes");
}

// A File that was never opened answers each call with its failure value and EBADF, except close(),
// which succeeds because there is nothing to do. Moving passes on the descriptor together with its
// lock and leaves the source closed.
TEST(Files, ClosedOrMovedFromFilesRefuseWork) {
    TempDir dir;
    const std::string path = dir.file("a.pos");
    File file;
    char byte = 0;
    EXPECT_EQ(file.read(&byte, 1), -1);
    EXPECT_EQ(file.error(), EBADF);
    EXPECT_FALSE(file.write("x"));
    EXPECT_EQ(file.length(), -1);
    EXPECT_TRUE(file.close());
    ASSERT_TRUE(file.open(path, FileMode::Write, FileSharing::Exclusive));
    File moved(std::move(file));
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(moved.isOpen());
    EXPECT_TRUE(moved.write("y"));
    // Assigning over an open File has to close it first. If it did not, the descriptor would leak
    // and the exclusive lock would stay for the life of the process.
    moved = File();
    File again;
    EXPECT_TRUE(again.open(path, FileMode::Append, FileSharing::Exclusive))
        << "assigning closed the moved file and freed its lock";
    // Append was used for the second open, so the byte written through the moved File is still
    // there.
    EXPECT_EQ(ReadWholeFile(path), "y");
}

}  // namespace
}  // namespace marvenna::platform

namespace marvenna::platform {
namespace {

// A recording may go to a character device; a FIFO, a socket or a folder is refused as before.
TEST(Files, ARecordingTakesACharacterDeviceButNoFifo) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.trc");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* legend;
        std::string path;
        // The FIFO is expected to give EINVAL with this way of opening, not the ENODEV of a plain
        // open, so a caller cannot test for one value in both.
        int error;  // 0: opens
    };
    const std::vector<Case> cases = {
        {"/dev/null", "/dev/null", 0},
        {"a regular file", dir.file("a.trc"), 0},
        {"a FIFO without a reader", fifo, EINVAL},
        {"a folder", dir.path().string(), EISDIR},
    };
    // A FIFO that nobody reads can block an open for writing, which the alarm turns into a
    // failure.
    alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        File file;
        EXPECT_EQ(file.open(c.path, FileMode::ReadAppend, FileSharing::Exclusive,
                            FileAccept::RegularOrDevice),
                  c.error == 0);
        // A successful open leaves the error at 0, so the one comparison serves both outcomes.
        EXPECT_EQ(file.error(), c.error);
        if (c.error == 0) {
            EXPECT_TRUE(file.write("x"));
        }
    }
    alarm(0);
}

// OpenLines: the regular-file rule and the shared lock of File::open, and a reader that may
// stop where the file ended when it was opened.
TEST(Files, OpenLinesReadsARegularFileWithTheSharedLock) {
    TempDir dir;
    const std::string path = dir.file("replay.trc");
    WriteWholeFile(path, "one\ntwo\n");
    char line[16];
    // Both ends are tried on the same steps. The file has 8 bytes at the open and grows to 14
    // while it is being read: a reader to the file's end also gets "three\n", one bound to the
    // length at the open stops after "two\n".
    for (const LinesEnd end : {LinesEnd::AtFileEnd, LinesEnd::AtOpenLength}) {
        SCOPED_TRACE(end == LinesEnd::AtFileEnd ? "to the end" : "to the length at the open");
        LineFile lines;
        ASSERT_EQ(OpenLines(path, lines, end), 0);
        ASSERT_TRUE(ReadLine(lines, line, sizeof line));
        EXPECT_STREQ(line, "one\n");
        File writer;
        // Shared beside the reader's shared lock, so a trace can go on being written while it is
        // replayed.
        ASSERT_TRUE(writer.open(path, FileMode::Append, FileSharing::Shared));
        EXPECT_TRUE(writer.write("three\n"));
        writer.close();
        ASSERT_TRUE(ReadLine(lines, line, sizeof line));
        EXPECT_STREQ(line, "two\n");
        // The one step where the two ends differ: true with the third line, or false at byte 8.
        EXPECT_EQ(ReadLine(lines, line, sizeof line), end == LinesEnd::AtFileEnd);
        File recording;
        EXPECT_FALSE(recording.open(path, FileMode::Append, FileSharing::Exclusive))
            << "the reader's shared lock keeps a track recording out";
        EXPECT_EQ(recording.error(), EBUSY);
        // Takes the third line out again. Otherwise the second round would open a file of 14
        // bytes, and its reader would rightly find "three\n" within the length at the open.
        WriteWholeFile(path, "one\ntwo\n");
    }

    const std::string fifo = dir.file("pipe.trc");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    LineFile lines;
    alarm(20);
    EXPECT_EQ(OpenLines(fifo, lines), ENODEV);
    EXPECT_EQ(OpenErrorText(ENODEV), "Not a regular file");
    EXPECT_EQ(OpenLines(dir.file("missing.trc"), lines), ENOENT);
    alarm(0);
    // Neither refused open may leave the reader holding a descriptor.
    EXPECT_FALSE(lines.isOpen());
}

// A temporary file of ours takes a free name only: whatever holds the name (a file, a link,
// even one that names nothing, a FIFO, a folder) is left as it is, and the FIFO does not
// hold the open up.
TEST(Files, CreateNewTakesOnlyAFreeName) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string fresh = dir.file("tiles.part-1");
    {
        File file;
        ASSERT_TRUE(file.open(fresh, FileMode::CreateNew, FileSharing::Unlocked))
            << file.errorText();
        EXPECT_TRUE(file.write("new"));
        // sync() is called while the file is open; on a closed one it fails, as the end of this
        // test shows.
        EXPECT_TRUE(file.sync()) << file.errorText();
        EXPECT_TRUE(file.close());
    }
    EXPECT_EQ(ReadWholeFile(fresh), "new");
    struct stat info {};
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions, with the set-id
    // and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "its owner's alone until it is renamed";

    const std::string fifo = dir.file("fifo.part");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A link to a name that does not exist. An ordinary creating open would follow it and make the
    // target; an exclusive one counts the link itself as the name being taken.
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling.part"));
    fs::create_directory(dir.file("folder.part"));
    struct Case {
        const char* legend;
        std::string path;
        int error;
    };
    const std::vector<Case> cases = {
        {"a file of that name", fresh, EEXIST},
        {"a FIFO", fifo, EEXIST},
        {"a link that names nothing", dir.file("dangling.part"), EEXIST},
        {"a folder", dir.file("folder.part"), EEXIST},
        {"no such folder", dir.file("none/x.part"), ENOENT},
    };
    // The FIFO's name is among the cases, and the refusal must come before anything waits for its
    // other end.
    alarm(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        File file;
        EXPECT_FALSE(file.open(c.path, FileMode::CreateNew, FileSharing::Unlocked));
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.error(), c.error);
    }
    alarm(0);
    // The first file's contents survive the attempt to create it a second time.
    EXPECT_EQ(ReadWholeFile(fresh), "new");
    EXPECT_FALSE(fs::exists(dir.file("nowhere"))) << "the link's target is not made";

    File closed;
    EXPECT_FALSE(closed.sync());
    EXPECT_EQ(closed.error(), EBADF);
}

// Whole small files: read until they end, not for as long as the system says they are (a
// file of the kernel's tells a length of 0 or 4096), or until the limit.
TEST(Files, ReadFileStartReadsToTheEndOrTheLimit) {
    TempDir dir;
    std::string large(200000, '\0');
    // The letters repeat every 26 bytes, so a piece that is lost, doubled or out of order will
    // usually show as a break in the pattern, which a file of equal bytes would hide.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
    WriteWholeFile(dir.file("large"), large);
    WriteWholeFile(dir.file("small"), "hello\nworld");
    WriteWholeFile(dir.file("empty"), "");
    struct Case {
        const char* legend;
        std::string path;
        size_t limit;
        std::string expected;
    };
    // The limits lie on both sides of the 11 bytes of "hello\nworld" and exactly on them. Being
    // cut is no error: the call returns 0 and the bytes up to the limit. With one byte to spare
    // for the large file, the reader has to find the end by itself.
    const std::vector<Case> cases = {
        {"whole", dir.file("small"), 1024, "hello\nworld"},
        {"cut at the limit", dir.file("small"), 5, "hello"},
        {"exactly the limit", dir.file("small"), 11, "hello\nworld"},
        {"limit 0", dir.file("small"), 0, ""},
        {"empty", dir.file("empty"), 1024, ""},
        {"larger than a piece, whole", dir.file("large"), large.size() + 1, large},
        {"larger than a piece, cut", dir.file("large"), 70000, large.substr(0, 70000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Filled beforehand to prove that the result replaces what the string held and is not
        // added to it, also when nothing is read.
        std::string bytes = "left over";
        EXPECT_EQ(ReadFileStart(c.path, c.limit, bytes), 0);
        EXPECT_EQ(bytes, c.expected);
    }
    // A length of 0 that is not the contents'.
    struct stat info {};
    ASSERT_EQ(stat("/proc/self/status", &info), 0);
    // Makes sure of the premise: the system gives this file a length of 0 although it has
    // contents. A reader that trusted the length would return an empty string.
    ASSERT_EQ(info.st_size, 0);
    std::string status;
    EXPECT_EQ(ReadFileStart("/proc/self/status", 1 << 20, status), 0);
    EXPECT_NE(status.find("Pid:"), std::string::npos);

    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder"));
    const std::vector<std::pair<std::string, int>> refused = {
        {fifo, ENODEV}, {dir.file("folder"), EISDIR}, {dir.file("missing"), ENOENT}};
    alarm(20);
    for (const auto& [path, error] : refused) {
        SCOPED_TRACE(path);
        std::string bytes = "left over";
        EXPECT_EQ(ReadFileStart(path, 1024, bytes), error);
        // A failure empties the string as well, so a caller that overlooks the error does not go
        // on with old bytes.
        EXPECT_EQ(bytes, "");
    }
    alarm(0);
}

TEST(Files, FactsOfTellsWhatAPathNames) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string plain = dir.file("plain.jpg");
    WriteWholeFile(plain, "12345");
    // Set explicitly, because the mode of a new file depends on the umask of whoever runs the
    // test.
    ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
    // The first entry is the access time, the second the modification time. The 250 ns are there
    // to catch a result rounded to seconds or microseconds.
    const timespec times[2] = {{1798761600, 250}, {1798761600, 250}};
    ASSERT_EQ(utimensat(AT_FDCWD, plain.c_str(), times, 0), 0);
    fs::create_directory(dir.file("folder"));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink(plain, dir.file("link"));
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));

    const PathFacts facts = FactsOf(plain);
    EXPECT_EQ(facts.kind, PathKind::Regular);
    EXPECT_EQ(facts.error, 0);
    EXPECT_EQ(facts.size, 5u);
    // Seconds and nanoseconds in one number: 1798761600 * 1,000,000,000 + 250.
    EXPECT_EQ(facts.modifiedNs, 1798761600'000'000'250);
    // Permissions only: the bits for a regular file, which stat reports in the same field, are
    // taken off.
    EXPECT_EQ(facts.mode, 0640u);

    // Absent comes with the reason in `error`, whether the name is missing or lies below a plain
    // file. A FIFO or a device is no failure: its kind is Other and the error 0. A dangling link
    // is Absent when followed, but a Link without error when looked at as such.
    struct Case {
        const char* legend;
        std::string path;
        Links links;
        PathKind kind;
        int error;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a folder",                  dir.file("folder"),      Links::Followed,    PathKind::Folder,  0},
        {"a FIFO",                    dir.file("fifo"),        Links::Followed,    PathKind::Other,   0},
        {"a device",                  "/dev/null",             Links::Followed,    PathKind::Other,   0},
        {"a link, followed",          dir.file("link"),        Links::Followed,    PathKind::Regular, 0},
        {"a link, not followed",      dir.file("link"),        Links::NotFollowed, PathKind::Link,    0},
        {"a dangling link, followed", dir.file("dangling"),    Links::Followed,    PathKind::Absent,  ENOENT},
        {"a dangling link as such",   dir.file("dangling"),    Links::NotFollowed, PathKind::Link,    0},
        {"missing",                   dir.file("missing"),     Links::Followed,    PathKind::Absent,  ENOENT},
        {"below a file",              dir.file("plain.jpg/x"), Links::Followed,    PathKind::Absent,  ENOTDIR},
    };
    // clang-format on
    alarm(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Only asks about the path and must not open it, or the FIFO would hold the call up.
        const PathFacts f = FactsOf(c.path, c.links);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.error, c.error);
    }
    alarm(0);
    // Links are followed by default. The link's own size would be the length of the path it holds,
    // not the 5 bytes of "12345".
    EXPECT_EQ(FactsOf(dir.file("link")).size, 5u) << "the facts of the file a link names";
}

}  // namespace
}  // namespace marvenna::platform
