/*
 * Drives RegistryKey, which keeps named values in an INI file, and compares what it reads and the
 * exact bytes it leaves behind. The path of the file is static state shared by keys, so the
 * fixture points it into a folder of its own before each test and clears it afterwards. Most tests
 * open a key, write, and then look at the file or read through a second key. A table of
 * hand-edited files checks that a save touches only its own values. Tests of permissions run their
 * check as an unprivileged user, and others limit the file size or age leftover temporaries to
 * imitate saves that were cut off.
 */
#include "platform/io/Registry.h"

#include "core/Windows1252.h"

#include "Unprivileged.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <sys/resource.h>

namespace marvenna::platform {
namespace {

using marvenna::test::ReadWholeFile;
using marvenna::test::TempDir;
using marvenna::test::WriteWholeFile;

// Gives each test an empty folder and a settings path in it. The file does not exist yet: a test
// either writes it first or lets open() create it.
class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a path
        // without a folder.
        ASSERT_FALSE(dir.path().empty());
        RegistryKey::setSettingsFile(file);
    }
    // The path is static and would outlive the fixture, leaving the next user of RegistryKey with
    // a file from this test's folder.
    void TearDown() override { RegistryKey::setSettingsFile(""); }

    // Must stay declared before the file path: members are initialised in this order, and the path
    // below is made by calling dir.file().
    TempDir dir;
    std::string file = dir.file("settings.ini");
};

struct NumberCase {
    const char16_t* name;
    uint32_t value;
};

struct StringCase {
    const char16_t* name;
    std::u16string value;
};

// Every value is awkward for some INI reader: lists at commas, comments at semicolons, quotes
// taken off, numbers read as signed. They must come back exactly.
TEST_F(RegistryTest, NumbersAndStringsComeBackAfterClose) {
    const std::vector<NumberCase> numbers = {
        {u"Zero", 0},               // the smallest value
        {u"PortIndex", 3},          // an ordinary index
        {u"AllBits", 0xFFFFFFFFu},  // the largest 32-bit value, not read as -1
        {u"HighBit", 0x80000000u},  // the sign bit of a signed reading
    };
    const std::vector<StringCase> strings = {
        {u"Empty", u""},                            // present but empty
        {u"MapPath", u"\\Storage Card\\Maps\\"},    // backslashes of a handheld path
        {u"MapName", u"K\u00E4rten S\u00FCd.jpg"},  // non-ASCII letters
        {u"Comma", u"a, b,c"},                      // commas, no list
        {u"Quotes", u"say \"hi\""},                 // double quotes
        {u"Inner", u"a  b\tc"},                     // inner blanks and a tab
        {u"Latin1", u"caf\xDCE9"},                  // a byte that is no UTF-8
        {u"AtSign", u"@Variant(0)"},                // looks like a QSettings type tag
        {u"Semicolon", u"x;y=z #w"},                // INI comment and '=' characters
    };
    {
        // The writing key lives in its own block, so it is closed and destroyed before the second
        // key reads.
        RegistryKey key;
        ASSERT_TRUE(key.open());
        for (const auto& c : numbers) EXPECT_TRUE(key.writeNumber(c.name, c.value));
        for (const auto& c : strings) EXPECT_TRUE(key.writeString(c.name, c.value));
        key.close();
    }
    RegistryKey key;
    ASSERT_TRUE(key.open());
    for (const auto& c : numbers) {
        // Narrows the name to char one unit at a time for the failure message, which is correct
        // only for the ASCII names used here.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(key.readNumber(c.name), c.value);
    }
    for (const auto& c : strings) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(key.readString(c.name), c.value);
    }
}

// Writing the same name twice replaces the value; were a second line added in front of the first,
// the read would still give 1.
TEST_F(RegistryTest, LaterWriteReplacesValue) {
    RegistryKey key;
    ASSERT_TRUE(key.open());
    ASSERT_TRUE(key.writeNumber(u"BaudIndex", 1));
    ASSERT_TRUE(key.writeNumber(u"BaudIndex", 7));
    EXPECT_EQ(key.readNumber(u"BaudIndex"), 7u);
}

TEST_F(RegistryTest, KeysDoNotShareValues) {
    RegistryKey first;
    // Both keys use the same settings file, so only the section made from the key path separates
    // the two values.
    ASSERT_TRUE(first.open(u"SOFTWARE\\Apps\\One"));
    ASSERT_TRUE(first.writeNumber(u"Value", 1));
    first.close();
    RegistryKey second;
    ASSERT_TRUE(second.open(u"SOFTWARE\\Apps\\Two"));
    EXPECT_EQ(second.readNumber(u"Value"), std::nullopt);
}

