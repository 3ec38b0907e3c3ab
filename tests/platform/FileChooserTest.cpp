// The in-window file chooser: what it lists, where it goes, what it returns, and that it
// fits the display.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "core/Windows1252.h"
#include "platform/DeviceBox.h"
#include "platform/DeviceWindow.h"
#include "platform/FileChooser.h"
#include "platform/QtPrompts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace marvenna::testing {
namespace {

using platform::BoxAnswer;
using platform::BoxStyle;
using platform::FileChooser;
using Mode = platform::FileChooser::Mode;

// Gives the entries in the chooser's own order, with a slash after each folder, so that one vector
// comparison checks which entries are listed, their order and their kind.
std::vector<std::string> Names(const FileChooser& chooser) {
    std::vector<std::string> names;
    for (const FileChooser::Entry& e : chooser.entries())
        names.push_back(e.folder ? e.name + "/" : e.name);
    return names;
}

// The index found here is what tapEntry takes. The comparison is byte for byte, so "a.pos" does
// not find "A.POS", and -1 means that the name is not listed.
int IndexOf(const FileChooser& chooser, const std::string& name) {
    for (size_t i = 0; i < chooser.entries().size(); ++i) {
        if (chooser.entries()[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Where a key goes inside the chooser (the offscreen window need not be the active one).
QWidget* FocusIn(QWidget& chooser) {
    // Qt gives a null focusWidget when no child has taken the focus yet; the key then goes to the
    // chooser itself.
    return chooser.focusWidget() != nullptr ? chooser.focusWidget() : &chooser;
}

// Each test gets its own instance and so a fresh folder. A test may add or pick files without
// disturbing the next one, but the folder remembered from the last choice lives outside the
// fixture.
class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.path() / "maps");
        std::filesystem::create_directory(dir.path() / "Alps");
        std::filesystem::create_directory(dir.path() / ".hidden");
        // "A.POS" and "b.pos" test the filter's letter case, while ".secret.pos" matches *.pos and
        // must still stay out for being hidden. The one-byte content lets a test see later that a
        // file was left alone.
        for (const char* name : {"b.pos", "A.POS", "notes.txt", "route.wpt", ".secret.pos"})
            test::WriteWholeFile(dir.file(name), "x");
        // "gone" is never created. The link's name matches *.pos, so only a check of its target
        // can keep it out of the list.
        std::filesystem::create_symlink(dir.file("gone"), dir.file("dangling.pos"));
    }
    std::string folder() const { return dir.path().string(); }

    test::TempDir dir;
};

// The expected names are in the form that Names() gives, folders with a slash at the end.
struct FilterCase {
    const char16_t* filter;
    std::vector<std::string> listed;  // folders first, each group in case-blind order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FilterCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << '"' << ToUtf8(c.filter) << '"';
}

// SetUp comes from the fixture and runs again for every filter, so each case lists a newly made
// folder.
class FilterListing : public FileChooserTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterListing, FoldersAndTheMatchingFiles) {
    FileChooser chooser(Mode::Open, GetParam().filter, u"");
    // A new chooser may start in the folder of an earlier choice, so the test sets the folder
    // itself before it looks at the entries.
    ASSERT_TRUE(chooser.setFolder(folder()));
    EXPECT_EQ(Names(chooser), GetParam().listed);
}

// Only the first type of a filter counts at the start: "notes.txt" is missing from the first case
// although its second type is *.txt. Folders pass every filter, so the picture filter, which
// matches no file here, still lists both. A comma and a semicolon both part the patterns of one
// type.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterListing,
    ::testing::Values(
        // Letters match without regard to case, as on the handheld; hidden entries and a
        // dangling link are not listed.
        FilterCase{u"Positions|*.pos|txt|*.txt||", {"Alps/", "maps/", "A.POS", "b.pos"}},
        FilterCase{u"Positions|*.POS||", {"Alps/", "maps/", "A.POS", "b.pos"}},
        FilterCase{u".BMP, .JPEG, .GIF|*.BMP,*.JPEG,*.GIF||", {"Alps/", "maps/"}},
        FilterCase{u"Route|*.wpt;*.txt||", {"Alps/", "maps/", "notes.txt", "route.wpt"}},
        FilterCase{u"", {"Alps/", "maps/", "A.POS", "b.pos", "notes.txt", "route.wpt"}}));

