// The in-window file chooser: what it lists, where it goes, what it returns, and that it
// fits the display.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include <sys/stat.h>

#include "core/Windows1252.h"
#include "platform/widgets/DeviceBox.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/FileChooser.h"
#include "platform/widgets/QtPrompts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace marvenna::testing {
namespace {

using platform::BoxAnswer;
using platform::BoxStyle;
using platform::FileChooser;
using Mode = platform::FileChooser::Mode;

// A folder gets a trailing slash, so one comparison of the list checks order, spelling and kind
// together: a file called "maps" would come out as "maps" and not match "maps/".
std::vector<std::string> Names(const FileChooser& chooser) {
    std::vector<std::string> names;
    for (const FileChooser::Entry& e : chooser.entries())
        names.push_back(e.folder ? e.name + "/" : e.name);
    return names;
}

// Compares the entry's own bytes, without the slash that Names adds and not the text on show. The
// result also serves as a row of the list widget, so both must keep the same order. A name that is
// not listed gives -1, which callers must rule out before they index with it.
int IndexOf(const FileChooser& chooser, const std::string& name) {
    for (size_t i = 0; i < chooser.entries().size(); ++i) {
        if (chooser.entries()[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Where a key goes inside the chooser (the offscreen window need not be the active one).
QWidget* FocusIn(QWidget& chooser) {
    // Before a child has taken the focus the key goes to the chooser itself, so a key press in a
    // test has a receiver either way.
    return chooser.focusWidget() != nullptr ? chooser.focusWidget() : &chooser;
}

// GoogleTest builds a new fixture object for each test, so files one test adds do not show up in
// the lists another one expects.
class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.path() / "maps");
        std::filesystem::create_directory(dir.path() / "Alps");
        std::filesystem::create_directory(dir.path() / ".hidden");
        // Each file holds just "x". A later test reads notes.txt back and compares it with "x" to
        // prove that the chooser left the content alone.
        for (const char* name : {"b.pos", "A.POS", "notes.txt", "route.wpt", ".secret.pos"})
            test::WriteWholeFile(dir.file(name), "x");
        // The target "gone" is not created, so the folder has an entry of this name, but following
        // it finds no file. Its name matches *.pos, so a filter by name alone would list it.
        std::filesystem::create_symlink(dir.file("gone"), dir.file("dangling.pos"));
    }
    std::string folder() const { return dir.path().string(); }

    test::TempDir dir;
};

struct FilterCase {
    const char16_t* filter;
    std::vector<std::string> listed;  // folders first, each group in case-blind order
};

// GoogleTest finds this overload through the argument's namespace and uses it in failure messages,
// where the case then shows as its filter text instead of raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << '"' << ToUtf8(c.filter) << '"';
}

class FilterListing : public FileChooserTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterListing, FoldersAndTheMatchingFiles) {
    // The type in force at the start is the filter's first one, so with
    // "Positions|*.pos|txt|*.txt||" the file notes.txt stays out of the list.
    FileChooser chooser(Mode::Open, GetParam().filter, u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    EXPECT_EQ(Names(chooser), GetParam().listed);
}

// Folders pass whatever the patterns are: the picture filter matches no file of the fixture and
// still lists "Alps/" and "maps/". Patterns of one type may be divided by commas or by semicolons,
// and an empty filter lists each file that is neither hidden nor dangling.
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

TEST_F(FileChooserTest, TheMapsImageTypeListsScansByTheirCommonExtensions) {
    // Two of these names must stay out: "scan.tiff" does not match "*.tif", because a pattern has
    // to cover the name to its end, and "scan.webp" has no pattern at all.
    for (const char* name : {"scan.jpg", "scan.PNG", "scan.tif", "map.bmp", "photo.JPEG",
                             "anim.gif", "scan.tiff", "scan.webp"})
        test::WriteWholeFile(dir.file(name), "x");
    FileChooser chooser(Mode::Open, u".BMP, .JPEG, .GIF|*.BMP,*.JPEG,*.GIF,*.jpg,*.png,*.tif||",
                        u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    // The order shows the case-blind sort: "scan.PNG" stands between "scan.jpg" and "scan.tif",
    // while a sort by bytes would put it ahead of "scan.jpg", since capitals come first there.
    EXPECT_EQ(Names(chooser),
              (std::vector<std::string>{"Alps/", "maps/", "anim.gif", "map.bmp", "photo.JPEG",
                                        "scan.jpg", "scan.PNG", "scan.tif"}));
}

TEST(FileFilter, TypesOfTheHandheldsFilterForm) {
    // The bars part the text into pairs of description and patterns, and the double bar ends it,
    // so four parts give two types and no empty third one.
    const auto types = platform::ParseFileFilter(u"Route|*.wpt|txt|*.txt||");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].description, "Route (*.wpt)");
    EXPECT_EQ(types[1].description, "txt (*.txt)");
    // Both separators are taken in one list, and the blank after the comma does not become part of
    // "*.gif".
    EXPECT_EQ(platform::ParseFileFilter(u"Maps|*.bmp;*.jpg, *.gif||")[0].patterns,
              (std::vector<std::string>{"*.bmp", "*.jpg", "*.gif"}));
    // The closing bars may be missing; the pair before the end of the text still counts.
    EXPECT_EQ(platform::ParseFileFilter(u"Trace|*.trc")[0].description, "Trace (*.trc)");
    // A pair cut short and an empty filter: every file.
    EXPECT_TRUE(platform::ParseFileFilter(u"Odd|")[0].patterns.empty());
    // Taking element 0 relies on the parser giving at least one type even for an empty text. No
    // patterns in a type means that it lists every file.
    EXPECT_TRUE(platform::ParseFileFilter(u"")[0].patterns.empty());
}

