// The route editor through its real dialog: set-up, add, delete, up and down with the list
// and the details, Load, Save and New with scripted file dialogs, the refusals that keep
// every saved file readable, and Close returning to the screen that opened the editor.

#include <sys/stat.h>

#include <QAccessible>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/FileChooser.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/QtAccess.h"
#include "platform/widgets/QtPrompts.h"
#include "platform/drawing/QtText.h"
#include "resources/Commands.h"
#include "resources/MainMenuLayout.h"
#include "resources/RouteEditorLayout.h"
#include "route/RouteEditorScreen.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"
#include "tests/support/ScreenInput.h"
#include "tests/support/TempDir.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::routeeditor;
namespace cmd = resources::commands;
using test::ReadWholeFile;
using test::WriteWholeFile;

// 10° 27.162' E, 48° 19.104' N, 468 m, OBS course 258; and one without an OBS course.
constexpr const char* ThresholdLine = "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258*12\r\n";
// The field before the course tells whether it counts. It is 0 here, so the 0 that follows is no
// course of 0 degrees and the details show "--- °". The S also gives the tests a southern
// latitude.
constexpr const char* PlainLine = "$GPHOM,01130.0000,E,4715.0000,S,700,0,0,0*12\r\n";
// West of Greenwich and below sea level, so that the sign of the altitude and the W both have to
// reach the labels.
constexpr const char* OtherLine = "$GPHOM,00200.0000,W,5100.0000,N,-12,0,1,90*12\r\n";

std::u16string Wide(const std::string& utf8) {
    return platform::U16FromUtf8(utf8);
}

// The texts of the four detail labels taken together, so that one comparison checks the whole
// display and a label left over from another waypoint shows up as a difference.
struct Details {
    std::u16string lon, lat, alt, approach;
    bool operator==(const Details&) const = default;
};

// GoogleTest finds this operator through the namespace of Details and prints readable UTF-8 when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Details& d) {
    return os << "{" << QString::fromStdU16String(d.lon).toStdString() << " | "
              << QString::fromStdU16String(d.lat).toStdString() << " | "
              << QString::fromStdU16String(d.alt).toStdString() << " | "
              << QString::fromStdU16String(d.approach).toStdString() << "}";
}

// What the labels show with no waypoint to describe. The approach text has no degree sign here,
// which tells it apart from a waypoint that merely has no OBS course.
const Details None{u"-----", u"-----", u"----", u"---"};
// Minutes become seconds by cutting, not rounding: 27.162' is 27' and 0.162 * 60 = 9.72", shown as
// 9"; 19.104' is 19' and 6.24", shown as 6".
const Details Threshold{u"10\u00B0 27' 9\" E", u"48\u00B0 19' 6\" N", u"468 m", u"258 \u00B0"};
const Details Plain{u"11\u00B0 30' 0\" E", u"47\u00B0 15' 0\" S", u"700 m", u"--- \u00B0"};
const Details Other{u"2\u00B0 0' 0\" W", u"51\u00B0 0' 0\" N", u"-12 m", u"90 \u00B0"};