TEST_F(RegistryTest, AbsentAndMistypedValuesReadAsNothing) {
    // The file is written by hand because writeNumber could not produce these texts. TooLarge is 2
    // to the power of 32, one more than fits, and must not wrap to 0; likewise -1 must not turn
    // into 4294967295.
    WriteWholeFile(file,
                   "[SOFTWARE.Apps.ZEQ-HSI]\n"
                   "Word=abc\n"
                   "Negative=-1\n"
                   "TooLarge=4294967296\n"
                   "Fraction=1.5\n"
                   "Good=42\n");
    RegistryKey key;
    ASSERT_TRUE(key.open());
    EXPECT_EQ(key.readNumber(u"Missing"), std::nullopt);
    EXPECT_EQ(key.readString(u"Missing"), std::nullopt);
    EXPECT_EQ(key.readNumber(u"Word"), std::nullopt);
    EXPECT_EQ(key.readNumber(u"Negative"), std::nullopt);
    EXPECT_EQ(key.readNumber(u"TooLarge"), std::nullopt);
    EXPECT_EQ(key.readNumber(u"Fraction"), std::nullopt);
    EXPECT_EQ(key.readNumber(u"Good"), 42u);
    // A number is stored as plain text, so the same value can be read as a string, while the
    // reverse works only for texts that are whole 32-bit numbers.
    EXPECT_EQ(key.readString(u"Good"), u"42");
}

// Covers both ways of being closed, never opened and closed again. Writes report false and reads
// give nothing, so a caller that skipped open() gets the same answers as one with an empty file.
TEST_F(RegistryTest, ClosedKeyNeitherReadsNorWrites) {
    RegistryKey key;
    EXPECT_FALSE(key.isOpen());
    EXPECT_FALSE(key.writeNumber(u"AltFeet", 1));
    EXPECT_EQ(key.readNumber(u"AltFeet"), std::nullopt);
    ASSERT_TRUE(key.open());
    EXPECT_TRUE(key.isOpen());
    key.close();
    EXPECT_FALSE(key.isOpen());
    EXPECT_FALSE(key.writeString(u"DocPath", u"x"));
}

// Checks the form a user sees when editing by hand: the backslashes of the key path become dots in
// the section name, and text is stored as UTF-8.
TEST_F(RegistryTest, FileIsReadableTextWithTheKeyAsSection) {
    RegistryKey key;
    ASSERT_TRUE(key.open());
    ASSERT_TRUE(key.writeNumber(u"PortIndex", 3));
    ASSERT_TRUE(key.writeString(u"MapName", u"K\u00E4rten.jpg"));
    key.close();
    const std::string text = ReadWholeFile(file);
    EXPECT_NE(text.find("[SOFTWARE.Apps.ZEQ-HSI]\n"), std::string::npos) << text;
    // The line feeds on both sides make this match a whole line, so added quotes, type tags or
    // blanks would fail.
    EXPECT_NE(text.find("\nPortIndex=3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nMapName=K\xC3\xA4rten.jpg\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, OpenCreatesFileAndFolders) {
    // Neither a nor b exists yet, and nothing is written after open(), so the folders and the file
    // must come from open() itself.
    const std::string nested = dir.file("a/b/settings.ini");
    RegistryKey::setSettingsFile(nested);
    RegistryKey key;
    ASSERT_TRUE(key.open());
    EXPECT_TRUE(std::filesystem::is_regular_file(nested));
}

TEST_F(RegistryTest, OpenFailsWhenParentIsAFile) {
    WriteWholeFile(dir.file("plain"), "x");
    // The folder part of this path is a regular file, so no folder can be made there and open()
    // has to report it.
    RegistryKey::setSettingsFile(dir.file("plain/settings.ini"));
    RegistryKey key;
    EXPECT_FALSE(key.open());
    EXPECT_FALSE(key.isOpen());
}

TEST_F(RegistryTest, OpenFailsWhenPathIsAFolder) {
    std::filesystem::create_directory(dir.file("folder"));
    // The path exists but is a folder; finding something under that name must not be enough for
    // open() to succeed.
    RegistryKey::setSettingsFile(dir.file("folder"));
    RegistryKey key;
    EXPECT_FALSE(key.open());
}

// The mode of a folder does not bind root, so the check runs through RunUnprivileged. Its status
// is 0 when the lambda returned true.
TEST_F(RegistryTest, OpenFailsInReadOnlyFolder) {
    namespace fs = std::filesystem;
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    // The temporary folder must let others enter. Otherwise open() would fail there already, and
    // the mode of the locked folder would not be what is tested.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    // Read and enter for everybody, write for nobody: the folder can be looked into, but no file
    // can be created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string target = (locked / "settings.ini").string();
    const int status = marvenna::test::RunUnprivileged([&] {
        RegistryKey::setSettingsFile(target);
        RegistryKey key;
        return !key.open();
    });
    EXPECT_EQ(status, 0) << "open() in a read-only folder must fail";
    // Asked by the test process, in case the check left a file despite its answer.
    EXPECT_FALSE(fs::exists(target));
}

// A write that runs out of room (here: a file size limit) must leave the former file whole.
TEST_F(RegistryTest, FailedWriteKeepsFormerFile) {
    RegistryKey key;
    ASSERT_TRUE(key.open());
    ASSERT_TRUE(key.writeString(u"DocPath", u"/home/user/trace"));
    const std::string before = ReadWholeFile(file);
    ASSERT_FALSE(before.empty());

    // Going over the file size limit sends SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that writeString can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // Sixteen bytes more than the present file are not enough for 4096 further characters, so the
    // write breaks off part way.
    tight.rlim_cur = before.size() + 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool written = key.writeString(u"DocTitle", std::u16string(4096, u'x'));
    // The limit goes back to its old value before anything is checked, since it would also hit
    // output of the test framework that goes to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadWholeFile(file), before);
    // No temporary is left beside it.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // The settings file is the single entry, so the failed save has removed what it had begun.
    EXPECT_EQ(entries, 1u);
    // With room again, writing works and a fresh key sees the value.
    EXPECT_TRUE(key.writeNumber(u"DocCounter", 5));
    RegistryKey again;
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.readNumber(u"DocCounter"), 5u);
    EXPECT_EQ(again.readString(u"DocPath"), u"/home/user/trace");
    EXPECT_EQ(again.readString(u"DocTitle"), std::nullopt) << "the failed write never lands";
}

// ---- hand-edited files: what is read, and the bytes each save leaves ----

using namespace std::string_literals;

struct ReadCase {
    const char16_t* name;
    std::optional<std::u16string> value;  // nullopt: reads as absent
};

struct WriteCase {
    const char16_t* name;
    std::u16string value;
};

// One row of the table: the bytes of a file, what reads give, what is written, and the bytes
// expected afterwards. When the writes are refused, the last text equals the first.
struct FileCase {
    const char* legend;
    std::string before;
    std::vector<ReadCase> reads;
    std::vector<WriteCase> writes;
    bool written;       // every write succeeds
    std::string after;  // the file after the writes (and after the same writes once more)
};

// Found by the test framework through the namespace of the type. Failures then show the legend
// instead of a dump of the struct's bytes.
void PrintTo(const FileCase& row, std::ostream* out) {
    *out << row.legend;
}

// Inherits the folder and settings path of RegistryTest and adds the table row, so each row runs
// on a file of its own.
class RegistryFileTest : public RegistryTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(RegistryFileTest, ReadsWhatItUnderstandsAndSavesOnlyItsValues) {
    const FileCase& row = GetParam();
    WriteWholeFile(file, row.before);
    // Two runs: each opens the key, reads, writes and closes; the second changes nothing more.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        RegistryKey key;
        ASSERT_TRUE(key.open());
        // The expected reads describe the file before any write. In the second run they would no
        // longer hold: a row that reads PortIndex 3 has written 5 by then.
        if (run == 0) {
            for (const ReadCase& r : row.reads) {
                SCOPED_TRACE(
                    std::string(r.name, r.name + std::char_traits<char16_t>::length(r.name)));
                EXPECT_EQ(key.readString(r.name), r.value);
            }
        }
        // In the second run the values are already in the file, and the writes must still give the
        // same answer.
        for (const WriteCase& w : row.writes)
            EXPECT_EQ(key.writeString(w.name, w.value), row.written);
        if (row.written) {
            for (const WriteCase& w : row.writes) EXPECT_EQ(key.readString(w.name), w.value);
        }
        key.close();
        // Compares the whole file after each run, which also covers rows without writes: opening
        // and closing alone must not change a byte.
        EXPECT_EQ(ReadWholeFile(file), row.after);
    }
}

