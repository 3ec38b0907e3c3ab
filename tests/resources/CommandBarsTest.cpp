// Menu bars, tool bars and the string table: their commands in command bar order.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "resources/Layout.h"
#include "resources/Menus.h"
#include "resources/Strings.h"
#include "resources/ToolBars.h"

namespace marvenna::resources {
namespace {

// A menu as (command, text) pairs; a separator reads (0, "-").
using Entries = std::vector<std::tuple<int, std::string>>;

// Flattens a menu so that one comparison covers commands, texts, order and length. A separator's
// own command is copied and not replaced by 0, so the expected (0, "-") also checks that it sends
// nothing; its text is not read.
Entries EntriesOf(const MenuButton& button) {
    Entries entries;
    for (const MenuItem& item : button.items) {
        if (item.kind == MenuItemKind::Separator) {
            entries.emplace_back(item.command, "-");
        } else {
            entries.emplace_back(item.command, item.text);
        }
    }
    return entries;
}

// Keeps the order of the buttons, so a comparison fails on a swapped button as well as on a
// missing or extra one.
std::vector<int> CommandsOf(const ToolBar& bar) {
    std::vector<int> commands;
    for (const ToolButton& button : bar.buttons) commands.push_back(button.command);
    return commands;
}

// The map's menu bar table.
TEST(MapMenuBar, ButtonsTakeTheirCaptionsFromTheStringTable) {
    // The id is written as a number here, so a change to the table's id can't slip through along
    // with its named constant.
    const MenuBar& bar = MenuBarOf(145);
    ASSERT_EQ(bar.buttons.size(), 3u);
    // EXPECT_STREQ compares characters and not addresses. Checked against the string table here
    // and against plain words further down, the captions also pin the table's own entries: 32780
    // has to read "Map".
    EXPECT_STREQ(bar.buttons[0].text, StringOf(32780));
    EXPECT_STREQ(bar.buttons[1].text, StringOf(32786));
    EXPECT_STREQ(bar.buttons[2].text, StringOf(32845));
    EXPECT_STREQ(bar.buttons[0].text, "Map");
    EXPECT_STREQ(bar.buttons[1].text, "Trk");
    EXPECT_STREQ(bar.buttons[2].text, "Wpt");
}

TEST(MapMenuBar, MenusHoldTheirItemsAndSeparatorsInOrder) {
    const MenuBar& bar = MenuBarOf(menus::MapMenuBar);
    ASSERT_EQ(bar.buttons.size(), 3u);
    // The commands do not rise with the position: "Calibrate" is 32789 and the item after it
    // 32855. Sorting the table by number would therefore break the menu.
    EXPECT_EQ(EntriesOf(bar.buttons[0]), (Entries{{32781, "Load"},
                                                  {32782, "Close"},
                                                  {0, "-"},
                                                  {32783, "View all"},
                                                  {0, "-"},
                                                  {32789, "Calibrate"},
                                                  {32855, "Add point"},
                                                  {32856, "Fit points\u2026"},
                                                  {0, "-"},
                                                  {32857, "Touch lock"}}));
    // "Load", "Close" and "View all" also occur in the first menu under other numbers, so only the
    // command tells which of them was chosen.
    EXPECT_EQ(EntriesOf(bar.buttons[1]), (Entries{{32787, "Load"},
                                                  {32788, "Close"},
                                                  {0, "-"},
                                                  {32821, "View all"},
                                                  {0, "-"},
                                                  {32850, "Import GPX\u2026"},
                                                  {32851, "Export GPX\u2026"},
                                                  {32854, "Profile\u2026"}}));
    // "Team..." ends in three full stops, while other items end in the single character U+2026.
    // The texts are compared byte by byte, so the two spellings can't be exchanged.
    EXPECT_EQ(EntriesOf(bar.buttons[2]), (Entries{{32842, "next WPT"},
                                                  {32843, "prev WPT"},
                                                  {0, "-"},
                                                  {32841, "View all"},
                                                  {0, "-"},
                                                  {32844, "Team..."}}));
}

// The route editor's command bar: one button "r" opening the route menu.
TEST(RouteEditorMenuBar, OneButtonOpensTheRouteMenu) {
    const MenuBar& bar = MenuBarOf(menus::RouteEditorMenuBar);
    ASSERT_EQ(bar.buttons.size(), 1u);
    EXPECT_STREQ(bar.buttons[0].text, "r");
    // The button shows only "r"; the menu's full name is kept apart from the caption in menuTitle.
    EXPECT_STREQ(bar.buttons[0].menuTitle, "Route");
    EXPECT_EQ(EntriesOf(bar.buttons[0]), (Entries{{32827, "Load"},
                                                  {32828, "Save"},
                                                  {32829, "New"},
                                                  {0, "-"},
                                                  {32852, "Import GPX\u2026"},
                                                  {32853, "Export GPX\u2026"}}));
}

TEST(ToolBars, ButtonsSendTheirCommandsLeftToRight) {
    EXPECT_EQ(CommandsOf(ToolBarOf(144)), (std::vector<int>{32776}));
    // 32812 stands before 32792, so the order is that of the bar and not of the numbers.
    EXPECT_EQ(CommandsOf(ToolBarOf(146)), (std::vector<int>{32803, 32804, 32805, 32812, 32792}));
    EXPECT_EQ(CommandsOf(ToolBarOf(155)), (std::vector<int>{32839, 32833, 32834, 32835, 32836}));
}

TEST(ToolBars, RouteEditorPicturesFollowTheCommands) {
    const ToolBar& bar = ToolBarOf(toolbars::RouteEditorToolBar);
    // The size is asserted and not just expected, because the lines after it index up to 4 and
    // would read past the end of a shorter bar.
    ASSERT_EQ(bar.buttons.size(), 5u);
    // The picture is a field apart from the command, so a swap of two pictures would pass the test
    // of the commands.
    EXPECT_EQ(bar.buttons[0].picture, ToolPicture::Plus);
    EXPECT_EQ(bar.buttons[1].picture, ToolPicture::WasteBin);
    EXPECT_EQ(bar.buttons[2].picture, ToolPicture::ArrowUp);
    EXPECT_EQ(bar.buttons[3].picture, ToolPicture::ArrowDown);
    EXPECT_EQ(bar.buttons[4].picture, ToolPicture::RedCircleCross);
}

TEST(ToolBars, MapReturnButtonIsNamedByItsString) {
    const ToolBar& bar = ToolBarOf(toolbars::MapToolBar);
    ASSERT_EQ(bar.buttons.size(), 5u);
    EXPECT_EQ(bar.buttons[4].picture, ToolPicture::Return);
    EXPECT_STREQ(bar.buttons[4].tip, StringOf(strings::Return));
    // 32792 is also the last command of tool bar 146, so one number serves as the button's command
    // and as the id of its text.
    EXPECT_STREQ(StringOf(32792), "return");
}

TEST(CommandBarLookUps, AbortWithTheUnknownId) {
    // Each id is valid for another table: 146 is a tool bar, 145 a menu bar, and 32781 a menu
    // command. A look-up that mixed the tables up would find something and not abort. EXPECT_DEATH
    // runs the call in a child process, so the test goes on afterwards.
    EXPECT_DEATH(MenuBarOf(146), "no menu bar with resource id 146");
    EXPECT_DEATH(ToolBarOf(145), "no tool bar with resource id 145");
    EXPECT_DEATH(StringOf(32781), "no string with resource id 32781");
}

}  // namespace
}  // namespace marvenna::resources