// Keeps the editor open over a temporary folder. The helpers work on the same dialog, route and
// scripted prompts, so a test reads as a sequence of user actions followed by a look at the list,
// the details and the recorded boxes.
class RouteEditorTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Reading a positions file leaves its values in the navigation state, so each test starts
        // from a blank one and can't pass on what an earlier test left there.
        navState = NavState{};
        editor.create();
        editor.show();
    }
    void TearDown() override {
        // Pops until the stack answers null, so that no screen opened by this test is still
        // waiting on it when the next one starts.
        while (screenStack.pop() != nullptr) {
        }
        // The editor goes before the base class takes down what it set up, the reverse of the
        // order in SetUp.
        editor.destroy();
        ScreenTest::TearDown();
    }

    // The file name matters to the callers: the editor titles an added waypoint with it less the
    // extension, so "A.pos" is listed as "A".
    std::string positions(const std::string& name, const std::string& line) {
        const std::string path = dir.file(name);
        WriteWholeFile(path, line);
        return path;
    }
    void add(const std::string& path) {
        // The answer has to be queued before the button is pressed, because the command asks for
        // the file while the press is being handled.
        prompts.chooseFile(Wide(path));
        // A failing ASSERT returns from this helper only. The calling test goes on, so its own
        // checks may fail as well.
        ASSERT_TRUE(PressToolButton(editor, cmd::AddWaypoint));
    }
    // A, B, C from the threshold, plain and other positions files.
    void addThree() {
        // The order fixes the rows: A is 0, B is 1 and C is 2. Each add selects its waypoint, so C
        // is selected and shown at the end.
        add(positions("A.pos", ThresholdLine));
        add(positions("B.pos", PlainLine));
        add(positions("C.pos", OtherLine));
    }
    void tool(int command) { ASSERT_TRUE(PressToolButton(editor, command)); }
    void menu(int command) { ASSERT_TRUE(ChooseMenuItem(editor, command)); }
    // Gives the Qt widget behind the list control for real mouse and key events. The cast yields
    // null if the control is of another class, which pick() checks before using it.
    QListWidget* list() const {
        return qobject_cast<QListWidget*>(platform::ControlWidget(editor, ids::WaypointList));
    }
    // The user taps list item `index`: a press and release on its row, as a finger's.
    void pick(int index) {
        QListWidget* rows = list();
        ASSERT_NE(rows, nullptr);
        ASSERT_LT(index, rows->count());
        // The rectangle asked for next is in viewport coordinates. A row outside the visible part,
        // such as row 13 of a long route, would otherwise lie where the click can't land.
        rows->scrollToItem(rows->item(index));
        const QPoint centre = rows->visualItemRect(rows->item(index)).center();
        // Item views take their mouse events on the viewport, not on the list widget itself, so
        // the click is sent there.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, centre);
    }
    // Reads the rows through the editor's own control access, marks such as " (unreadable)"
    // included.
    std::vector<std::u16string> items() const {
        std::vector<std::u16string> out;
        for (int i = 0; i < editor.listCount(ids::WaypointList); ++i)
            out.push_back(editor.listItem(ids::WaypointList, i));
        return out;
    }
    Details details() const {
        return {editor.getText(ids::LongitudeLabel), editor.getText(ids::LatitudeLabel),
                editor.getText(ids::AltitudeLabel), editor.getText(ids::ApproachCourseLabel)};
    }
    // Zero-based, and -1 when nothing is selected.
    int selection() const { return editor.listSelection(ids::WaypointList); }
    // Saves through the dialog to `name` of the folder; returns its path.
    std::string save(const std::string& name) {
        const std::string path = dir.file(name);
        // Queued first, as in add(). The path is returned whether or not the editor wrote the
        // file, so the caller has to check the file itself.
        prompts.chooseFile(Wide(path));
        menu(cmd::RouteSave);
        return path;
    }
    void load(const std::string& path) {
        prompts.chooseFile(Wide(path));
        menu(cmd::RouteLoad);
    }
    // The route's titles agree with the list, item by item, with indices equal to positions
    // (an unreadable waypoint's marked).
    void expectListMatchesRoute() {
        const Route& route = editor.route();
        // The counts are compared first and end the check when they differ, since the loop below
        // uses each waypoint's index as a row of the list.
        ASSERT_EQ(route.count(), editor.listCount(ids::WaypointList));
        // Follows the route's own links from first() through next() and looks up the row by the
        // stored index. After a move or a delete, an index that was not renumbered would therefore
        // read the wrong row.
        for (const Waypoint* w = route.first(); w != nullptr; w = route.next(*w))
            EXPECT_EQ(editor.listItem(ids::WaypointList, w->index),
                      w->readable ? w->title : w->title + u" (unreadable)");
    }

    // Declared before the editor and so destroyed after it: the folder outlives the screen that
    // holds paths into it.
    test::TempDir dir;
    RouteEditorScreen editor;
};

using Items = std::vector<std::u16string>;

}  // namespace

TEST_F(RouteEditorTest, SetUpShowsAnEmptyRouteWithTheDefaultOptions) {
    EXPECT_EQ(editor.getText(ids::RadiusEdit), u"200");
    EXPECT_TRUE(editor.isChecked(ids::ToNextCheckBox));
    EXPECT_FALSE(editor.isChecked(ids::LoopCheckBox));
    EXPECT_EQ(editor.listCount(ids::WaypointList), 0);
    // The controls and the route are separate until a load or a save. The dialog starts with 200
    // and to-next checked, while the route starts with 100 and to-next off.
    EXPECT_EQ(editor.route().toNextRadius, 100);
    EXPECT_FALSE(editor.route().toNext);
    EXPECT_FALSE(editor.route().loop);
    EXPECT_TRUE(editor.hasCommandBar());
    EXPECT_TRUE(editor.isCommandBarShown());
}

TEST_F(RouteEditorTest, AddingShowsEachWaypointAndSelectsIt) {
    add(positions("A.pos", ThresholdLine));
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    // The first field is false for an open dialog and true for a save dialog, the second is the
    // list of file types, and the last is the proposed file name, empty here.
    EXPECT_EQ(prompts.fileRequests()[0], (FileRequest{false, u"Positions|*.pos|txt|*.txt||", u""}));
    EXPECT_EQ(details(), Threshold);
    add(positions("B.pos", PlainLine));
    EXPECT_EQ(items(), (Items{u"A", u"B"}));
    EXPECT_EQ(selection(), 1);
    EXPECT_EQ(details(), Plain) << "no OBS course: \"--- \u00B0\"";
    // Going back to the first row shows that the details follow the selection and not merely the
    // latest add.
    pick(0);
    EXPECT_EQ(details(), Threshold);
    EXPECT_TRUE(prompts.boxes().empty());
}