constexpr const char* Group = "[SOFTWARE.Apps.ZEQ-HSI]";

// The caller supplies the line ending after the header, so that rows with CRLF can use the helper
// as well.
std::string G(const std::string& rest) {
    return Group + rest;
}

// Rows with a NUL byte need the s suffix, because a plain literal would end at the first NUL. Some
// literals are split after an escape, as in \xFC and then d, since d would otherwise count as a
// further hex digit. A new value goes after the last value of its group, before blank lines that
// follow; a missing group is added at the end after one blank line. A byte that is not UTF-8 reads
// as 0xDC00 plus the byte, so E4 becomes U+DCE4 and is written back as E4.
INSTANTIATE_TEST_SUITE_P(
    HandEdited, RegistryFileTest,
    ::testing::Values(
        FileCase{"junk lines are kept and skipped",
                 G("\ngarbage without equals\nPortIndex=3\n=no name\n%%%\n"),
                 {{u"PortIndex", u"3"}},
                 {{u"PortIndex", u"5"}},
                 true,
                 G("\ngarbage without equals\nPortIndex=5\n=no name\n%%%\n")},
        FileCase{"a NUL byte and control bytes spoil their own lines only",
                 G("\nCOM1:=/dev/ttyUSB7\nBad\0Line=1\nBaudIndex=2\x01\nBaudIndex=1\n"s),
                 {{u"COM1:", u"/dev/ttyUSB7"}, {u"BaudIndex", u"1"}, {u"Bad", std::nullopt}},
                 {{u"BaudIndex", u"4"}, {u"PortIndex", u"2"}},
                 true,
                 G("\nCOM1:=/dev/ttyUSB7\nBad\0Line=1\nBaudIndex=2\x01\nBaudIndex=4\n"
                   "PortIndex=2\n"s)},
        FileCase{"CRLF lines keep their endings; new lines take them too",
                 G("\r\nPortIndex=1\r\n\r\n[Other]\r\nX=1\r\n"),
                 {{u"PortIndex", u"1"}, {u"X", std::nullopt}},
                 {{u"BaudIndex", u"3"}},
                 true,
                 G("\r\nPortIndex=1\r\nBaudIndex=3\r\n\r\n[Other]\r\nX=1\r\n")},
        FileCase{"comments, blanks, spacing and the user's spelling of COM1: stay",
                 "; my receiver\n\n"s + G("\n# the USB one\n  COM1:  =  /dev/ttyUSB3  \n"
                                          "PortIndex = 1\t\n"),
                 {{u"COM1:", u"/dev/ttyUSB3"}, {u"PortIndex", u"1"}},
                 {{u"PortIndex", u"4"}},
                 true,
                 "; my receiver\n\n"s + G("\n# the USB one\n  COM1:  =  /dev/ttyUSB3  \n"
                                          "PortIndex = 4\t\n")},
        FileCase{"unknown groups and keys stay; a new value joins the end of its group",
                 "[Other]\nPortIndex=9\n"s + G("\nPortIndex=1\n\n[Third]\nY=2\n"),
                 {{u"PortIndex", u"1"}, {u"Y", std::nullopt}},
                 {{u"AltFeet", u"1"}},
                 true,
                 "[Other]\nPortIndex=9\n"s + G("\nPortIndex=1\nAltFeet=1\n\n[Third]\nY=2\n")},
        FileCase{"commas, quotes, semicolons and backslashes are part of the value",
                 G("\nMapName=a, b,c\nPosTitle=\"quoted\"\nDocPath=\\Storage Card\\x;y\n"),
                 {{u"MapName", u"a, b,c"},
                  {u"PosTitle", u"\"quoted\""},
                  {u"DocPath", u"\\Storage Card\\x;y"}},
                 {{u"PosPath", u"/home/u/a, b.pos"}},
                 true,
                 G("\nMapName=a, b,c\nPosTitle=\"quoted\"\nDocPath=\\Storage Card\\x;y\n"
                   "PosPath=/home/u/a, b.pos\n")},
        FileCase{"Latin-1 bytes read as escapes and survive; UTF-8 reads as text",
                 G("\nMapName=K\xE4rten\nDocTitle=K\xC3\xA4rten\n"),
                 {{u"MapName", u"K\xDCE4rten"}, {u"DocTitle", u"K\u00E4rten"}},
                 {{u"PosTitle",
                   u"S\xDCFC"
                   u"d"}},
                 true,
                 G("\nMapName=K\xE4rten\nDocTitle=K\xC3\xA4rten\nPosTitle=S\xFC"
                   "d\n")},
        FileCase{"an earlier version's %3A spelling still names COM1:",
                 G("\nCOM1%3A=/dev/ttyACM4\n"),
                 {{u"COM1:", u"/dev/ttyACM4"}},
                 {},
                 true,
                 G("\nCOM1%3A=/dev/ttyACM4\n")},
        FileCase{"a UTF-8 byte order mark is kept and not part of the header",
                 "\xEF\xBB\xBF"s + G("\nPortIndex=4\n"),
                 {{u"PortIndex", u"4"}},
                 {{u"PortIndex", u"6"}},
                 true,
                 "\xEF\xBB\xBF"s + G("\nPortIndex=6\n")},
        FileCase{"a broken header makes the values after it nobody's",
                 "[SOFTWARE.Apps.ZEQ-HSI\nPortIndex=9\n",
                 {{u"PortIndex", std::nullopt}},
                 {{u"PortIndex", u"1"}},
                 true,
                 "[SOFTWARE.Apps.ZEQ-HSI\nPortIndex=9\n\n"s + G("\nPortIndex=1\n")},
        FileCase{"a name twice: the last line holds it and takes the write",
                 G("\nPortIndex=1\nPortIndex=2\n"),
                 {{u"PortIndex", u"2"}},
                 {{u"PortIndex", u"7"}},
                 true,
                 G("\nPortIndex=1\nPortIndex=7\n")},
        FileCase{"a last line without a line feed gets one before a new value",
                 G("\nPortIndex=1"),
                 {{u"PortIndex", u"1"}},
                 {{u"BaudIndex", u"2"}},
                 true,
                 G("\nPortIndex=1\nBaudIndex=2\n")},
        FileCase{"no group yet: it is added after what the user wrote",
                 "; only a comment",
                 {},
                 {{u"NavOn", u"1"}},
                 true,
                 "; only a comment\n\n"s + G("\nNavOn=1\n")},
        FileCase{"an empty file gets the group and the value",
                 "",
                 {{u"PortIndex", std::nullopt}},
                 {{u"PortIndex", u"1"}},
                 true,
                 G("\nPortIndex=1\n")},
        FileCase{"UTF-16 is not understood: nothing read, nothing written",
                 "\xFF\xFE[\0S\0]\0\n\0P\0=\0\x31\0\n\0"s,
                 {{u"P", std::nullopt}},
                 {{u"PortIndex", u"1"}},
                 false,
                 "\xFF\xFE[\0S\0]\0\n\0P\0=\0\x31\0\n\0"s},
        FileCase{"UTF-16 without a mark is not understood either",
                 "[\0S\0]\0\r\0\n\0P\0=\0\x31\0\r\0\n\0"s,
                 {},
                 {{u"PortIndex", u"1"}},
                 false,
                 "[\0S\0]\0\r\0\n\0P\0=\0\x31\0\r\0\n\0"s},
        FileCase{"binary data is not understood",
                 "\x00\xFF\xFE[\x01=\x00\n\x7F\x80PortIndex\x00=\xC3"s,
                 {},
                 {{u"PortIndex", u"1"}},
                 false,
                 "\x00\xFF\xFE[\x01=\x00\n\x7F\x80PortIndex\x00=\xC3"s}),
    [](const ::testing::TestParamInfo<FileCase>& row) {
        std::string name;
        // The framework takes only letters, digits and underscores in test names, so blanks and
        // punctuation are dropped: "an empty file gets the group and the value" becomes
        // anemptyfilegetsthegroupandthevalue. Legends must differ in their letters or digits, as
        // names in one suite have to be unique.
        for (const char* c = row.param.legend; *c != '\0'; ++c) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can have.
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        }
        return name;
    });

