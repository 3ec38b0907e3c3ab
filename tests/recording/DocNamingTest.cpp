// File naming: the proposed name, how a confirmed dialog moves it on, and which real folder
// a folder text stands for.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "core/Windows1252.h"
#include "recording/DocNaming.h"
#include "tests/support/TempDir.h"

namespace marvenna::recording {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const std::string& path) {
    // The overload with an error code returns false where the other would throw, so a missing or
    // unreadable path simply counts as no folder.
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

TEST(DocNamingTest, ProposedNameIsTheFolderTextAndTheCounter) {
    DocNaming naming{.avoidStopConfirmation = false, .docPath = DefaultDocPath, .docCounter = 7};
    EXPECT_EQ(ProposedName(naming), u"\\My Documents\\7");
    // The largest 32-bit counter; printed as a signed number it would become -1.
    naming.docCounter = 4294967295u;
    EXPECT_EQ(ProposedName(naming), u"\\My Documents\\4294967295");
}

TEST(DocNamingTest, AConfirmedDialogCountsOnAndTakesTheChosenFolder) {
    struct Row {
        const char* legend;
        std::u16string chosen;
        std::u16string folder;
    };
    for (const Row& row :
         {Row{"folder of this machine", u"/home/u/Flüge/7.trc", u"/home/u/Flüge/"},
          Row{"handheld text", u"\\Storage Card\\gps\\x.pos", u"\\Storage Card\\gps\\"},
          Row{"no separator keeps the folder", u"x.pos", u"\\My Documents\\"}}) {
        DocNaming naming{
            .avoidStopConfirmation = false, .docPath = DefaultDocPath, .docCounter = 7};
        // Only the folder part of the chosen path is kept, up to and including its last slash or
        // backslash. The file name is dropped and the counter moves from 7 to 8 whatever name was
        // chosen.
        ConfirmChosenPath(naming, row.chosen);
        EXPECT_EQ(naming.docCounter, 8u) << row.legend;
        EXPECT_EQ(naming.docPath, row.folder) << row.legend;
    }
}

// Gives each test a home of its own in a temporary folder and a map in place of the process
// environment, so the real user's settings play no part. The home starts without "Documents" and
// without ".config"; a test adds what it needs. "Dokumente" is spelled differently from the
// fallback "Documents", so the result tells which rule won.
class FolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home = dir.file("home");
        documents = home + "/Dokumente";
        fs::create_directories(documents + "/Flüge");
        fs::create_directories(home + "/elsewhere");
        env["HOME"] = home;
    }
    std::string documentsFolder() {
        return DocumentsFolder(
            [this](const char* name) -> const char* {
                // Looks up without inserting, since env[name] would turn a missing variable into
                // an empty one. The pointer belongs to the map entry and holds until that entry is
                // changed or erased.
                auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
            },
            IsFolder);
    }
    // Puts a comment line in front, so the entry is never the first line and the reader has to get
    // past the comment.
    void writeUserDirs(const std::string& configFolder, const std::string& line) {
        fs::create_directories(configFolder);
        test::WriteWholeFile(configFolder + "/user-dirs.dirs",
                             "# written by a test\n" + line + "\n");
    }

    test::TempDir dir;
    std::string home;
    std::string documents;
    std::map<std::string, std::string> env;
};