// Every way a user chooses an item reaches the details through the list's own notification.
TEST_F(RouteEditorTest, ChoosingAWaypointShowsItByTapKeysAndAccessibilityAlike) {
    // One way of choosing a row. Both rows are passed because the keys have to travel from one to
    // the other, while a tap and an accessibility press need only the target.
    struct Way {
        const char* name;
        std::function<void(int from, int to)> choose;
    };
    const Way ways[] = {
        {"tap", [this](int, int to) { pick(to); }},
        {"keys",
         [this](int from, int to) {
             const Qt::Key key = to > from ? Qt::Key_Down : Qt::Key_Up;
             // One key press for each row on the way: 0 to 2 is two Downs, 2 to 1 is one Up. The
             // list must therefore stand at `from` when this starts.
             for (int i = from; i != to; i += to > from ? 1 : -1) QTest::keyClick(list(), key);
         }},
        {"accessibility Press",
         [this](int, int to) {
             // Goes the way a screen reader does: the list's accessible interface, its child for
             // the row, then that child's press action, with no mouse or key event from the test.
             QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list());
             ASSERT_NE(face, nullptr);
             QAccessibleInterface* item = face->child(to);
             ASSERT_NE(item, nullptr);
             ASSERT_NE(item->actionInterface(), nullptr);
             item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         }},
    };
    addThree();  // A is Threshold, B Plain, C Other; C is selected and shown
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Puts list and details back to A by hand before each way. If a way moved the selection
        // without the notification, A's details would stay and the check below would fail.
        editor.listSelect(ids::WaypointList, 0);
        editor.showWaypoint(editor.route().first());
        way.choose(0, 2);
        EXPECT_EQ(selection(), 2);
        EXPECT_EQ(details(), Other);
        // Upwards as well, and to a neighbouring row, so that both branches of the key loop are
        // used.
        way.choose(2, 1);
        EXPECT_EQ(selection(), 1);
        EXPECT_EQ(details(), Plain);
    }
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(RouteEditorTest, AddingAFileThatCannotBeOpenedAddsNothingAndShowsDashes) {
    add(positions("A.pos", ThresholdLine));
    add(dir.file("missing.pos"));
    EXPECT_EQ(items(), Items{u"A"});
    // The details are cleared although A is still in the list: they describe the add that failed,
    // not the waypoint listed before it.
    EXPECT_EQ(details(), None);
    EXPECT_TRUE(prompts.boxes().empty()) << "reports nothing";
    // No positions file (a route file chosen by mistake): no waypoint at A's position.
    add(positions("tour.wpt", "$GPRT,1,200,0*12\r\n"));
    // Adding reads the chosen file as positions whatever its extension, so the content must
    // decide. A's values are still in the navigation state from the add before.
    EXPECT_EQ(items(), Items{u"A"});
    EXPECT_EQ(details(), None);
    // Cancelled: nothing changes.
    prompts.cancelFile();
    tool(cmd::AddWaypoint);
    EXPECT_EQ(items(), Items{u"A"});
}

TEST_F(RouteEditorTest, MovingBUpThenUpAgainThenTheLastDown) {
    addThree();
    pick(1);
    tool(cmd::MoveWaypointUp);
    // B goes from row 1 to row 0 and the selection goes with it, so a second press acts on B
    // again. The details stay B's.
    EXPECT_EQ(items(), (Items{u"B", u"A", u"C"}));
    EXPECT_EQ(selection(), 0);
    EXPECT_EQ(details(), Plain);
    expectListMatchesRoute();

    tool(cmd::MoveWaypointUp);
    EXPECT_EQ(items(), (Items{u"B", u"A", u"C"})) << "the first stays";
    EXPECT_EQ(selection(), 0);

    pick(2);
    tool(cmd::MoveWaypointDown);
    EXPECT_EQ(items(), (Items{u"B", u"A", u"C"})) << "the last stays";
    EXPECT_EQ(selection(), 2);
    EXPECT_EQ(details(), Other);

    // B is now at row 0, so moving it down swaps it with A and restores the order in which the
    // three were added.
    pick(0);
    tool(cmd::MoveWaypointDown);
    EXPECT_EQ(items(), (Items{u"A", u"B", u"C"}));
    EXPECT_EQ(selection(), 1);
    EXPECT_EQ(details(), Plain);
    expectListMatchesRoute();
}

TEST_F(RouteEditorTest, DeletingTheMiddleSelectsTheFollowingOneAndTheOnlyOneEmptiesTheList) {
    addThree();
    pick(1);
    tool(cmd::DeleteWaypoint);
    EXPECT_EQ(items(), (Items{u"A", u"C"}));
    // The row number stays 1 but now means C, which has moved up from row 2. The details have to
    // be refreshed even though the selected number is the same.
    EXPECT_EQ(selection(), 1);
    EXPECT_EQ(details(), Other);
    // The route must have closed the gap too. If only the list had dropped its row, position 1
    // would still be B.
    EXPECT_EQ(editor.route().at(1)->title, u"C");
    expectListMatchesRoute();

    tool(cmd::DeleteWaypoint);  // the last one: nothing follows
    EXPECT_EQ(items(), Items{u"A"});
    EXPECT_EQ(selection(), -1);
    EXPECT_EQ(details(), None);

    // The delete before left nothing selected, and without a selection the command does nothing,
    // so A has to be picked first.
    pick(0);
    tool(cmd::DeleteWaypoint);
    EXPECT_EQ(editor.listCount(ids::WaypointList), 0);
    EXPECT_EQ(editor.route().count(), 0);
    EXPECT_EQ(details(), None);
}