TEST_F(RegistryTest, ValuesThatAreNoLineAreRefused) {
    WriteWholeFile(file, G("\nPosPath=/a.pos\n"));
    const std::string before = ReadWholeFile(file);
    RegistryKey key;
    ASSERT_TRUE(key.open());
    // A line break would start a new line in the file, and outer blanks are not part of a value
    // when it is read, so " leading" would come back as "leading". Such values are refused instead
    // of being stored changed.
    for (const std::u16string& value :
         {u"one\ntwo"s, u"cr\rinside"s, u" leading"s, u"trailing\t"s, u"nul\0byte"s}) {
        EXPECT_FALSE(key.writeString(u"PosPath", value));
    }
    EXPECT_FALSE(key.writeString(u"Name=", u"x")) << "a name with '='";
    EXPECT_FALSE(key.writeString(u"[Group", u"x")) << "a name like a header";
    // Only surrogates that stand for a byte, such as U+DCE4 for E4, can be turned back into file
    // bytes. U+D800 stands for none.
    EXPECT_FALSE(key.writeString(u"Lone", u"\xD800")) << "a surrogate that is no byte";
    EXPECT_EQ(key.readString(u"PosPath"), u"/a.pos");
    // Six kinds of refusal later the file still has its first bytes, so a refused value does not
    // even cause a rewrite.
    EXPECT_EQ(ReadWholeFile(file), before);
}