TEST_F(FileChooserTest, TheSecondTypeListsItsFiles) {
    FileChooser chooser(Mode::Open, u"Positions|*.pos|txt|*.txt||", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    // Types count from 0, so 1 is "txt". The change takes effect at once on the folder already
    // open, with no second setFolder: the .pos files go and notes.txt comes in.
    chooser.setTypeIndex(1);
    EXPECT_EQ(Names(chooser), (std::vector<std::string>{"Alps/", "maps/", "notes.txt"}));
}

TEST_F(FileChooserTest, FoldersOpenByTapAndUpComesBack) {
    test::WriteWholeFile(dir.file("maps/alps.cal"), "x");
    FileChooser chooser(Mode::Open, u"", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    // A tap on a folder opens it straight away, without accept(); a tap on a file, as other tests
    // show, just picks it.
    chooser.tapEntry(IndexOf(chooser, "maps"));
    EXPECT_EQ(chooser.folder(), dir.file("maps"));
    EXPECT_EQ(Names(chooser), (std::vector<std::string>{"alps.cal"}));
    chooser.upFolder();
    // Going up must give back the very path set at the start, in the same spelling, not merely the
    // same place.
    EXPECT_EQ(chooser.folder(), folder());
}

TEST_F(FileChooserTest, AFolderThatCannotBeReadKeepsTheCurrentOne) {
    FileChooser chooser(Mode::Open, u"", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    // Two different failures have one outcome: a path that is not there and a path that is a file
    // both return false and leave the folder as it was.
    EXPECT_FALSE(chooser.setFolder(dir.file("missing")));
    EXPECT_FALSE(chooser.setFolder(dir.file("b.pos")));
    EXPECT_EQ(chooser.folder(), folder());
}

TEST_F(FileChooserTest, OpenGivesThePathNameAndTitleOfThePickedFile) {
    FileChooser chooser(Mode::Open, u"Positions|*.pos||", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    chooser.accept();  // nothing picked: nothing happens
    EXPECT_FALSE(chooser.isFinished());
    // The tap sets what the next accept() takes. The same accept() call two lines above did
    // nothing because no entry had been picked.
    chooser.tapEntry(IndexOf(chooser, "b.pos"));
    chooser.accept();
    ASSERT_TRUE(chooser.isFinished());
    EXPECT_TRUE(chooser.choice().chosen);
    // The path is held as 16-bit text and has to be turned back to bytes before it can be compared
    // with a file system path.
    EXPECT_EQ(ToUtf8(chooser.choice().path), dir.file("b.pos"));
    EXPECT_EQ(chooser.choice().name, u"b.pos");
    // The title is the name without its extension: "b.pos" gives "b".
    EXPECT_EQ(chooser.choice().title, u"b");
}

TEST_F(FileChooserTest, CancelChoosesNothing) {
    // A name is proposed on purpose: even with "12" ready in the field, cancelling has to leave
    // the path empty.
    FileChooser chooser(Mode::Save, u"Positions|*.POS||", u"12");
    chooser.cancel();
    EXPECT_TRUE(chooser.isFinished());
    EXPECT_FALSE(chooser.choice().chosen);
    EXPECT_TRUE(chooser.choice().path.empty());
}

TEST_F(FileChooserTest, SaveOffersTheProposedNameInItsFolder) {
    // The proposal is a whole path. Its folder part becomes the open folder and its last part,
    // "7", goes into the name field.
    const std::u16string proposed = WideFileName(dir.file("maps/7"));
    FileChooser chooser(Mode::Save, u"Positions|*.POS||", proposed);
    EXPECT_EQ(chooser.folder(), dir.file("maps"));
    EXPECT_EQ(chooser.nameText(), "7");
    chooser.accept();
    ASSERT_TRUE(chooser.choice().chosen);
    // The type's extension is added, so that "Load Position" lists the file.
    EXPECT_EQ(ToUtf8(chooser.choice().path), dir.file("maps/7.pos"));
    // The added extension comes from the pattern "*.POS" but in small letters, so "7" becomes
    // "7.pos". The title leaves it off again.
    EXPECT_EQ(chooser.choice().name, u"7.pos");
    EXPECT_EQ(chooser.choice().title, u"7");
}

TEST_F(FileChooserTest, SaveStartsWhereTheLastChoiceWas) {
    {
        // The block ends the first chooser before the second is made, so the folder has to outlive
        // the object that chose it. A test that depends on its folder must therefore set one or
        // pass a path, as an earlier chooser may have left another.
        FileChooser first(Mode::Save, u"", WideFileName(dir.file("maps/a.wpt")));
        first.accept();
        ASSERT_TRUE(first.choice().chosen);
    }
    FileChooser next(Mode::Open, u"", u"");
    EXPECT_EQ(next.folder(), dir.file("maps"));
}

// In save mode a tap on a file copies its name into the field, and accept() then finds that file
// in the way and asks. Only the answer Yes ends the chooser.
TEST_F(FileChooserTest, SaveAsksBeforeReplacingAFile) {
    FileChooser chooser(Mode::Save, u"", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    std::vector<QString> asked;
    BoxAnswer reply = BoxAnswer::No;
    // Replacing this hook answers the question directly, so no box comes up and no event loop is
    // needed. The reply is captured by reference: changing the variable below changes the next
    // answer.
    chooser.ask = [&](const QString& text, const QString& caption, BoxStyle style) {
        asked.push_back(caption + ": " + text);
        EXPECT_EQ(style, BoxStyle::YesNoStop);
        return reply;
    };
    chooser.tapEntry(IndexOf(chooser, "notes.txt"));
    EXPECT_EQ(chooser.nameText(), "notes.txt");
    chooser.accept();
    EXPECT_FALSE(chooser.isFinished());  // "No": the chooser stays
    reply = BoxAnswer::Yes;
    chooser.accept();
    ASSERT_TRUE(chooser.isFinished());
    EXPECT_EQ(ToUtf8(chooser.choice().path), dir.file("notes.txt"));
    // Two equal entries, one for each accept(): the first "No" is not remembered, and the question
    // is put again.
    EXPECT_EQ(asked, (std::vector<QString>(2, "Save As: notes.txt already exists.\nReplace it?")));
    EXPECT_EQ(test::ReadWholeFile(dir.file("notes.txt")), "x");  // the chooser writes nothing
}

// Save mode takes a bare name in the open folder. Text with a slash or ".." is refused with a
// message, and the name of an existing folder is a way to go there.
TEST_F(FileChooserTest, SaveRefusesWhatIsNoFileNameAndOpensAFolderOfThatName) {
    FileChooser chooser(Mode::Save, u"", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    int messages = 0;
    chooser.ask = [&](const QString&, const QString&, BoxStyle style) {
        EXPECT_EQ(style, BoxStyle::OkForeground);
        ++messages;
        return BoxAnswer::Ok;
    };
    // Traced through the loop: "" gives no message, ".." gives one and "maps/x.pos" gives one,
    // which makes the two counted below. The chooser stays open each time.
    for (const char* name : {"", "..", "maps/x.pos"}) {
        chooser.setNameText(name);
        chooser.accept();
        EXPECT_FALSE(chooser.isFinished()) << name;
    }
    EXPECT_EQ(messages, 2);  // an empty name just does nothing
    chooser.setNameText("Alps");
    chooser.accept();
    EXPECT_FALSE(chooser.isFinished());
    EXPECT_EQ(chooser.folder(), dir.file("Alps"));
    // The field is emptied on entering the folder; otherwise the next OK would try to use "Alps"
    // as a file name inside Alps.
    EXPECT_EQ(chooser.nameText(), "");
}

TEST_F(FileChooserTest, NamesThatAreNotUtf8AreListedShownAndChosenByTheirBytes) {
    // The byte FC cannot occur in valid UTF-8, so a plain conversion to text would lose it and the
    // file could no longer be found by that text.
    const std::string latin1 = "Z\xFCrich.pos";  // not UTF-8
    test::WriteWholeFile(dir.file(latin1), "$GPHOM\n");
    FileChooser chooser(Mode::Open, u"Positions|*.pos||", u"");
    ASSERT_TRUE(chooser.setFolder(folder()));
    const int at = IndexOf(chooser, latin1);
    ASSERT_GE(at, 0);
    // An entry carries two forms of its name: the bytes, by which IndexOf found it, and this one
    // for display, with the replacement character where the bad byte was.
    EXPECT_EQ(chooser.entries()[at].shown, QString::fromUtf8("Z\uFFFDrich.pos"));
    chooser.tapEntry(at);
    chooser.accept();
    ASSERT_TRUE(chooser.choice().chosen);
    // The chosen path must survive the trip through 16-bit text and back byte for byte, while the
    // name beside it is the displayed form.
    EXPECT_EQ(ToUtf8(chooser.choice().path), dir.file(latin1));  // the real bytes
    EXPECT_EQ(chooser.choice().name, u"Z\uFFFDrich.pos");
    EXPECT_EQ(test::ReadWholeFile(ToUtf8(chooser.choice().path)), "$GPHOM\n");

    // Saved over by its shown name, it is still that file.
    FileChooser save(Mode::Save, u"", u"");
    ASSERT_TRUE(save.setFolder(folder()));
    save.ask = [](const QString&, const QString&, BoxStyle) { return BoxAnswer::Yes; };
    // The tap can put only the displayed form into the name field, so on accept() the chooser has
    // to lead it back to the real entry. Writing the replacement character to disk would make a
    // second file beside the first.
    save.tapEntry(IndexOf(save, latin1));
    save.accept();
    EXPECT_EQ(ToUtf8(save.choice().path), dir.file(latin1));
}

TEST_F(FileChooserTest, RunFillsTheDisplayBelowTheTaskBarAndAnswersToKeys) {
    platform::DeviceWindow& display = platform::DeviceWindow::instance();
    const std::u16string proposed = WideFileName(dir.file("new.pos"));
    QRect placed;
    bool commandBarHidden = false;
    // saveFile() blocks until the chooser ends, so the steps are queued first and run inside its
    // event loop. Queued after the call, they would come too late and nobody would end the
    // chooser.
    QTimer::singleShot(0, [&] {
        FileChooser* chooser = FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        // Position and command bar are noted here, while the chooser is up, and compared after the
        // call, when it is gone.
        placed = chooser->geometry();
        commandBarHidden = display.commandBarArea()->isHidden();
        // Every control lies inside the display.
        for (QWidget* w : chooser->findChildren<QWidget*>()) {
            // Only direct children are checked, because geometry() is relative to a widget's
            // parent. A deeper widget, such as the list's viewport, would be measured from another
            // origin.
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
    // The bar may stay hidden afterwards if no screen is active; hidden together with an active
    // screen would mean that the chooser had not put it back.
    EXPECT_FALSE(display.commandBarArea()->isHidden() && display.activeScreen() != nullptr);
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(ToUtf8(choice.path), dir.file("new.pos"));

    QTimer::singleShot(0, [] {
        ASSERT_NE(FileChooser::current(), nullptr);
        QTest::keyClick(FocusIn(*FileChooser::current()), Qt::Key_Escape);
    });
    // A second run on the same prompts object, this time ended by Escape: it must come back
    // without a choice and leave no current chooser behind.
    EXPECT_FALSE(prompts.openFile(u"", u"").chosen);
    EXPECT_EQ(FileChooser::current(), nullptr);
}

// Return means OK in the chooser as a whole, but a button with the focus has to take the key for
// itself.
TEST_F(FileChooserTest, TheOkKeyOnAFocusedButtonPressesIt) {
    QTimer::singleShot(0, [&] {
        FileChooser* chooser = FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->setFolder(dir.file("maps")));
        for (QPushButton* b : chooser->findChildren<QPushButton*>()) {
            if (b->text() == "Up") {
                b->setFocus();
                // The start in "maps" makes the difference visible: "Up" leads to the test's
                // folder with the chooser still open, whereas OK would have saved name.pos in
                // "maps" and ended it.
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
        // No row is current when the list gets the focus, so the first Down lands on row 0 and the
        // second on row 1.
        QTest::keyClick(list, Qt::Key_Down);  // "Alps", the first folder
        QTest::keyClick(list, Qt::Key_Down);  // "maps"
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(chooser->folder(), dir.file("maps"));
        auto* name = chooser->findChild<QLineEdit*>();
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
    });
    platform::QtPrompts prompts;
    const platform::FileChoice choice = prompts.saveFile(u"", u"k.pos");
    ASSERT_TRUE(choice.chosen);
    // The proposed "k.pos" stays in the field while the list opens another folder, and is then
    // saved in that folder, not in the one the chooser began with.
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
        // The item's rectangle is in viewport coordinates, and the viewport is the widget that
        // receives the mouse, so the click has to go there and not to the list itself.
        const QRect item = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        for (QPushButton* b : chooser->findChildren<QPushButton*>()) {
            if (b->text() == "OK")
                b->click();
        }
        // If the OK button did not end the chooser, this does. Without it openFile() would go on
        // waiting and the test would hang instead of failing.
        if (!chooser->isFinished())
            chooser->cancel();
    });
    platform::QtPrompts prompts;
    const platform::FileChoice choice = prompts.openFile(u"Route|*.wpt||", u"");
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(ToUtf8(choice.path), dir.file("route.wpt"));
}

TEST_F(FileChooserTest, ADragScrollsTheListAndIsNoTap) {
    // Forty folders make the list taller than its view, so there is something to scroll. They are
    // folders because a tap taken by mistake would open one and change the path checked below.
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
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(40, 120));
        // The pointer goes from y 120 to y 40 in eight steps of 10, and the list must follow one
        // to one: 80 pixels of drag give a scroll bar value of 80.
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
        // accept() does not return while the box is up, so the answer is queued before it is
        // called and runs in the box's own event loop, nested in the chooser's.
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

// ---- the name field in open mode, every file, the type's extension ----

QLineEdit* NameField(FileChooser& chooser) {
    auto* name = chooser.findChild<QLineEdit*>();
    // This is an EXPECT because GoogleTest's ASSERT macros return without a value and so cannot
    // stand in a function that has to return one. The caller gets the null pointer after the
    // failure is recorded.
    EXPECT_NE(name, nullptr);
    return name;
}

// The button is found by its exact caption, and a caption that matches none does nothing, so
// callers check the effect afterwards.
void ClickButton(FileChooser& chooser, const QString& text) {
    for (QPushButton* b : chooser.findChildren<QPushButton*>()) {
        if (b->text() == text)
            b->click();
    }
}

// Types `text` into the name field as a user does and ends it with the OK key or the OK
// button.
void TypeName(FileChooser& chooser, const std::string& text, bool okButton) {
    // The old text is selected and deleted first, as typing would otherwise add to a proposed
    // name. If the final OK brings up a box, this call does not return until the box is answered,
    // so the answer must be queued beforehand.
    QLineEdit* name = NameField(chooser);
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClicks(name, QString::fromStdString(text));
    if (okButton)
        ClickButton(chooser, "OK");
    else
        QTest::keyClick(name, Qt::Key_Return);
}

// The in-window box that comes up next: its text is kept, its OK pressed.
void AnswerNextBox(QString& text) {
    // Call this right before the step that raises the box. The text is held by reference and
    // filled in later, so the caller's variable must live until the box has been answered.
    QTimer::singleShot(0, [&text] {
        platform::DeviceBox* box = platform::DeviceBox::current();
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->button(BoxAnswer::Ok)->click();
    });
}

// Runs a chooser that starts in `folder` and hands it to `steps` once it is up; the steps
// end it (a chooser they leave open is cancelled).
platform::FileChoice RunChooser(Mode mode, const std::u16string& filter, const std::string& folder,
                                const std::function<void(FileChooser&)>& steps,
                                const std::string& proposed = "") {
    // Capturing by reference holds because the call at the end blocks inside this function until
    // the chooser is finished, so the arguments are still alive when the steps run.
    QTimer::singleShot(0, [&] {
        FileChooser* chooser = FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        steps(*chooser);
        if (!chooser->isFinished())
            chooser->cancel();
    });
    platform::QtPrompts prompts;
    // With nothing proposed the path ends in a slash, which gives a start folder and an empty
    // name. With "10" it ends in "/10", and save mode shows that name.
    const std::u16string start = WideFileName(folder + "/" + proposed);
    return mode == Mode::Open ? prompts.openFile(filter, start) : prompts.saveFile(filter, start);
}

class TypedNameTest : public FileChooserTest {
  protected:
    void SetUp() override {
        // The base goes first, as it creates "maps", into which a file is written below.
        FileChooserTest::SetUp();
        std::filesystem::create_directories(dir.path() / "home" / "far");
        test::WriteWholeFile(dir.file("maps/alps.cal"), "x");
        test::WriteWholeFile(dir.file("home/far/flight.nmea"), "x");
        if (const char* home = std::getenv("HOME"))
            formerHome_ = home;
        // HOME belongs to the whole process, so the "~" of these tests leads into the test's
        // folder until TearDown puts the former value back.
        setenv("HOME", dir.file("home").c_str(), 1);
        // The temporary folder may itself be reached through a link. Typed paths come back with
        // links resolved, so they are compared with this form.
        real_ = std::filesystem::canonical(dir.path()).string();
    }
    void TearDown() override {
        if (formerHome_)
            setenv("HOME", formerHome_->c_str(), 1);
        else
            unsetenv("HOME");
    }
    // "@" stands for the test's folder.
    std::string expand(std::string text) const {
        // Replaces the first "@" only, and a text without one comes back unchanged: "@/Alps/"
        // becomes the test's folder followed by "/Alps/".
        if (const size_t at = text.find('@'); at != std::string::npos)
            text.replace(at, 1, folder());
        return text;
    }
    std::string real_;  // the test's folder with its links resolved

  private:
    // Empty means that HOME was not set at all, which TearDown treats differently from a HOME set
    // to an empty text.
    std::optional<std::string> formerHome_;
};

struct TypedFileCase {
    // The legend also becomes the test's name, so no two legends of a suite may turn into the same
    // name.
    const char* legend;
    const char* typed;   // "@": the test's folder
    bool okButton;       // else the OK key
    const char* chosen;  // below the test's folder
};

void PrintTo(const TypedFileCase& c, std::ostream* os) {
    *os << c.legend;
}

class TypedFileTest : public TypedNameTest, public ::testing::WithParamInterface<TypedFileCase> {};

TEST_P(TypedFileTest, ATypedNameOrPathOpensThatFileWhateverItsType) {
    const TypedFileCase& c = GetParam();
    bool nameShown = false;
    const platform::FileChoice choice =
        RunChooser(Mode::Open, u"Positions|*.pos|txt|*.txt||", folder(), [&](FileChooser& chooser) {
            // Read while the chooser is up, since isVisible() is false for a widget whose window
            // has closed.
            nameShown = NameField(chooser)->isVisible();
            TypeName(chooser, expand(c.typed), c.okButton);
        });
    EXPECT_TRUE(nameShown) << "the name field is there in open mode too";
    ASSERT_TRUE(choice.chosen);
    const std::string chosen = ToUtf8(choice.path);
    // A name of the folder keeps the folder as listed; a path names its real folders.
    EXPECT_TRUE(chosen == dir.file(c.chosen) || chosen == real_ + "/" + c.chosen) << chosen;
    EXPECT_EQ(ToUtf8(choice.name), std::filesystem::path(c.chosen).filename().string());
    EXPECT_EQ(ToUtf8(choice.title), std::filesystem::path(c.chosen).stem().string());
}

// The list shows *.pos files at the start, so none of these files is in view. The .cal, .wpt and
// .nmea files do not even match the second type, which shows that typing is not bound by the
// filter.
INSTANTIATE_TEST_SUITE_P(
    Names, TypedFileTest,
    ::testing::Values(TypedFileCase{"a name of another type", "notes.txt", false, "notes.txt"},
                      TypedFileCase{"a path below", "maps/alps.cal", true, "maps/alps.cal"},
                      TypedFileCase{"down and up again", "maps/../route.wpt", false, "route.wpt"},
                      TypedFileCase{"an absolute path", "@/maps/alps.cal", false, "maps/alps.cal"},
                      TypedFileCase{"the home folder", "~/far/flight.nmea", true,
                                    "home/far/flight.nmea"}),
    [](const auto& row) {
        // GoogleTest takes only letters, digits and underscores in a test name, so "a path below"
        // becomes "a_path_below". The cast keeps isalnum() defined for negative char values.
        std::string name = row.param.legend;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(TypedNameTest, ATypedFolderIsOpenedAndTheChooserStays) {
    std::vector<std::string> visited;
    const platform::FileChoice choice =
        RunChooser(Mode::Open, u"Positions|*.pos||", folder(), [&](FileChooser& chooser) {
            // The order matters, since each entry starts from the folder the last one opened: ".."
            // is typed in Alps and so leads to the test's folder, where b.pos is then found.
            for (const char* typed : {"maps", "~", "@/Alps/", ".."}) {
                TypeName(chooser, expand(typed), false);
                EXPECT_FALSE(chooser.isFinished()) << typed;
                EXPECT_EQ(chooser.nameText(), "") << typed;
                visited.push_back(chooser.folder());
            }
            TypeName(chooser, "b.pos", true);
        });
    const std::string home = std::filesystem::canonical(dir.path() / "home").string();
    EXPECT_EQ(visited, (std::vector<std::string>{real_ + "/maps", home, real_ + "/Alps", real_}));
    ASSERT_TRUE(choice.chosen);
    // The bare name is joined to the folder as it now stands, and typed paths have set that to its
    // resolved form, so the result begins with real_ and not with the spelling used at the start.
    EXPECT_EQ(ToUtf8(choice.path), real_ + "/b.pos");
}

TEST_F(TypedNameTest, ANameThatDoesNotExistSaysSoAndChangesNothing) {
    // A pipe exists and its name even matches the type, so it tests the check for a regular file.
    // Opening one for reading would wait for a writer.
    const std::string fifo = dir.file("pipe.pos");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* typed;
        const char* said;
    };
    // The message quotes the text just as it was typed: "~/none" is not shown with the home folder
    // put in.
    const std::vector<Case> cases = {
        {"nothing.pos", "\"nothing.pos\" does not exist."},
        {"maps/none.pos", "\"maps/none.pos\" does not exist."},
        {"/no/such/folder/x.pos", "\"/no/such/folder/x.pos\" does not exist."},
        {"~/none", "\"~/none\" does not exist."},
        {"pipe.pos", "\"pipe.pos\" is not a file that can be opened."},
    };
    std::vector<QString> said;
    const platform::FileChoice choice =
        RunChooser(Mode::Open, u"Positions|*.pos||", folder(), [&](FileChooser& chooser) {
            for (const Case& c : cases) {
                QString text;
                AnswerNextBox(text);
                TypeName(chooser, c.typed, false);
                said.push_back(text);
                EXPECT_FALSE(chooser.isFinished()) << c.typed;
                EXPECT_EQ(chooser.folder(), folder()) << c.typed;
                EXPECT_EQ(chooser.nameText().toStdString(), c.typed) << "kept for correcting";
            }
        });
    EXPECT_FALSE(choice.chosen);
    // A fatal check, because the loop below indexes both lists by the same number.
    ASSERT_EQ(said.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(said[i].toStdString(), cases[i].said);
}

TEST_F(FileChooserTest, InOpenModeATapShowsThePickedNameAndAFolderTapClearsIt) {
    std::vector<QString> shown;
    const platform::FileChoice choice =
        RunChooser(Mode::Open, u"Route|*.wpt||", folder(), [&](FileChooser& chooser) {
            auto* list = chooser.findChild<QListWidget*>();
            auto tap = [&](const std::string& name) {
                // The position is looked up on each tap, as opening a folder fills the list anew
                // and old rows no longer hold.
                const QRect item = list->visualItemRect(list->item(IndexOf(chooser, name)));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
                shown.push_back(chooser.nameText());
            };
            tap("route.wpt");
            tap("maps");  // the folder opens: the name picked above is no file there
            // The field is empty and nothing is picked, so OK has no effect, and the choice comes
            // back empty because RunChooser cancels at the end.
            ClickButton(chooser, "OK");
            EXPECT_FALSE(chooser.isFinished()) << "nothing picked";
        });
    EXPECT_EQ(shown, (std::vector<QString>{"route.wpt", ""}));
    EXPECT_FALSE(choice.chosen);
}

struct AllFilesCase {
    const char16_t* filter;
    std::vector<QString> types;
};

void PrintTo(const AllFilesCase& c, std::ostream* os) {
    *os << '"' << ToUtf8(c.filter) << '"';
}

class AllFilesTest : public FileChooserTest, public ::testing::WithParamInterface<AllFilesCase> {};

TEST_P(AllFilesTest, EveryChooserOffersAllFilesAfterItsOwnTypes) {
    std::vector<QString> offered;
    std::vector<std::string> listed;
    RunChooser(Mode::Open, GetParam().filter, folder(), [&](FileChooser& chooser) {
        auto* typeList = chooser.findChild<QComboBox*>();
        // A failure here leaves only these steps; RunChooser still goes on to cancel the chooser,
        // so the test fails without hanging.
        ASSERT_NE(typeList, nullptr);
        for (int i = 0; i < typeList->count(); ++i) offered.push_back(typeList->itemText(i));
        typeList->setFocus();
        // The End key picks the last type, and the chooser must list again at once. The result is
        // the same whole folder whatever filter the case began with.
        QTest::keyClick(typeList, Qt::Key_End);  // the last type
        listed = Names(chooser);
    });
    EXPECT_EQ(offered, GetParam().types);
    EXPECT_EQ(listed, (std::vector<std::string>{"Alps/", "maps/", "A.POS", "b.pos", "notes.txt",
                                                "route.wpt"}));
}

// A label is the description with its patterns joined by blanks, in the letters of the filter.
// Commas in the description ".BMP, .JPEG, .GIF" stay, as only bars divide the parts.
// "Anything|*||" already covers all files, so it remains the single type.
INSTANTIATE_TEST_SUITE_P(
    Filters, AllFilesTest,
    ::testing::Values(
        AllFilesCase{u"Positions|*.POS||", {"Positions (*.POS)", "All files (*)"}},
        AllFilesCase{u"Route|*.wpt|txt|*.txt||", {"Route (*.wpt)", "txt (*.txt)", "All files (*)"}},
        AllFilesCase{u".BMP, .JPEG, .GIF|*.BMP,*.JPEG,*.GIF,*.jpg,*.png,*.tif||",
                     {".BMP, .JPEG, .GIF (*.BMP *.JPEG *.GIF *.jpg *.png *.tif)", "All files (*)"}},
        // A filter that lists every file already gets no second such type.
        AllFilesCase{u"", {"All files (*)"}}, AllFilesCase{u"Anything|*||", {"Anything (*)"}}));

struct ExtensionCase {
    const char* legend;
    const char16_t* filter;
    const char* typed;  // nullptr: the proposed name "10" as it stands
    bool allFiles;      // the "All files" type chosen
    const char* saved;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << c.legend;
}

class SaveExtensionTest : public FileChooserTest,
                          public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(SaveExtensionTest, ANameWithoutExtensionGetsTheChosenTypes) {
    const ExtensionCase& c = GetParam();
    const platform::FileChoice choice = RunChooser(
        Mode::Save, c.filter, folder(),
        [&](FileChooser& chooser) {
            // The type is chosen before the name is confirmed, because the extension is taken from
            // the type in force at that moment.
            if (c.allFiles) {
                auto* typeList = chooser.findChild<QComboBox*>();
                typeList->setFocus();
                QTest::keyClick(typeList, Qt::Key_End);
            }
            if (c.typed != nullptr) {
                TypeName(chooser, c.typed, false);
            } else {
                // The key is sent straight to the field, with its text untouched, so the proposed
                // "10" is what gets its extension.
                QTest::keyClick(NameField(chooser), Qt::Key_Return);
            }
        },
        "10");
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(ToUtf8(choice.path), dir.file(c.saved));
    EXPECT_EQ(ToUtf8(choice.name), c.saved);
}

// The extension comes from the first pattern of the chosen type, in small letters: "*.WPT" turns
// "myroute" into "myroute.wpt", and "*.bmp;*.jpg" turns "scan" into "scan.bmp". A name that has an
// extension keeps it, and "All files" adds none.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveExtensionTest,
    ::testing::Values(
        ExtensionCase{"proposed position", u"Positions|*.POS||", nullptr, false, "10.pos"},
        ExtensionCase{"proposed trace", u"Trace|*.trc||", nullptr, false, "10.trc"},
        ExtensionCase{"proposed track", u"Track|*.trk||", nullptr, false, "10.trk"},
        ExtensionCase{"proposed log", u"Log|*.log||", nullptr, false, "10.log"},
        ExtensionCase{"typed route", u"Route|*.WPT||", "myroute", false, "myroute.wpt"},
        ExtensionCase{"an extension of its own", u"Route|*.WPT||", "myroute.txt", false,
                      "myroute.txt"},
        ExtensionCase{"all files: as typed", u"Route|*.WPT||", "myroute", true, "myroute"},
        ExtensionCase{"the first of two types", u"Positions|*.pos|txt|*.txt||", nullptr, false,
                      "10.pos"},
        ExtensionCase{"a type of several patterns: the first", u"Maps|*.bmp;*.jpg||", "scan", false,
                      "scan.bmp"}),
    [](const auto& row) {
        std::string name = row.param.legend;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(FileChooserTest, TheReplaceQuestionNamesTheNameWithItsExtension) {
    QString asked;
    const platform::FileChoice choice =
        RunChooser(Mode::Save, u"Positions|*.POS||", folder(), [&](FileChooser& chooser) {
            // Typing "b" means b.pos, which exists, so the box comes up inside the TypeName call
            // below; the answer has to be waiting by then.
            QTimer::singleShot(0, [&] {
                platform::DeviceBox* box = platform::DeviceBox::current();
                ASSERT_NE(box, nullptr);
                asked = box->text();
                box->button(BoxAnswer::No)->click();
            });
            TypeName(chooser, "b", false);
            EXPECT_FALSE(chooser.isFinished()) << "No: the chooser stays";
            // The folder is looked for under the name as typed, before the extension is added;
            // otherwise "maps" would be saved as maps.pos. After that, "c" gives maps/c.pos, which
            // does not exist yet, so no second question comes.
            TypeName(chooser, "maps", false);  // a folder of the typed name still opens
            EXPECT_EQ(chooser.folder(), dir.file("maps"));
            TypeName(chooser, "c", true);
        });
    EXPECT_EQ(asked, "b.pos already exists.\nReplace it?");
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(ToUtf8(choice.path), dir.file("maps/c.pos"));
}

}  // namespace
}  // namespace marvenna::testing