TEST_F(RouteEditorTest, WithoutASelectionDeleteUpAndDownDoNothing) {
    addThree();
    editor.listSelect(ids::WaypointList, -1);
    // Taken after the selection is cleared, so the comparison below sees what the commands change
    // and not what clearing the selection may have done.
    const Details shown = details();
    for (int command : {cmd::DeleteWaypoint, cmd::MoveWaypointUp, cmd::MoveWaypointDown})
        tool(command);
    EXPECT_EQ(items(), (Items{u"A", u"B", u"C"}));
    EXPECT_EQ(details(), shown);
    // And on an empty route.
    menu(cmd::RouteNew);
    // With no waypoints there is no row to act on, so the commands must cope with an empty route
    // as well as with a missing selection.
    for (int command : {cmd::DeleteWaypoint, cmd::MoveWaypointUp, cmd::MoveWaypointDown})
        tool(command);
    EXPECT_EQ(editor.listCount(ids::WaypointList), 0);
}

TEST_F(RouteEditorTest, SaveWritesTheControlsHeaderAndTheWaypointsByteForByte) {
    const std::string a = positions("Start.pos", ThresholdLine);
    const std::string b = positions("Hangar.pos", PlainLine);
    add(a);
    add(b);
    const std::string file = save("tour.wpt");
    ASSERT_EQ(prompts.fileRequests().back(), (FileRequest{true, u"Route|*.WPT||", u""}));
    // The header carries to-next, radius and loop from the untouched controls: 1, 200, 0. Each
    // waypoint line carries the title and then the full path of its positions file.
    EXPECT_EQ(ReadWholeFile(file),
              "$GPRT,1,200,0*12\r\n$GPWPT,Start," + a + "*12\r\n$GPWPT,Hangar," + b + "*12\r\n");

    // The header is what the controls say when saving.
    editor.setCheck(ids::ToNextCheckBox, false);
    editor.setCheck(ids::LoopCheckBox, true);
    // With to-next off the radius is still written as it stands in the box, so the header becomes
    // 0,75,1.
    editor.setText(ids::RadiusEdit, u"75");
    // Saves under the same name again, so the comparison also shows that the second save replaces
    // the first and does not append to it.
    save("tour.wpt");
    EXPECT_EQ(ReadWholeFile(file),
              "$GPRT,0,75,1*12\r\n$GPWPT,Start," + a + "*12\r\n$GPWPT,Hangar," + b + "*12\r\n");
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(RouteEditorTest, TheTaskBarNamesTheEditor) {
    EXPECT_EQ(TaskBarText(), u"Route Editor");
    EXPECT_TRUE(TaskBarVisible());
}

TEST_F(RouteEditorTest, ASaveIsConfirmedInTheTaskBarForAFewSecondsAndAFailedOneIsNot) {
    add(positions("Start.pos", ThresholdLine));
    save("tour.wpt");
    EXPECT_EQ(TaskBarText(), u"Saved tour.wpt");
    // One millisecond before the notice ends it must still be there; the single step that follows
    // reaches NoticeMs exactly and ends it.
    clock.advance(platform::DeviceWindow::NoticeMs - 1);
    EXPECT_EQ(TaskBarText(), u"Saved tour.wpt");
    clock.advance(1);
    // Searching backwards from position 0 can match at the start only, so the result is 0 exactly
    // when the text begins with "Saved". What replaces the notice is left open.
    EXPECT_NE(TaskBarText().rfind(u"Saved", 0), 0u);

    const std::string folder = dir.file("a-folder.wpt");
    // A folder stands where the file should go. It can't be replaced by a file, whatever the
    // rights of the user running the tests, so the save fails reliably.
    std::filesystem::create_directory(folder);
    prompts.chooseFile(Wide(folder));
    menu(cmd::RouteSave);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_NE(TaskBarText().rfind(u"Saved", 0), 0u);
}

TEST_F(RouteEditorTest, SavingAnEmptyRouteDoesNothing) {
    menu(cmd::RouteSave);
    // No answer is queued for this command. The check is that the editor turns back before it asks
    // for a name at all.
    EXPECT_TRUE(prompts.fileRequests().empty()) << "no dialog";
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(RouteEditorTest, AFileThatCannotBeWrittenIsReportedAndTheFormerOneKept) {
    add(positions("A.pos", ThresholdLine));
    const std::string folder = dir.file("a-folder.wpt");
    std::filesystem::create_directory(folder);
    prompts.chooseFile(Wide(folder));
    menu(cmd::RouteSave);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0],
              (BoxRecord{u"can't save File! ", u"Error", platform::BoxStyle::OkForeground}));
    // The folder that was in the way is still there, so the failed save did not clear its target
    // first.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(RouteEditorTest, LoadingShowsTheFilesOptionsWaypointsAndTheFirstDetails) {
    const std::string a = positions("A.pos", ThresholdLine);
    const std::string b = positions("B.pos", PlainLine);
    const std::string gone = dir.file("moved.pos");
    const std::string route = dir.file("route.wpt");
    // Besides the three waypoints the file holds an empty line and a positions line. Both are
    // skipped without a row or a word in the message, while the waypoint whose file is gone keeps
    // its place.
    WriteWholeFile(route, "$GPRT,0,200,1*12\r\n$GPWPT,Alpha," + a + "*12\r\n\r\n$GPWPT,Gone," +
                              gone + "*12\r\n$GPHOM,x*12\r\n$GPWPT,Bravo," + b + "*12\r\n");
    load(route);
    ASSERT_EQ(prompts.fileRequests().back(), (FileRequest{false, u"Route|*.wpt|txt|*.txt||", u""}));
    EXPECT_EQ(items(), (Items{u"Alpha", u"Gone (unreadable)", u"Bravo"}));
    EXPECT_EQ(selection(), 0);
    EXPECT_EQ(details(), Threshold);
    EXPECT_FALSE(editor.isChecked(ids::ToNextCheckBox));
    EXPECT_TRUE(editor.isChecked(ids::LoopCheckBox));
    // The file says 200, but with to-next off the reader sets the radius to -1, and the box shows
    // the route's value.
    EXPECT_EQ(editor.getText(ids::RadiusEdit), u"-1") << "to-next off: no radius";
    // The route is named after its file, less folder and extension.
    EXPECT_EQ(editor.route().name, u"route");
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0], (BoxRecord{u"1 waypoint could not be read: Gone", Wide(route),
                                             platform::BoxStyle::OkForeground}));

    // Saved again unchanged, the radius is written as shown and no waypoint is lost.
    const std::string again = save("again.wpt");
    // The -1 counts as a whole number and is written again. The skipped lines are gone, but "Gone"
    // is written under its plain title, without the mark seen in the list.
    EXPECT_EQ(ReadWholeFile(again), "$GPRT,0,-1,1*12\r\n$GPWPT,Alpha," + a + "*12\r\n$GPWPT,Gone," +
                                        gone + "*12\r\n$GPWPT,Bravo," + b + "*12\r\n");
}