// Once a file was found unreadable, that is remembered beyond the key that found it, until a
// settings file is set again. The three keys here follow that state from its start to its end.
TEST_F(RegistryTest, FileNotUnderstoodIsSaidOnceAndNeverWritten) {
    const std::string utf16 = "\xFF\xFE[\0S\0]\0\n\0"s;
    WriteWholeFile(file, utf16);
    {
        RegistryKey first;
        // open() succeeds although the contents are not understood, so callers must ask
        // fileNotUnderstood() to tell this from an empty file.
        ASSERT_TRUE(first.open());
        EXPECT_TRUE(first.fileNotUnderstood());
        // Taking the notice also clears it, so the user is told once even if several keys are
        // opened.
        EXPECT_TRUE(first.takeUnreadableNotice());
        EXPECT_FALSE(first.takeUnreadableNotice());
    }
    // Even once the file reads well again, the run keeps away from it.
    WriteWholeFile(file, G("\nPortIndex=1\n"));
    RegistryKey second;
    ASSERT_TRUE(second.open());
    EXPECT_FALSE(second.takeUnreadableNotice());
    EXPECT_EQ(second.readNumber(u"PortIndex"), std::nullopt);
    EXPECT_FALSE(second.writeNumber(u"PortIndex", 2));
    EXPECT_EQ(ReadWholeFile(file), G("\nPortIndex=1\n"));
    // Another file (a new run) starts afresh.
    RegistryKey::setSettingsFile(file);
    RegistryKey third;
    ASSERT_TRUE(third.open());
    EXPECT_FALSE(third.fileNotUnderstood());
    EXPECT_EQ(third.readNumber(u"PortIndex"), 1u);
}

TEST_F(RegistryTest, HandEditMadeWhileOpenIsKept) {
    RegistryKey key;
    ASSERT_TRUE(key.open());
    ASSERT_TRUE(key.writeNumber(u"PortIndex", 1));
    // Stands for a user saving the file in an editor while the program has the key open.
    WriteWholeFile(file, ReadWholeFile(file) + "COM1:=/dev/ttyUSB5\n");
    // The write has to start from the file as it is now. Had the key saved what it read at open(),
    // the COM1: line would be gone.
    ASSERT_TRUE(key.writeNumber(u"BaudIndex", 2));
    EXPECT_EQ(ReadWholeFile(file), G("\nPortIndex=1\nCOM1:=/dev/ttyUSB5\nBaudIndex=2\n"));
}