TEST(FileFilter, TypesOfTheHandheldsFilterForm) {
    // The text is read as pairs of description and patterns, and the double bar ends it: four
    // fields give two types, not a third empty one.
    const auto types = platform::ParseFileFilter(u"Route|*.wpt|txt|*.txt||");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].description, "Route (*.wpt)");
    EXPECT_EQ(types[1].description, "txt (*.txt)");
    // Both separators may be mixed in one type, and the space after the comma does not become part
    // of "*.gif".
    EXPECT_EQ(platform::ParseFileFilter(u"Maps|*.bmp;*.jpg, *.gif||")[0].patterns,
              (std::vector<std::string>{"*.bmp", "*.jpg", "*.gif"}));
    // The closing double bar may be absent; the last pair still counts.
    EXPECT_EQ(platform::ParseFileFilter(u"Trace|*.trc")[0].description, "Trace (*.trc)");
    // A pair cut short and an empty filter: every file.
    EXPECT_TRUE(platform::ParseFileFilter(u"Odd|")[0].patterns.empty());
    // Element 0 is read without a size check, so the parser has to return at least one type even
    // for empty text. A type with no patterns stands for every file.
    EXPECT_TRUE(platform::ParseFileFilter(u"")[0].patterns.empty());
}

TEST_F(FileChooserTest, TheSecondTypeListsItsFiles) {
    FileChooser chooser(Mode::Open, u"Positions|*.pos|txt|*.txt||", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    // Types count from 0. The change lists the current folder anew, with no second setFolder.
    chooser.setTypeIndex(1);
    EXPECT_EQ(Names(chooser), (std::vector<std::string>{"Alps/", "maps/", "notes.txt"}));
}

TEST_F(FileChooserTest, FoldersOpenByTapAndUpComesBack) {
    test::WriteWholeFile(dir.file("maps/alps.cal"), "x");
    FileChooser chooser(Mode::Open, u"", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    // A tap on a folder enters it at once, unlike a tap on a file, which waits for accept. The
    // entries are replaced by this, so an index found before the tap no longer holds after it.
    chooser.tapEntry(IndexOf(chooser, "maps"));
    EXPECT_EQ(chooser.folder(), dir.file("maps"));
    EXPECT_EQ(Names(chooser), (std::vector<std::string>{"alps.cal"}));
    chooser.upFolder();
    EXPECT_EQ(chooser.folder(), folder());
}

// setFolder fails for a path that does not exist as well as for one that is a file. Neither
// failure may leave the chooser in a half-changed state, so the folder is compared after both.
TEST_F(FileChooserTest, AFolderThatCannotBeReadKeepsTheCurrentOne) {
    FileChooser chooser(Mode::Open, u"", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    EXPECT_FALSE(chooser.setFolder(dir.file("missing")));
    EXPECT_FALSE(chooser.setFolder(dir.file("b.pos")));
    EXPECT_EQ(chooser.folder(), folder());
}

TEST_F(FileChooserTest, OpenGivesThePathNameAndTitleOfThePickedFile) {
    FileChooser chooser(Mode::Open, u"Positions|*.pos||", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    chooser.accept();  // nothing picked: nothing happens
    EXPECT_FALSE(chooser.isFinished());
    // The tap only marks the file; accept turns the mark into a choice. The title is the name
    // without its extension, "b" for "b.pos".
    chooser.tapEntry(IndexOf(chooser, "b.pos"));
    chooser.accept();
    ASSERT_TRUE(chooser.isFinished());
    EXPECT_TRUE(chooser.choice().chosen);
    EXPECT_EQ(ToUtf8(chooser.choice().path), dir.file("b.pos"));
    EXPECT_EQ(chooser.choice().name, u"b.pos");
    EXPECT_EQ(chooser.choice().title, u"b");
}

TEST_F(FileChooserTest, CancelChoosesNothing) {
    // The proposed name "12" would be a valid answer, so the empty path shows that cancel drops
    // it.
    FileChooser chooser(Mode::Save, u"Positions|*.POS||", u"12");
    chooser.cancel();
    EXPECT_TRUE(chooser.isFinished());
    EXPECT_FALSE(chooser.choice().chosen);
    EXPECT_TRUE(chooser.choice().path.empty());
}

TEST_F(FileChooserTest, SaveOffersTheProposedNameInItsFolder) {
    // The proposal carries a folder, which the chooser splits off: it starts in "maps" and offers
    // "7". No file of that name exists, so accept finishes without a question.
    const std::u16string proposed = WideFileName(dir.file("maps/7"));
    FileChooser chooser(Mode::Save, u"Positions|*.POS||", proposed);
    EXPECT_EQ(chooser.folder(), dir.file("maps"));
    EXPECT_EQ(chooser.nameText(), "7");
    chooser.accept();
    ASSERT_TRUE(chooser.choice().chosen);
    EXPECT_EQ(ToUtf8(chooser.choice().path), dir.file("maps/7"));  // no extension added
    EXPECT_EQ(chooser.choice().title, u"7");
}

// The first chooser is destroyed before the second is made, so the folder must be kept outside the
// object, and it passes from Save to Open. "a.wpt" is never written: accepting alone is enough to
// remember its folder.
TEST_F(FileChooserTest, SaveStartsWhereTheLastChoiceWas) {
    {
        FileChooser first(Mode::Save, u"", WideFileName(dir.file("maps/a.wpt")));
        first.accept();
        ASSERT_TRUE(first.choice().chosen);
    }
    FileChooser next(Mode::Open, u"", u"");
    EXPECT_EQ(next.folder(), dir.file("maps"));
}

TEST_F(FileChooserTest, SaveAsksBeforeReplacingAFile) {
    FileChooser chooser(Mode::Save, u"", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    std::vector<QString> asked;
    BoxAnswer reply = BoxAnswer::No;
    // The lambda holds reply by reference, so changing the variable between two accepts changes
    // the answer without setting ask again.
    chooser.ask = [&](const QString& text, const QString& caption, BoxStyle style) {
        asked.push_back(caption + ": " + text);
        EXPECT_EQ(style, BoxStyle::YesNoStop);
        return reply;
    };
    // In Save mode a tap on a file only copies its name into the name field; the question comes
    // with accept.
    chooser.tapEntry(IndexOf(chooser, "notes.txt"));
    EXPECT_EQ(chooser.nameText(), "notes.txt");
    chooser.accept();
    EXPECT_FALSE(chooser.isFinished());  // "No": the chooser stays
    reply = BoxAnswer::Yes;
    chooser.accept();
    ASSERT_TRUE(chooser.isFinished());
    EXPECT_EQ(ToUtf8(chooser.choice().path), dir.file("notes.txt"));
    // Two equal entries show that the second accept asked again and that the earlier "No" was not
    // kept as an answer.
    EXPECT_EQ(asked, (std::vector<QString>(2, "Save As: notes.txt already exists.\nReplace it?")));
    EXPECT_EQ(test::ReadWholeFile(dir.file("notes.txt")), "x");  // the chooser writes nothing
}

TEST_F(FileChooserTest, SaveRefusesWhatIsNoFileNameAndOpensAFolderOfThatName) {
    FileChooser chooser(Mode::Save, u"", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    int messages = 0;
    chooser.ask = [&](const QString&, const QString&, BoxStyle style) {
        EXPECT_EQ(style, BoxStyle::OkForeground);
        ++messages;
        return BoxAnswer::Ok;
    };
    // The slash makes the third name a path, not a name. It and ".." bring one message each, while
    // the empty name brings none, which gives the count of 2.
    for (const char* name : {"", "..", "maps/x.pos"}) {
        chooser.setNameText(name);
        chooser.accept();
        EXPECT_FALSE(chooser.isFinished()) << name;
    }
    EXPECT_EQ(messages, 2);  // an empty name just does nothing
    // "Alps" is an existing folder, so accept enters it instead of choosing it, and clears the
    // field so that the folder's name is not offered as a file name inside it.
    chooser.setNameText("Alps");
    chooser.accept();
    EXPECT_FALSE(chooser.isFinished());
    EXPECT_EQ(chooser.folder(), dir.file("Alps"));
    EXPECT_EQ(chooser.nameText(), "");
}

TEST_F(FileChooserTest, NamesThatAreNotUtf8AreListedShownAndChosenByTheirBytes) {
    // The byte FC alone is not valid UTF-8. The escape ends before "r" because that is no
    // hexadecimal digit.
    const std::string latin1 = "Z\xFCrich.pos";  // not UTF-8
    test::WriteWholeFile(dir.file(latin1), "$GPHOM\n");
    FileChooser chooser(Mode::Open, u"Positions|*.pos||", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    const int at = IndexOf(chooser, latin1);
    ASSERT_GE(at, 0);
    // An entry keeps two forms: name holds the real bytes, by which IndexOf found it, and shown
    // holds U+FFFD in place of the bad byte.
    EXPECT_EQ(chooser.entries()[at].shown, QString::fromUtf8("Z\uFFFDrich.pos"));
    chooser.tapEntry(at);
    chooser.accept();
    ASSERT_TRUE(chooser.choice().chosen);
    // The wide path keeps the odd byte in a form that ToUtf8 turns back, so the file can be opened
    // through it. The name has only the replacement character and could not serve for that.
    EXPECT_EQ(ToUtf8(chooser.choice().path), dir.file(latin1));  // the real bytes
    EXPECT_EQ(chooser.choice().name, u"Z\uFFFDrich.pos");
    EXPECT_EQ(test::ReadWholeFile(ToUtf8(chooser.choice().path)), "$GPHOM\n");

    // Saved over by its shown name, it is still that file.
    FileChooser save(Mode::Save, u"", u"");
    ASSERT_TRUE(save.setFolder(folder()));
    save.ask = [](const QString&, const QString&, BoxStyle) { return BoxAnswer::Yes; };
    // The field now holds the shown name. Accept must lead it back to the listed entry; taken
    // literally it would name a second file, spelled with U+FFFD.
    save.tapEntry(IndexOf(save, latin1));
    save.accept();
    EXPECT_EQ(ToUtf8(save.choice().path), dir.file(latin1));
}

TEST_F(FileChooserTest, RunFillsTheDisplayBelowTheTaskBarAndAnswersToKeys) {
    platform::DeviceWindow& display = platform::DeviceWindow::instance();
    const std::u16string proposed = WideFileName(dir.file("new.pos"));
    QRect placed;
    bool commandBarHidden = false;
    // saveFile does not return until the chooser is finished, so the checks are queued first and
    // run inside its event loop. A failed ASSERT in the lambda leaves only the lambda, not the
    // test.
    QTimer::singleShot(0, [&] {
        FileChooser* chooser = FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        // Copied out because current() no longer gives a chooser once saveFile has returned.
        placed = chooser->geometry();
        commandBarHidden = display.commandBarArea()->isHidden();
        // Every control lies inside the display.
        for (QWidget* w : chooser->findChildren<QWidget*>()) {
            // A widget's geometry is relative to its parent, so only direct children can be
            // compared with the chooser's rectangle.
            if (w->isVisible() && w->parentWidget() == chooser) {
                EXPECT_TRUE(chooser->rect().contains(w->geometry()))
                    << w->accessibleName().toStdString();
            }
        }
        QTest::keyClick(FocusIn(*chooser), Qt::Key_Return);
    });
    platform::QtPrompts prompts;
    const platform::FileChoice choice = prompts.saveFile(u"Positions|*.POS||", proposed);
    EXPECT_EQ(placed, platform::DeviceWindow::PromptArea);
    EXPECT_TRUE(commandBarHidden);
    // After the run the bar may be hidden only if no screen is active.
    EXPECT_FALSE(display.commandBarArea()->isHidden() && display.activeScreen() != nullptr);
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(ToUtf8(choice.path), dir.file("new.pos"));

    QTimer::singleShot(0, [] {
        ASSERT_NE(FileChooser::current(), nullptr);
        QTest::keyClick(FocusIn(*FileChooser::current()), Qt::Key_Escape);
    });
    EXPECT_FALSE(prompts.openFile(u"", u"").chosen);
    EXPECT_EQ(FileChooser::current(), nullptr);
}

TEST_F(FileChooserTest, TheOkKeyOnAFocusedButtonPressesIt) {
    QTimer::singleShot(0, [&] {
        FileChooser* chooser = FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        // The chooser starts one level down so that "Up" has a visible effect: from "maps" to the
        // fixture's folder.
        ASSERT_TRUE(chooser->setFolder(dir.file("maps")));
        for (QPushButton* b : chooser->findChildren<QPushButton*>()) {
            if (b->text() == "Up") {
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Return);  // up, not OK
            }
        }
        EXPECT_EQ(chooser->folder(), folder());
        EXPECT_FALSE(chooser->isFinished());
        for (QPushButton* b : chooser->findChildren<QPushButton*>()) {
            if (b->text() == "Cancel") {
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Return);
            }
        }
    });
    platform::QtPrompts prompts;
    // "name.pos" is a name that OK would accept, so an unchosen result proves that the key pressed
    // Cancel and did not act as OK.
    const platform::FileChoice choice = prompts.saveFile(u"", u"name.pos");
    EXPECT_FALSE(choice.chosen);  // Cancel had the focus
}

TEST_F(FileChooserTest, SavingByKeysGoesIntoAFolderAndSavesThere) {
    QTimer::singleShot(0, [&] {
        FileChooser* chooser = FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->setFolder(folder()));
        auto* list = chooser->findChild<QListWidget*>();
        list->setFocus();
        // The first Down reaches row 0 and the second row 1; this relies on the folders being
        // listed first and in order.
        QTest::keyClick(list, Qt::Key_Down);  // "Alps", the first folder
        QTest::keyClick(list, Qt::Key_Down);  // "maps"
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(chooser->folder(), dir.file("maps"));
        auto* name = chooser->findChild<QLineEdit*>();
        // The proposed "k.pos" has outlived both changes of folder, so Return in the field saves
        // it in "maps".
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
    });
    platform::QtPrompts prompts;
    const platform::FileChoice choice = prompts.saveFile(u"", u"k.pos");
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(ToUtf8(choice.path), dir.file("maps/k.pos"));
}

TEST_F(FileChooserTest, ATapOnTheListPicksAndTheOkButtonOpens) {
    QTimer::singleShot(0, [&] {
        FileChooser* chooser = FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->setFolder(folder()));
        auto* list = chooser->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        const int row = IndexOf(*chooser, "route.wpt");
        // The item's rectangle is in viewport coordinates, so the click has to go to the viewport
        // and not to the list widget around it.
        const QRect item = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        for (QPushButton* b : chooser->findChildren<QPushButton*>()) {
            if (b->text() == "OK")
                b->click();
        }
        // If OK did not finish the chooser, cancel ends the event loop, and the test fails below
        // instead of hanging.
        if (!chooser->isFinished())
            chooser->cancel();
    });
    platform::QtPrompts prompts;
    const platform::FileChoice choice = prompts.openFile(u"Route|*.wpt||", u"");
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(ToUtf8(choice.path), dir.file("route.wpt"));
}

TEST_F(FileChooserTest, ADragScrollsTheListAndIsNoTap) {
    // Forty folders make the list longer than its view. Starting at 100 keeps the numbers at three
    // digits, so order by name is also order by number.
    for (int i = 0; i < 40; ++i)
        std::filesystem::create_directory(dir.path() / "maps" /
                                          ("folder" + std::to_string(100 + i)));
    int scrolled = 0;
    std::string stayed;
    QTimer::singleShot(0, [&] {
        FileChooser* chooser = FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->setFolder(dir.file("maps")));
        auto* list = chooser->findChild<QListWidget*>();
        QWidget* view = list->viewport();
        // The pointer goes from y 120 to y 40 in eight steps of 10. The list follows it pixel for
        // pixel from the press on, hence the scroll value of 80.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(40, 120));
        for (int y = 110; y >= 40; y -= 10) QTest::mouseMove(view, QPoint(40, y));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(40, 40));
        scrolled = list->verticalScrollBar()->value();
        stayed = chooser->folder();  // the folder under the press was not opened
        chooser->cancel();
    });
    platform::QtPrompts prompts;
    prompts.openFile(u"", u"");
    EXPECT_EQ(scrolled, 80);
    EXPECT_EQ(stayed, dir.file("maps"));
}

TEST_F(FileChooserTest, TheReplaceQuestionIsABoxInTheDisplay) {
    QString asked;
    QTimer::singleShot(0, [&] {
        FileChooser* chooser = FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->setFolder(folder()));
        chooser->setNameText("b.pos");
        // accept blocks while the question is open, so this second timer must be queued before it;
        // it then fires in the box's own event loop. Here ask is left alone, and the chooser's own
        // question is tested.
        QTimer::singleShot(0, [&] {
            platform::DeviceBox* box = platform::DeviceBox::current();
            ASSERT_NE(box, nullptr);
            asked = box->text();
            EXPECT_TRUE(platform::DeviceWindow::PromptArea.contains(box->geometry()));
            box->button(BoxAnswer::Yes)->click();
        });
        chooser->accept();
    });
    platform::QtPrompts prompts;
    const platform::FileChoice choice = prompts.saveFile(u"", u"");
    EXPECT_EQ(asked, "b.pos already exists.\nReplace it?");
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(ToUtf8(choice.path), dir.file("b.pos"));
}

}  // namespace
}  // namespace marvenna::testing