// A card that is not mounted: its waypoints stay in the route, marked, with one message for
// all of them, and a save over the route keeps every one.
TEST_F(RouteEditorTest, UnreadableWaypointsStayMarkedAndASaveKeepsThem) {
    const std::string a = positions("A.pos", ThresholdLine);
    // Only the path is made up here, so every waypoint below that points into it fails to open
    // until the folder is created near the end of the test.
    const std::string card = dir.file("card");  // never made
    const std::string route = dir.file("tour.wpt");
    // The file's bytes and the expected rows grow side by side. The same bytes serve later to
    // compare the saved file.
    std::string bytes = "$GPRT,1,200,0*12\r\n$GPWPT,A," + a + "*12\r\n";
    Items expected{u"A"};
    for (int i = 1; i <= 12; ++i) {
        std::string title = "W";
        title += std::to_string(i);
        bytes += "$GPWPT," + title + "," + card + "/" + title + ".pos*12\r\n";
        expected.push_back(Wide(title) + u" (unreadable)");
    }
    // The route file itself named as a waypoint: no positions file, not at A's position.
    bytes += "$GPWPT,self," + route + "*12\r\n";
    expected.push_back(u"self (unreadable)");
    WriteWholeFile(route, bytes);
    load(route);
    EXPECT_EQ(items(), expected);
    ASSERT_EQ(prompts.boxes().size(), 1u) << "one box for all";
    // Twelve missing files and the route file itself make 13. The first ten are named, and W11,
    // W12 and "self" are counted as "3 more".
    EXPECT_EQ(prompts.boxes()[0].text,
              u"13 waypoints could not be read: W1, W2, W3, W4, W5, W6, W7, W8, W9, W10 and 3 "
              u"more");
    EXPECT_EQ(prompts.boxes()[0].caption, Wide(route));
    EXPECT_EQ(details(), Threshold);

    // Row 0 is A and rows 1 to 12 are W1 to W12, so "self" is row 13.
    pick(13);
    EXPECT_EQ(details(), None) << "no position to show for the route file itself";
    pick(1);
    EXPECT_EQ(details(), None);
    // W1 trades places with A. The mark belongs to the waypoint, so it has to travel along, and
    // the command needs no readable position to work.
    tool(cmd::MoveWaypointUp);
    EXPECT_EQ(items()[0], u"W1 (unreadable)") << "moved with its mark";
    EXPECT_EQ(items()[1], u"A");
    expectListMatchesRoute();
    // The selection followed W1 to row 0, so this brings back the loaded order. The save below can
    // then be compared with the original bytes.
    tool(cmd::MoveWaypointDown);
    EXPECT_EQ(items(), expected);

    const std::string path = save("tour.wpt");
    EXPECT_EQ(ReadWholeFile(path), bytes) << "saved over itself, every waypoint kept";
    // Once the files are there again, the same route reads whole.
    std::filesystem::create_directory(card);
    // Only W3's file comes back. Its row loses the mark on the next load, because readability is
    // decided afresh from the files each time.
    WriteWholeFile(card + "/W3.pos", PlainLine);
    load(route);
    EXPECT_EQ(items()[3], u"W3");
    pick(3);
    EXPECT_EQ(details(), Plain);
}

