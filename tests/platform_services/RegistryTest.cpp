#include "platform/Registry.h"

#include "tests/support/TempDir.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace marvenna::platform {
namespace {

using marvenna::test::ReadWholeFile;
using marvenna::test::TempDir;
using marvenna::test::WriteWholeFile;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        RegistryKey::setSettingsFile(file);
    }
    void TearDown() override { RegistryKey::setSettingsFile(""); }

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

TEST_F(RegistryTest, NumbersAndStringsComeBackAfterClose) {
    const std::vector<NumberCase> numbers = {
        {u"Zero", 0},                  // the smallest value
        {u"PortIndex", 3},             // an ordinary index
        {u"AllBits", 0xFFFFFFFFu},     // the largest 32-bit value, not read as -1
        {u"HighBit", 0x80000000u},     // the sign bit of a signed reading
    };
    const std::vector<StringCase> strings = {
        {u"Empty", u""},                                  // present but empty
        {u"MapPath", u"\\Storage Card\\Maps\\"},          // backslashes of a handheld path
        {u"MapName", u"K\u00E4rten S\u00FCd.jpg"},        // non-ASCII letters
        {u"Comma", u"a, b,c"},                            // commas, no list
        {u"Quotes", u"say \"hi\""},                       // double quotes
        {u"Spaces", u"  lead and trail  "},               // outer spaces kept
        {u"Lines", u"one\ntwo"},                          // a line break
        {u"AtSign", u"@Variant(0)"},                      // looks like a QSettings type tag
        {u"Semicolon", u"x;y=z #w"},                      // INI comment and '=' characters
    };
    {
        RegistryKey key;
        ASSERT_TRUE(key.open());
        for (const auto& c : numbers) EXPECT_TRUE(key.writeNumber(c.name, c.value));
        for (const auto& c : strings) EXPECT_TRUE(key.writeString(c.name, c.value));
        key.close();
    }
    RegistryKey key;
    ASSERT_TRUE(key.open());
    for (const auto& c : numbers) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(key.readNumber(c.name), c.value);
    }
    for (const auto& c : strings) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(key.readString(c.name), c.value);
    }
}

TEST_F(RegistryTest, LaterWriteReplacesValue) {
    RegistryKey key;
    ASSERT_TRUE(key.open());
    ASSERT_TRUE(key.writeNumber(u"BaudIndex", 1));
    ASSERT_TRUE(key.writeNumber(u"BaudIndex", 7));
    EXPECT_EQ(key.readNumber(u"BaudIndex"), 7u);
}

TEST_F(RegistryTest, KeysDoNotShareValues) {
    RegistryKey first;
    ASSERT_TRUE(first.open(u"SOFTWARE\\Apps\\One"));
    ASSERT_TRUE(first.writeNumber(u"Value", 1));
    first.close();
    RegistryKey second;
    ASSERT_TRUE(second.open(u"SOFTWARE\\Apps\\Two"));
    EXPECT_EQ(second.readNumber(u"Value"), std::nullopt);
}

TEST_F(RegistryTest, AbsentAndMistypedValuesReadAsNothing) {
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
    EXPECT_EQ(key.readString(u"Good"), u"42");
}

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