// The steps build on each other: each adds or removes one source and leaves the earlier ones in
// place, so their order matters.
TEST_F(FolderTest, DocumentsFolderFollowsTheUsersDirsThenDocumentsThenHome) {
    EXPECT_EQ(documentsFolder(), home) << "no user-dirs.dirs and no ~/Documents";
    fs::create_directories(home + "/Documents");
    EXPECT_EQ(documentsFolder(), home + "/Documents");
    writeUserDirs(home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
    EXPECT_EQ(documentsFolder(), documents);
    // XDG_CONFIG_HOME wins over ~/.config; an absolute path is taken as it stands.
    env["XDG_CONFIG_HOME"] = dir.file("config");
    // The entry ends in a slash, the expected folder does not: the result comes without it.
    writeUserDirs(dir.file("config"), "XDG_DOCUMENTS_DIR=\"" + home + "/elsewhere/\"");
    EXPECT_EQ(documentsFolder(), home + "/elsewhere");
    // A folder that does not exist is no documents folder.
    writeUserDirs(dir.file("config"), "XDG_DOCUMENTS_DIR=\"$HOME/gone\"");
    // The file in ~/.config still names the existing "Dokumente", yet the answer is ~/Documents: a
    // bad entry under XDG_CONFIG_HOME does not lead back to the other file.
    EXPECT_EQ(documentsFolder(), home + "/Documents");
    env.erase("HOME");
    env.erase("XDG_CONFIG_HOME");
    EXPECT_EQ(documentsFolder(), "/");
}

// The user-dirs file is a regular file or none: a FIFO in its place would hold up every
// recording screen's first look at the folder; it counts as missing, at once. Of a huge one
// its first 64 KiB are read.
TEST_F(FolderTest, AUserDirsFileThatIsNoRegularFileCountsAsMissing) {
    fs::create_directories(home + "/Documents");
    fs::create_directories(home + "/.config");
    // Has to succeed, or the file would merely be absent and the check below would pass without a
    // FIFO.
    ASSERT_EQ(mkfifo((home + "/.config/user-dirs.dirs").c_str(), 0600), 0);
    // Opening a FIFO for reading can wait forever for a writer. SIGALRM then ends the process
    // after 20 seconds instead of letting the run hang; alarm(0) below cancels it once the call
    // has returned.
    alarm(20);
    EXPECT_EQ(documentsFolder(), home + "/Documents");
    alarm(0);
    // Clears the path for a regular file; opening the FIFO for writing would in turn wait for a
    // reader.
    fs::remove(home + "/.config/user-dirs.dirs");
    const std::string entry = "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    test::WriteWholeFile(home + "/.config/user-dirs.dirs", entry + std::string(70000, '#'));
    EXPECT_EQ(documentsFolder(), documents);
    // The filler and its line end take 70001 bytes, so the entry starts past the 65536 that are
    // read. In the file before, it stood at the front and was found.
    test::WriteWholeFile(home + "/.config/user-dirs.dirs", std::string(70000, '#') + "\n" + entry);
    EXPECT_EQ(documentsFolder(), home + "/Documents") << "an entry beyond 64 KiB is not read";
}

// Feeds the text straight to the parser, so no file is touched and the folders named need not
// exist. An empty result means no usable entry; a relative path such as "rel" is passed over and
// leaves the earlier "/a" standing.
TEST(UserDirsTest, TheLastValidDocumentsEntryCounts) {
    struct Row {
        const char* legend;
        std::string content;
        std::string documents;
    };
    const Row rows[] = {
        {"$HOME-relative", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/u/Dokumente"},
        {"absolute, indented, no line end", "  XDG_DOCUMENTS_DIR=\"/data/docs\"", "/data/docs"},
        {"the last valid one", "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"rel\"\n", "/a"},
        {"$HOMEx is no $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEx/d\"\n", ""},
        {"unquoted", "XDG_DOCUMENTS_DIR=/a\n", ""},
        {"commented out", "# XDG_DOCUMENTS_DIR=\"/a\"\n", ""},
        {"another folder", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UserDirsDocuments(row.content, "/home/u"), row.documents) << row.legend;
    }
}

TEST_F(FolderTest, FolderTextsStandForFoldersOfThisMachine) {
    const std::string docs = documents + "/";
    struct Row {
        const char* legend;
        std::u16string docPath;
        std::string folder;
    };
    // Every result ends in a slash, whether or not the text did. Only "Flüge" and "elsewhere"
    // exist, made by SetUp; a text that leads to no existing folder falls back to the documents
    // folder itself.
    const Row rows[] = {
        {"the default", u"\\My Documents\\", docs},
        {"no backslash at the end", u"\\My Documents", docs},
        {"any case", u"\\my documents\\", docs},
        {"a folder below it", u"\\My Documents\\Flüge\\", docs + "Flüge/"},
        {"a folder below it that is gone", u"\\My Documents\\gone\\", docs},
        {"another handheld folder", u"\\Storage Card\\", docs},
        {"a name that only begins alike", u"\\My Documentsx\\", docs},
        {"empty (the settings could not be read)", u"", docs},
        {"a folder the user chose", FromUtf8(home + "/elsewhere/"), home + "/elsewhere/"},
        {"without its slash", FromUtf8(home + "/elsewhere"), home + "/elsewhere/"},
        {"a folder that no longer exists", FromUtf8(home + "/gone/"), docs},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ResolveDocFolder(row.docPath, documents, IsFolder), row.folder) << row.legend;
    }
    const DocNaming naming{
        .avoidStopConfirmation = false, .docPath = DefaultDocPath, .docCounter = 12};
    // ProposedName keeps the handheld text in front of the counter; here the resolved folder takes
    // its place.
    EXPECT_EQ(ProposedPath(naming, documents, IsFolder), FromUtf8(docs + "12"));
}

TEST(Utf8Test, PathsComeBackAsTheyWentAndDamagedBytesAsReplacements) {
    for (const std::u16string& text :
         {std::u16string(u"/home/u/Flüge/Ω/😀.trc"), std::u16string(u"")}) {
        // The emoji lies beyond U+FFFF, so it is two units in UTF-16 and four bytes in UTF-8; both
        // directions must treat the pair as one character.
        EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    }
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(FromUtf8("a\xFF"
                       "b"),
              u"a\uFFFDb");
    EXPECT_EQ(FromUtf8("a\xC3"), u"a\uFFFD") << "cut at the end";
    // Both bytes together give a single replacement, not one each.
    EXPECT_EQ(FromUtf8("\xC0\x80"), u"\uFFFD") << "overlong zero";
    // These three bytes would decode to U+D800, half of a surrogate pair; the "x" after them must
    // survive.
    EXPECT_EQ(FromUtf8("\xED\xA0\x80x"), u"\uFFFDx") << "a surrogate";
}

}  // namespace
}  // namespace marvenna::recording
