#pragma once
// The form of the program's resources: screen layouts (controls with ids, kinds, texts,
// positions and sizes in dialog units, styles), menus, tool bars and the string table.
// Plain constant data, no Qt. The tables themselves live in the files beside this one; a
// control id or a caption is written in exactly one table, and screens name ids by the
// constants declared with their layout.

#include <cstdint>
#include <span>

namespace marvenna::resources {

// Control id of a static text or group box nobody addresses.
inline constexpr int NoId = -1;

enum class ControlKind : uint8_t {
    PushButton,
    CheckBox,      // the screen sets the check state itself
    AutoCheckBox,  // toggles itself when tapped
    Edit,
    Label,  // static text
    GroupBox,
    ListBox,
    DropDownList,  // combo box of the drop-down-list kind (no typing)
};

// Style bits; only those that matter to the screens.
enum ControlStyle : uint32_t {
    StyleNone = 0,
    MultiLine = 1u << 0,         // button or label text wraps over lines
    Centred = 1u << 1,           // text centred (labels, edits)
    DigitsOnly = 1u << 2,        // edit takes only digits
    HorizontalScroll = 1u << 3,  // edit scrolls horizontally (auto-hscroll)
    Sorted = 1u << 4,            // list or drop-down list sorts its items
    HiddenAtStart = 1u << 5,     // created hidden
    RightAligned = 1u << 6,      // text right-aligned
    ReadOnly = 1u << 7,          // edit shows text only
    Disabled = 1u << 8,          // created disabled
    Notify = 1u << 9,            // label reports taps; list box reports selection changes
};

struct ControlLayout {
    int id;  // control id, or NoId
    ControlKind kind;
    const char* text;   // caption, UTF-8; "" when none
    int x, y;           // [dialog units] from the screen's top-left corner
    int width, height;  // [dialog units]; a drop-down list's height is that of its opened
                        // list, the closed box takes the height its font needs
    uint32_t style;     // ControlStyle bits
};

struct FontSpec {
    const char* face;  // "Comic Sans MS", "Arial", "Tahoma", "System"
    int pointSize;
    bool bold;
};

struct ScreenLayout {
    int resourceId;     // 102, 132, ...
    const char* title;  // UTF-8; "" when none
    int width, height;  // [dialog units]
    FontSpec font;      // the dialog's own font, which also sets its dialog unit
    std::span<const ControlLayout> controls;
    bool bordered = false;  // drawn with a thin frame (the track panel)
    // The screen goes full screen over the whole 240 x 320 display (HSI, map); every other
    // screen's dialog unit is made small enough for the layout to fit the client area.
    bool fullScreen = false;
};

// Menus of a command bar: menu buttons, each opening a drop-down list of items.
enum class MenuItemKind : uint8_t {
    Item,       // a command
    CheckItem,  // a command with a check mark that its screen sets (Map > Calibrate)
    Separator,
};

struct MenuItem {
    MenuItemKind kind;
    int command;       // command id sent when chosen (0 for a separator)
    const char* text;  // UTF-8
};

struct MenuButton {
    const char* text;  // caption on the command bar (may come from the string table)
    std::span<const MenuItem> items;
    const char* menuTitle = "";  // name of the menu it opens, where that differs from text
};

struct MenuBar {
    int resourceId;  // 145, or the route editor's menu
    std::span<const MenuButton> buttons;
};

// Pictures of tool bar buttons; the platform draws them.
enum class ToolPicture : uint8_t {
    Plus,
    WasteBin,
    ArrowUp,
    ArrowDown,
    RedCircleCross,
    Zoom,
    Drag,
    Dist,
    ViewAll,
    Return,
    Version,
};

struct ToolButton {
    int command;
    ToolPicture picture;
    const char* tip;  // short text for accessibility, UTF-8
};

struct ToolBar {
    int resourceId;  // 144, 146, 155
    std::span<const ToolButton> buttons;
};

struct StringEntry {
    int id;
    const char* text;  // UTF-8
};

// Look-ups; each aborts the program when the id is not in its table (a resource that is
// missing is a build fault, not a run-time condition).
const ScreenLayout& LayoutOf(int resourceId);
const MenuBar& MenuBarOf(int resourceId);
const ToolBar& ToolBarOf(int resourceId);
const char* StringOf(int id);

// Every table, for tests that walk them all.
std::span<const ScreenLayout* const> AllLayouts();

}  // namespace marvenna::resources