TEST_F(RouteEditorTest, LoadingANonRouteFileEmptiesTheListWithItsMessage) {
    addThree();
    const std::string notRoute = dir.file("notroute.wpt");
    // A.pos exists and the line is a good waypoint line. What is missing is the header, which has
    // to be the first line.
    WriteWholeFile(notRoute, "$GPWPT,A," + dir.file("A.pos") + "*12\r\n");
    load(notRoute);
    // Unlike a file that can't be opened, one that opens but is no route file costs the user the
    // route that was being edited.
    EXPECT_EQ(editor.listCount(ids::WaypointList), 0);
    EXPECT_EQ(editor.route().count(), 0);
    EXPECT_EQ(details(), None);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0],
              (BoxRecord{u"No Route File ", Wide(notRoute), platform::BoxStyle::OkForeground}));
}

TEST_F(RouteEditorTest, LoadCancelledOnAFreshScreenShowsTheRoutesOwnValues) {
    prompts.cancelFile();
    menu(cmd::RouteLoad);
    // The dialog started with to-next checked and a radius of 200. Even a cancelled load copies
    // the route's values, off and 100, into the controls.
    EXPECT_FALSE(editor.isChecked(ids::ToNextCheckBox));
    EXPECT_FALSE(editor.isChecked(ids::LoopCheckBox));
    EXPECT_EQ(editor.getText(ids::RadiusEdit), u"100");
    EXPECT_EQ(details(), None);
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(RouteEditorTest, LoadCancelledKeepsTheRouteAndListsItAgain) {
    addThree();
    pick(1);
    prompts.cancelFile();
    menu(cmd::RouteLoad);
    EXPECT_EQ(items(), (Items{u"A", u"B", u"C"}));
    // B was picked before the dialog. Listing the route again starts at the first row, so the
    // selection and the details go back to A.
    EXPECT_EQ(selection(), 0);
    EXPECT_EQ(details(), Threshold);
}

TEST_F(RouteEditorTest, ARouteFileThatCannotBeOpenedChangesNothingAndReportsNothing) {
    addThree();
    const std::string fifo = dir.file("pipe.wpt");
    // Opening a named pipe for reading normally waits for a writer. None ever comes here, so an
    // ordinary open would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir.file("missing.wpt"), fifo, dir.path().string()}) {
        load(path);  // a named pipe without writer must not block
        EXPECT_EQ(items(), (Items{u"A", u"B", u"C"})) << path;
    }
    // No message for any of the three. A box belongs to a file that could be opened and turned out
    // to be no route.
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(RouteEditorTest, NewEmptiesTheRouteAndKeepsTheBoxesAndTheRadius) {
    addThree();
    editor.setCheck(ids::ToNextCheckBox, false);
    editor.setCheck(ids::LoopCheckBox, true);
    editor.setText(ids::RadiusEdit, u"350");
    menu(cmd::RouteNew);
    EXPECT_EQ(editor.listCount(ids::WaypointList), 0);
    EXPECT_EQ(editor.route().count(), 0);
    EXPECT_EQ(details(), None);
    // New leaves the controls alone, unlike a load, so the options chosen for the next route
    // survive.
    EXPECT_FALSE(editor.isChecked(ids::ToNextCheckBox));
    EXPECT_TRUE(editor.isChecked(ids::LoopCheckBox));
    EXPECT_EQ(editor.getText(ids::RadiusEdit), u"350");
}

TEST_F(RouteEditorTest, AWaypointTheFileCannotCarryIsRefusedWithAMessage) {
    add(positions("A.pos", ThresholdLine));
    // The comma separates fields and the star ends them, so neither can stand in a title or path.
    // In the third name the d is written \x64, because a plain d after \xB3 would be taken as part
    // of the hex escape.
    struct Case {
        const char* name;  // file name in the folder (UTF-8)
        const char16_t* message;
    } const cases[] = {
        {"with,comma.pos",
         u"can't add Waypoint! Its title or path holds \",\" or \"*\", which a "
         u"route file cannot carry."},
        {"star*.pos",
         u"can't add Waypoint! Its title or path holds \",\" or \"*\", which a route "
         u"file cannot carry."},
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA.pos",  // "Łódź": Ł and ź are not in the code page
         u"can't add Waypoint! Its title or path holds characters a route file cannot carry."},
    };
    for (const Case& c : cases) {
        // Forgets the boxes of the case before, so that the count below means this case alone.
        prompts.clear();
        const std::string path = positions(c.name, PlainLine);
        add(path);
        EXPECT_EQ(items(), Items{u"A"}) << c.name;
        ASSERT_EQ(prompts.boxes().size(), 1u) << c.name;
        EXPECT_EQ(prompts.boxes()[0],
                  (BoxRecord{c.message, Wide(path), platform::BoxStyle::OkForeground}));
        // A refused waypoint clears the details just as an unreadable one does, although A is
        // still listed.
        EXPECT_EQ(details(), None);
    }
}