TEST_F(RegistryTest, FileIsReadableTextWithTheKeyAsSection) {
    RegistryKey key;
    ASSERT_TRUE(key.open());
    ASSERT_TRUE(key.writeNumber(u"PortIndex", 3));
    ASSERT_TRUE(key.writeString(u"MapName", u"K\u00E4rten.jpg"));
    key.close();
    const std::string text = ReadWholeFile(file);
    EXPECT_NE(text.find("[SOFTWARE.Apps.ZEQ-HSI]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPortIndex=3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nMapName=K\xC3\xA4rten.jpg\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, OpenCreatesFileAndFolders) {
    const std::string nested = dir.file("a/b/settings.ini");
    RegistryKey::setSettingsFile(nested);
    RegistryKey key;
    ASSERT_TRUE(key.open());
    EXPECT_TRUE(std::filesystem::is_regular_file(nested));
}

TEST_F(RegistryTest, OpenFailsWhenParentIsAFile) {
    WriteWholeFile(dir.file("plain"), "x");
    RegistryKey::setSettingsFile(dir.file("plain/settings.ini"));
    RegistryKey key;
    EXPECT_FALSE(key.open());
    EXPECT_FALSE(key.isOpen());
}

TEST_F(RegistryTest, OpenFailsWhenPathIsAFolder) {
    std::filesystem::create_directory(dir.file("folder"));
    RegistryKey::setSettingsFile(dir.file("folder"));
    RegistryKey key;
    EXPECT_FALSE(key.open());
}

TEST_F(RegistryTest, OpenFailsInReadOnlyFolder) {
    namespace fs = std::filesystem;
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const std::string target = (locked / "settings.ini").string();
    const int status = marvenna::test::RunUnprivileged([&] {
        RegistryKey::setSettingsFile(target);
        RegistryKey key;
        return !key.open();
    });
    EXPECT_EQ(status, 0) << "open() in a read-only folder must fail";
    EXPECT_FALSE(fs::exists(target));
}

// A write that runs out of room (here: a file size limit) must leave the former file whole.
TEST_F(RegistryTest, FailedWriteKeepsFormerFile) {
    RegistryKey key;
    ASSERT_TRUE(key.open());
    ASSERT_TRUE(key.writeString(u"DocPath", u"/home/user/trace"));
    const std::string before = ReadWholeFile(file);
    ASSERT_FALSE(before.empty());

    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = before.size() + 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool written = key.writeString(u"DocTitle", std::u16string(4096, u'x'));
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
    EXPECT_EQ(entries, 1u);
    // With room again, writing works and a fresh key sees the value.
    EXPECT_TRUE(key.writeNumber(u"DocCounter", 5));
    RegistryKey again;
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.readNumber(u"DocCounter"), 5u);
    EXPECT_EQ(again.readString(u"DocPath"), u"/home/user/trace");
    EXPECT_EQ(again.readString(u"DocTitle"), std::nullopt) << "the failed write never lands";
}

struct CorruptCase {
    const char* legend;
    std::string bytes;
};

void PrintTo(const CorruptCase& row, std::ostream* out) { *out << row.legend; }

class RegistryCorruptTest : public RegistryTest,
                            public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(RegistryCorruptTest, ReadsNothingThenWritesAfresh) {
    WriteWholeFile(file, GetParam().bytes);
    {
        RegistryKey key;
        ASSERT_TRUE(key.open());
        EXPECT_EQ(key.readNumber(u"PortIndex"), std::nullopt);
        EXPECT_EQ(key.readString(u"MapPath"), std::nullopt);
        ASSERT_TRUE(key.writeNumber(u"PortIndex", 2));
        EXPECT_EQ(key.readNumber(u"PortIndex"), 2u);
    }
    RegistryKey key;
    ASSERT_TRUE(key.open());
    EXPECT_EQ(key.readNumber(u"PortIndex"), 2u);
    EXPECT_NE(ReadWholeFile(file).find("[SOFTWARE.Apps.ZEQ-HSI]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, RegistryCorruptTest,
    ::testing::Values(
        CorruptCase{"unterminated section header",
                    "[SOFTWARE.Apps.ZEQ-HSI\nPortIndex=9\nMapPath=x\n"},
        CorruptCase{"binary bytes with zeros",
                    std::string("\x00\xFF\xFE[\x01=\x00\n\x7F\x80PortIndex\x00=\xC3", 17)},
        CorruptCase{"half a file: value cut mid-number",
                    "[SOFTWARE.Apps.ZEQ-HSI]\nPortIndex=x9"},
        CorruptCase{"empty file", ""}),
    [](const ::testing::TestParamInfo<CorruptCase>& row) {
        std::string name;
        for (const char* c = row.param.legend; *c != '\0'; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

struct PathCase {
    const char* legend;
    const char* xdg;   // nullptr: unset
    const char* home;
    const char* expected;
};

TEST(RegistryDefaultFile, FollowsXdgConfigHome) {
    const std::vector<PathCase> cases = {
        {"XDG_CONFIG_HOME set", "/cfg", "/home/u", "/cfg/marvenna/settings.ini"},
        {"XDG_CONFIG_HOME unset", nullptr, "/home/u", "/home/u/.config/marvenna/settings.ini"},
        {"XDG_CONFIG_HOME empty", "", "/home/u", "/home/u/.config/marvenna/settings.ini"},
        {"XDG_CONFIG_HOME relative is ignored", "rel/cfg", "/home/u",
         "/home/u/.config/marvenna/settings.ini"},
    };
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string xdgBackup = savedXdg != nullptr ? savedXdg : "";
    const std::string homeBackup = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    RegistryKey::setSettingsFile("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        if (c.xdg != nullptr) setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(RegistryKey::settingsFile(), c.expected);
    }
    RegistryKey::setSettingsFile("/elsewhere/s.ini");
    EXPECT_EQ(RegistryKey::settingsFile(), "/elsewhere/s.ini");
    RegistryKey::setSettingsFile("");
    if (savedXdg != nullptr) setenv("XDG_CONFIG_HOME", xdgBackup.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", homeBackup.c_str(), 1);
}

}  // namespace
}  // namespace marvenna::platform