// A save replaces the file by a new one, which could lose two things: the mode of the old file,
// and the link if the new file were put in its place.
TEST_F(RegistryTest, ReplacingKeepsPermissionsAndALinkedFile) {
    namespace fs = std::filesystem;
    const std::string real = dir.file("real.ini");
    WriteWholeFile(real, G("\nPortIndex=1\n"));
    // Readable and writable by the owner alone, which differs from the usual mode of a new file,
    // so a lost mode shows.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    // Makes room for the link, which cannot be created over an existing name. Removing a file that
    // is not there is no error.
    fs::remove(file);
    fs::create_symlink(real, file);
    RegistryKey key;
    ASSERT_TRUE(key.open());
    ASSERT_TRUE(key.writeNumber(u"PortIndex", 2));
    // The link must still be a link and the new value must be in its target, so the save has to
    // follow the link before it replaces anything.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(ReadWholeFile(real), G("\nPortIndex=2\n"));
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Folders that a check as "nobody" can enter; the temporary folder is the owner's alone.
void OpenForOthers(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // Mode 755. Others may list and enter the folder but not create files in it, which is why the
    // tests below also use it to make a folder that takes no new file.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

TEST_F(RegistryTest, ReadOnlyFileIsReadAndNeverReplaced) {
    namespace fs = std::filesystem;
    OpenForOthers(dir.path());
    const std::string text = "; mine\n"s + G("\nCOM1:=/dev/ttyUSB9\nPortIndex=1\n");
    WriteWholeFile(file, text);
    // Mode 444: everybody may read, nobody may write.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder takes new files: only the file's own mode keeps the write out.
    fs::permissions(dir.path(), fs::perms::all);
    const int status = marvenna::test::RunUnprivileged([&] {
        RegistryKey::setSettingsFile(file);
        RegistryKey key;
        // The conditions run in order and stop at the first that fails. After the refused write
        // the value must still read as 1, so the key does not keep a value that never reached the
        // file. Writing that same 1 succeeds because no save is needed.
        return key.open() && !key.fileNotUnderstood() &&
               key.readString(u"COM1:") == u"/dev/ttyUSB9" && key.readNumber(u"PortIndex") == 1u &&
               !key.writeNumber(u"PortIndex", 2) && key.readNumber(u"PortIndex") == 1u &&
               key.writeNumber(u"PortIndex", 1);  // the value it holds already: nothing to do
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(file), text);
    // One entry means that the refused write left no temporary, although the folder would have
    // allowed one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The reverse of the case before: the file may be written by anyone, but its folder accepts no new
// file. Writing in place would be possible and could leave half a file after a failure, so it must
// not be used as a way out.
TEST_F(RegistryTest, WritableFileInAFolderThatTakesNoFileIsKept) {
    namespace fs = std::filesystem;
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    OpenForOthers(dir.path());
    const std::string target = (locked / "settings.ini").string();
    const std::string text = G("\nPortIndex=1\n");
    WriteWholeFile(target, text);
    fs::permissions(target, fs::perms::all);
    // Comes after the file was created and given its mode, so that the folder is already in its
    // final state when the check begins.
    OpenForOthers(locked);  // read and enter, no new files
    const int status = marvenna::test::RunUnprivileged([&] {
        RegistryKey::setSettingsFile(target);
        RegistryKey key;
        return key.open() && key.readNumber(u"PortIndex") == 1u &&
               !key.writeNumber(u"PortIndex", 3);
    });
    EXPECT_EQ(status, 0) << "no atomic replace without a temporary: the write fails";
    EXPECT_EQ(ReadWholeFile(target), text);
}

// A file that exists but cannot be read must make open() fail. Taken for an empty file, it would
// be replaced by the next write and its contents lost.
TEST_F(RegistryTest, UnreadableFileIsNotOpenedAndKept) {
    namespace fs = std::filesystem;
    OpenForOthers(dir.path());
    const std::string text = G("\nPortIndex=1\n");
    WriteWholeFile(file, text);
    fs::permissions(file, fs::perms::owner_write);
    const int status = marvenna::test::RunUnprivileged([&] {
        RegistryKey::setSettingsFile(file);
        RegistryKey key;
        return !key.open();
    });
    EXPECT_EQ(status, 0);
    // Read permission is given back first, since without it the test process could not read the
    // file either unless it runs as root.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadWholeFile(file), text);
}

// A settings file that names no regular file: refused at once, nothing waited on or read
// without end, nothing created in its place.
TEST_F(RegistryTest, SettingsPathThatIsNoRegularFileIsNotOpened) {
    namespace fs = std::filesystem;
    const std::string fifo = dir.file("fifo.ini");
    // No one writes to this pipe, so an open that waits would never return.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string full = dir.file("full.ini");
    // Reading /dev/full gives zeros without end and writing to it fails for want of room, so a key
    // that opened it would go wrong either way.
    fs::create_symlink("/dev/full", full);
    const std::string zero = dir.file("zero.ini");
    fs::create_symlink("/dev/zero", zero);
    for (const std::string& path : {fifo, full, zero}) {
        SCOPED_TRACE(path);
        RegistryKey::setSettingsFile(path);
        RegistryKey key;
        EXPECT_FALSE(key.open());
    }
    // The pipe and the link must survive, as open() may create a missing file but not replace
    // something that is there.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(full));
}

TEST_F(RegistryTest, FileLargerThanTheLimitIsNotUnderstood) {
    // The text begins with a valid group and value and goes on with a comment, so nothing but its
    // length can make it unreadable. It is over the limit by the length of that beginning.
    const std::string text = G("\nPortIndex=1\n") + std::string(MaxSettingsFileSize, ';');
    WriteWholeFile(file, text);
    RegistryKey key;
    ASSERT_TRUE(key.open());
    // Being too large is treated like contents that make no sense: the key opens, reads nothing
    // and refuses to write, so a cut-off reading is never saved over the full file.
    EXPECT_TRUE(key.fileNotUnderstood());
    EXPECT_EQ(key.readNumber(u"PortIndex"), std::nullopt);
    EXPECT_FALSE(key.writeNumber(u"PortIndex", 2));
    EXPECT_EQ(ReadWholeFile(file), text);
}

// What a save cut off before its rename leaves beside the settings file, and what only looks
// like it: at start-up only the stale temporaries of our own naming go.
struct LeftOver {
    const char* name;
    // Link is a symbolic link and SecondLink a hard link, another name of the same file. Only
    // plain files with a single name may be removed.
    enum Kind { File, Folder, Link, SecondLink } kind;
    int64_t ageSeconds;  // negative: in the future
    bool removed;
};

TEST_F(RegistryTest, OnlyStaleTemporariesOfOurNamingAreRemoved) {
    WriteWholeFile(file, "[SOFTWARE.Apps.ZEQ-HSI]\nPortIndex=2\n");
    // The target of both links. It would show if the clean-up followed one of them.
    WriteWholeFile(dir.file("keep.txt"), "the user's");
    // One minute beyond the age at which a temporary counts as stale.
    const int64_t old = StaleTemporarySeconds + 60;
    // A name qualifies when it is a dot, the settings file's name and a further dot, or the short
    // prefix, followed by exactly six letters or digits and nothing else. Each row that stays
    // breaks one condition of name, kind or age. The row one second past the limit shows where the
    // age begins to count.
    const std::vector<LeftOver> cases = {
        {".settings.ini.Ab3xY1", LeftOver::File, old, true},  // a killed save
        {".marvenna-Ab3xY2", LeftOver::File, old, true},      // the short name
        {".settings.ini.zzzzz3", LeftOver::File, StaleTemporarySeconds + 1, true},
        {".settings.ini.Ab3xY4", LeftOver::File, 5, false},      // another copy saving now
        {".settings.ini.Ab3xY5", LeftOver::File, -3600, false},  // a clock that jumped
        {".settings.ini.Ab3x6", LeftOver::File, old, false},     // five letters
        {".settings.ini.Ab3xY97", LeftOver::File, old, false},   // seven
        {".settings.ini.Ab-xY8", LeftOver::File, old, false},    // not mkostemp's letters
        {"settings.ini.Ab3xY9", LeftOver::File, old, false},     // not hidden
        {".other.ini.Ab3xYa", LeftOver::File, old, false},       // another file's
        {".marvenna-Ab3xYb.bak", LeftOver::File, old, false},
        {".settings.ini.Ab3xYc", LeftOver::Folder, old, false},
        {".settings.ini.Ab3xYd", LeftOver::Link, old, false},        // to keep.txt
        {".settings.ini.Ab3xYe", LeftOver::SecondLink, old, false},  // keep.txt's second name
    };
    // Taken once, so that the ages of all rows start from the same moment. Time passing during the
    // test makes files older, which cannot turn the stale ones fresh.
    const time_t now = std::time(nullptr);
    for (const LeftOver& c : cases) {
        const std::string path = dir.file(c.name);
        switch (c.kind) {
            case LeftOver::File:
                // Ends in the middle of a value, as a save would that was killed while writing.
                WriteWholeFile(path, "[SOFTWARE.Apps.ZEQ-HSI]\nPortIndex=");
                break;
            case LeftOver::Folder:
                ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
                break;
            case LeftOver::Link:
                ASSERT_EQ(::symlink(dir.file("keep.txt").c_str(), path.c_str()), 0);
                break;
            case LeftOver::SecondLink:
                ASSERT_EQ(::link(dir.file("keep.txt").c_str(), path.c_str()), 0);
                break;
        }
        // The first entry is the time of access, the second that of modification. Both are set to
        // the wanted age.
        const timespec times[2] = {{now - c.ageSeconds, 0}, {now - c.ageSeconds, 0}};
        // Without following links, the age is given to the link itself, so the link is spared for
        // being a link and not for being new. The hard link shares its times with keep.txt, which
        // therefore becomes old as well.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
    }

    // The result is the number of files removed, which matches the three rows marked so.
    EXPECT_EQ(RemoveStaleSettingsTemporaries(), 3);
    for (const LeftOver& c : cases) {
        struct stat info {};
        // lstat looks at the name itself, so the link counts as present whatever its target is.
        const bool there = ::lstat(dir.file(c.name).c_str(), &info) == 0;
        EXPECT_EQ(there, !c.removed) << c.name;
    }
    EXPECT_EQ(ReadWholeFile(file), "[SOFTWARE.Apps.ZEQ-HSI]\nPortIndex=2\n");
    EXPECT_EQ(ReadWholeFile(dir.file("keep.txt")), "the user's");
}

// A save writes its temporary in the folder of the real file, so that is where leftovers lie when
// the settings path is a link. Looking only beside the link would find none.
TEST_F(RegistryTest, StaleTemporariesAreLookedForBesideTheTargetOfALinkedFile) {
    TempDir elsewhere;
    const std::string target = elsewhere.file("real.ini");
    WriteWholeFile(target, "[SOFTWARE.Apps.ZEQ-HSI]\n");
    ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    // The name is made from real.ini, the name of the target, and not from settings.ini, the name
    // of the link.
    const std::string left = elsewhere.file(".real.ini.Ab3xY1");
    WriteWholeFile(left, "cut off");
    const time_t then = std::time(nullptr) - StaleTemporarySeconds - 60;
    const timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, left.c_str(), times, 0), 0);
    EXPECT_EQ(RemoveStaleSettingsTemporaries(), 1);
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(target));
}

// Linux paths and device names are bytes and need not be UTF-8. Turning such bytes into text and
// back must give the same bytes, or a name taken from the settings would no longer lead to its
// file.
TEST(SettingsText, BytesThatAreNoUtf8ComeBackUnchanged) {
    // The samples go beyond stray Latin-1 bytes. ED A0 80 would be U+D800, C0 AF is a slash in two
    // bytes instead of one, and F4 90 80 80 is U+110000, the first value past the end of Unicode.
    // A lenient decoder would accept them and write back something else.
    const std::vector<std::string> samples = {"plain",
                                              "K\xC3\xA4rten",
                                              "K\xE4rten",
                                              "\xF0\x9F\x98\x80 four bytes",
                                              "\xED\xA0\x80 an encoded surrogate",
                                              "\xC0\xAF overlong",
                                              "cut \xE2\x82",
                                              "\xF4\x90\x80\x80 beyond U+10FFFF"};
    for (const std::string& bytes : samples) {
        SCOPED_TRACE(bytes);
        std::string back;
        // The function reports success by its result and puts the bytes into the second argument.
        // It can fail, since not every text stands for bytes.
        ASSERT_TRUE(SettingsBytesFromText(SettingsTextFromBytes(bytes), back));
        EXPECT_EQ(back, bytes);
    }
    EXPECT_EQ(SettingsTextFromBytes("K\xE4r"), u"K\xDCE4r");
    // The program turns such a text into a path or a device name with ToUtf8: the same bytes.
    EXPECT_EQ(ToUtf8(SettingsTextFromBytes("/dev/gps-K\xE4r")), "/dev/gps-K\xE4r");
    // ToUtf8 has no way to refuse, so a surrogate that stands for no byte becomes U+FFFD, whose
    // UTF-8 form is EF BF BD.
    EXPECT_EQ(ToUtf8(u"lone \xD800"), "lone \xEF\xBF\xBD") << "a surrogate of no byte";
}

struct PathCase {
    const char* legend;
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
};

// Changes the environment of the whole test process, so both variables are saved first and put
// back at the end.
TEST(RegistryDefaultFile, FollowsXdgConfigHome) {
    const std::vector<PathCase> cases = {
        {"XDG_CONFIG_HOME set", "/cfg", "/home/u", "/cfg/marvenna/settings.ini"},
        {"XDG_CONFIG_HOME unset", nullptr, "/home/u", "/home/u/.config/marvenna/settings.ini"},
        {"XDG_CONFIG_HOME empty", "", "/home/u", "/home/u/.config/marvenna/settings.ini"},
        {"XDG_CONFIG_HOME relative is ignored", "rel/cfg", "/home/u",
         "/home/u/.config/marvenna/settings.ini"},
    };
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because later calls of setenv may make the pointer from getenv invalid.
    // After this, savedXdg serves only to tell unset from set.
    const std::string xdgBackup = savedXdg != nullptr ? savedXdg : "";
    const std::string homeBackup = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    // With no path set, settingsFile() works out the default from the environment.
    RegistryKey::setSettingsFile("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        if (c.xdg != nullptr)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        // The variables change from row to row within one process, so the default must be worked
        // out anew at each call and not kept from the first.
        EXPECT_EQ(RegistryKey::settingsFile(), c.expected);
    }
    // A path that was set wins over the environment.
    RegistryKey::setSettingsFile("/elsewhere/s.ini");
    EXPECT_EQ(RegistryKey::settingsFile(), "/elsewhere/s.ini");
    RegistryKey::setSettingsFile("");
    // Restores an unset variable as unset and not as empty, since other code may tell the two
    // apart.
    if (savedXdg != nullptr)
        setenv("XDG_CONFIG_HOME", xdgBackup.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", homeBackup.c_str(), 1);
}

}  // namespace
}  // namespace marvenna::platform