TEST_F(RouteEditorTest, ARadiusTheFileCannotCarryIsRefusedAtSaveAndNothingIsWritten) {
    add(positions("A.pos", ThresholdLine));
    const std::string file = dir.file("kept.wpt");
    WriteWholeFile(file, "former\r\n");
    // Anything but a whole number: "abc" would read back as 0, a radius never reached.
    for (const char16_t* radius : {u"2,5", u"200*", u"\u2116", u"abc", u"", u"1.5", u"12m"}) {
        prompts.clear();
        editor.setText(ids::RadiusEdit, radius);
        menu(cmd::RouteSave);
        ASSERT_EQ(prompts.boxes().size(), 1u);
        EXPECT_EQ(prompts.boxes()[0],
                  (BoxRecord{u"can't save File! The radius is no whole number of metres.", u"Error",
                             platform::BoxStyle::OkForeground}))
            << "one box for every one";
        // The radius is checked before a name is asked for, so the user does not choose a file in
        // vain.
        EXPECT_TRUE(prompts.fileRequests().empty()) << "refused before the dialog";
        EXPECT_EQ(ReadWholeFile(file), "former\r\n");
    }
}

TEST_F(RouteEditorTest, ALongPathAndA25CharacterTitleRoundTripThroughTheScreen) {
    std::filesystem::path folder = dir.path();
    // Six folders of 33 characters with their separators add 204 characters to the path, while
    // each single name stays well within the limits of common file systems.
    for (int i = 0; i < 6; ++i) folder /= "a-long-folder-name-for-the-line-" + std::to_string(i);
    std::filesystem::create_directories(folder);
    const std::string deep = (folder / "Twenty-five characters ok.pos").string();
    WriteWholeFile(deep, ThresholdLine);
    add(deep);
    const std::string file = save("long.wpt");
    // Empties the list in between, so the row checked afterwards can only come from the file.
    menu(cmd::RouteNew);
    load(file);
    EXPECT_EQ(items(), Items{u"Twenty-five characters ok"});
    EXPECT_EQ(editor.route().first()->path, Wide(deep));
    EXPECT_EQ(details(), Threshold);
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(RouteEditorTest, CloseReturnsToTheOpenerEveryTimeWithoutFillingTheStack) {
    // Stands in for the main menu: a plain dialog that OpenScreen can leave and that must get the
    // focus back on each Close.
    platform::Dialog opener(resources::MainMenuLayout);
    opener.create();
    opener.show();
    // SetUp has already shown the editor. It is hidden so that its first appearance below is the
    // work of OpenScreen.
    editor.hide();
    // Registered as start-up does, and opened by its id as the main menu's button does.
    RegisterScreen(ScreenId::RouteEditor, screens.routeEditor, &editor);
    // If a visit left one entry behind, the stack would be full after Capacity rounds. Three times
    // as many make such a leak plain, and the count is checked on each round as well.
    for (int visit = 0; visit < 3 * ScreenStack::Capacity; ++visit) {
        ASSERT_TRUE(OpenScreen(opener, ScreenId::RouteEditor));
        ASSERT_TRUE(editor.isVisible()) << "visit " << visit;
        tool(cmd::CloseRouteEditor);
        ASSERT_FALSE(editor.isVisible()) << "visit " << visit;
        ASSERT_EQ(screenStack.count(), 0) << "visit " << visit;
        ASSERT_TRUE(opener.hasFocus()) << "visit " << visit;
    }
    opener.destroy();
}

// Route > Export GPX... writes the editor's route with its controls' header; Import GPX...
// writes the route file and its positions files and shows that route, the same as before.
TEST_F(RouteEditorTest, ExportsToGpxAndImportsBackThroughTheRouteMenu) {
    const std::string a = positions("Start.pos", ThresholdLine);
    const std::string b = positions("Hangar.pos", PlainLine);
    add(a);
    add(b);
    editor.setCheck(ids::LoopCheckBox, true);
    editor.setText(ids::RadiusEdit, u"75");
    prompts.chooseFile(Wide(dir.file("tour.gpx")));
    menu(cmd::RouteExportGpx);
    ASSERT_EQ(prompts.fileRequests().back(), (FileRequest{true, u"GPX|*.gpx||", u""}));
    EXPECT_TRUE(prompts.boxes().empty());

    menu(cmd::RouteNew);
    ASSERT_EQ(editor.listCount(ids::WaypointList), 0);
    prompts.chooseFile(Wide(dir.file("tour.gpx")));
    // The import asks twice, first for the GPX file to read and then for the route file to write.
    // The answers are queued in that order.
    prompts.chooseFile(Wide(dir.file("back.wpt")));
    menu(cmd::RouteImportGpx);
    // The last request is the save dialog, which proposes "tour", the name of the imported file
    // without its extension.
    EXPECT_EQ(prompts.fileRequests().back(), (FileRequest{true, u"Route|*.WPT||", u"tour"}));
    EXPECT_TRUE(prompts.boxes().empty());
    EXPECT_EQ(items(), (Items{u"Start", u"Hangar"}));
    EXPECT_TRUE(editor.isChecked(ids::LoopCheckBox));
    // The radius reads 75 and not -1, so to-next came through the GPX file as well: with it off, a
    // load would show -1.
    EXPECT_EQ(editor.getText(ids::RadiusEdit), u"75");
    // The positions files go into a folder named after the new route file, back.wpt to back/.
    // Equal bytes mean that altitude, hemispheres and the OBS course, or its absence, survived the
    // trip.
    EXPECT_EQ(ReadWholeFile(dir.file("back/Start.pos")), ThresholdLine);
    EXPECT_EQ(ReadWholeFile(dir.file("back/Hangar.pos")), PlainLine);
    expectListMatchesRoute();

    // Failures: a message each, the editor's route as it was.
    struct Case {
        const char* legend;
        std::string gpx;
        std::u16string message;
    } cases[] = {
        {"no GPX", "$GPRT,1,200,0*12\r\n",
         Wide(dir.file("bad.gpx") + ": not well-formed (invalid token) at line 1")},
        {"no route", "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>", u"no route in the file"},
        {"a route of no points", "<gpx><rte><name>x</name></rte></gpx>",
         Wide(dir.file("bad.gpx") + ": the route has no points")},
    };
    for (const Case& c : cases) {
        prompts.clear();
        WriteWholeFile(dir.file("bad.gpx"), c.gpx);
        prompts.chooseFile(Wide(dir.file("bad.gpx")));
        // A target is queued here too, so that the missing bad.wpt is due to the refusal and not
        // to a save dialog left without an answer.
        prompts.chooseFile(Wide(dir.file("bad.wpt")));
        menu(cmd::RouteImportGpx);
        ASSERT_EQ(prompts.boxes().size(), 1u) << c.legend;
        EXPECT_EQ(prompts.boxes()[0].text, c.message) << c.legend;
        // These are the rows of the import above. A failed import, unlike the load of a non-route
        // file, leaves the editor's route in place.
        EXPECT_EQ(items(), (Items{u"Start", u"Hangar"})) << c.legend;
        EXPECT_FALSE(std::filesystem::exists(dir.file("bad.wpt"))) << c.legend;
    }
    // Of several routes the one chosen in the list.
    prompts.clear();
    WriteWholeFile(dir.file("two.gpx"),
                   "<gpx><rte><name>Alps</name><rtept lat=\"1\" lon=\"2\"><name>X</name></rtept>"
                   "</rte><rte><name>Lakes</name><rtept lat=\"3\" lon=\"4\"><name>Y</name>"
                   "</rtept><rtept lat=\"5\" lon=\"6\"><name>Z</name></rtept></rte></gpx>");
    prompts.chooseFile(Wide(dir.file("two.gpx")));
    // Counted from 0, so this takes "Lakes", the second route, whose points are Y and Z. Taking
    // the first by default would list X.
    prompts.chooseItemAt(1);
    prompts.chooseFile(Wide(dir.file("lakes.wpt")));
    menu(cmd::RouteImportGpx);
    ASSERT_EQ(prompts.lists().size(), 1u);
    // The choice offers each route with its number of points, with the singular for one.
    EXPECT_EQ(prompts.lists()[0].second, (Items{u"Alps (1 point)", u"Lakes (2 points)"}));
    EXPECT_EQ(items(), (Items{u"Y", u"Z"}));
    EXPECT_TRUE(prompts.boxes().empty());

    prompts.clear();
    menu(cmd::RouteNew);
    menu(cmd::RouteExportGpx);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    // An empty route is refused with a message here, whereas saving one does nothing at all.
    EXPECT_EQ(prompts.boxes()[0].text, u"no waypoint to export");
}

// A route saved as "myroute" through the program's own save dialog gets the route type's
// extension, so that the load dialog lists it.
TEST_F(RouteEditorTest, ARouteSavedUnderANameWithoutExtensionIsListedByTheLoadDialog) {
    add(positions("A.pos", ThresholdLine));
    platform::QtPrompts real;
    // Replaces the scripted prompts by the real dialogs and keeps the test's clock. From here
    // until the second install, a menu command opens a true file chooser.
    platform::Services::install(clock, real);
    std::vector<std::string> listed;
    // The chooser runs inside the menu command, which does not return until it is closed. The
    // timer is therefore set beforehand and fires once the dialog's event loop is running.
    QTimer::singleShot(0, [&] {
        platform::FileChooser* chooser = platform::FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->setFolder(dir.path().string()));
        auto* name = chooser->findChild<QLineEdit*>();
        name->setFocus();
        QTest::keyClicks(name, "myroute");
        QTest::keyClick(name, Qt::Key_Return);
        // If Return did not finish the dialog, cancelling it lets the menu command return. The
        // test then fails at the file check instead of hanging.
        if (!chooser->isFinished())
            chooser->cancel();
    });
    menu(cmd::RouteSave);
    // A second timer for the load dialog. It sets no folder, so the listing also depends on the
    // chooser opening where the save left off.
    QTimer::singleShot(0, [&] {
        platform::FileChooser* chooser = platform::FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        for (const platform::FileChooser::Entry& e : chooser->entries())
            if (!e.folder)
                listed.push_back(e.name);
        chooser->cancel();
    });
    menu(cmd::RouteLoad);
    // The real prompts are a local object, so the scripted ones go back in before it ends, and the
    // teardown finds the fixture's own.
    platform::Services::install(clock, prompts);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("myroute.wpt")));
    // A.pos lies in the same folder but is not of the route type, so the saved file is the one
    // entry.
    EXPECT_EQ(listed, (std::vector<std::string>{"myroute.wpt"}));
}

}  // namespace marvenna::testing
