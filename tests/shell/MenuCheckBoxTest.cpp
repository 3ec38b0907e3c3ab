// The menus of the command bars as a user sees them: only an item with a check mark (Map >
// Calibrate, Map > Touch lock) shows a check box; a plain command shows none. Looked at in the
// pixels the opened menu paints, with each item's text taken away so that only its box could
// be left.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QToolButton>

#include "platform/widgets/QtAccess.h"
#include "resources/Commands.h"
#include "resources/Layout.h"
#include "resources/Menus.h"
#include "tests/shell/ShellFixture.h"

namespace marvenna::testing {
namespace {

using resources::MenuItemKind;

// Whether any pixel of `box` differs clearly from the pixel at its right end.
bool HasInk(const QImage& image, const QRect& box) {
    const QRgb ground = image.pixel(box.right() - 1, box.center().y());
    for (int x = box.left(); x < box.right(); ++x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                    std::abs(qBlue(p) - qBlue(ground)) >
                96)
                return true;
        }
    }
    return false;
}

// Whether the item of `command` is drawn with a box (or any mark) when it has no text.
bool ShowsABox(QMenu& menu, QAction& item) {
    const QString text = item.text();
    item.setText(QString());
    menu.ensurePolished();
    menu.adjustSize();
    const QImage image = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int z = static_cast<int>(image.devicePixelRatio());  // device pixels per pixel
    const QRect logical = menu.actionGeometry(&item);
    const QRect box(logical.topLeft() * z, logical.size() * z);
    item.setText(text);
    return HasInk(image, box.adjusted(1, 1, -1, -1));
}

class MenuCheckBoxTest : public ShellTest {};

TEST_F(MenuCheckBoxTest, OnlyItemsWithACheckMarkShowABox) {
    Start();
    const struct {
        const char* name;
        platform::Dialog* screen;
        int menuBar;
    } bars[] = {
        {"Map", screens.map, resources::menus::MapMenuBar},
        {"RouteEditor", screens.routeEditor, resources::menus::RouteEditorMenuBar},
    };
    int looked = 0, boxes = 0;
    for (const auto& bar : bars) {
        bar.screen->show();
        const resources::MenuBar& table = resources::MenuBarOf(bar.menuBar);
        for (size_t b = 0; b < table.buttons.size(); ++b) {
            auto* button = qobject_cast<QToolButton*>(
                platform::MenuButtonOf(*bar.screen, static_cast<int>(b)));
            ASSERT_NE(button, nullptr) << bar.name << " button " << b;
            QMenu* menu = button->menu();
            ASSERT_NE(menu, nullptr);
            for (const resources::MenuItem& item : table.buttons[b].items) {
                if (item.kind == MenuItemKind::Separator)
                    continue;
                QAction* action = platform::MenuItemOf(*bar.screen, item.command);
                ASSERT_NE(action, nullptr) << item.text;
                const bool checkable = item.kind == MenuItemKind::CheckItem;
                EXPECT_EQ(action->isCheckable(), checkable) << bar.name << " " << item.text;
                EXPECT_EQ(ShowsABox(*menu, *action), checkable) << bar.name << " " << item.text;
                ++looked;
                boxes += checkable ? 1 : 0;
            }
        }
        bar.screen->hide();
    }
    EXPECT_EQ(looked, 22);  // every item of the map and route editor menus
    EXPECT_EQ(boxes, 2);    // Map > Calibrate, Map > Touch lock
}

TEST_F(MenuCheckBoxTest, CalibrateIsTickedWhileCalibratingAndAPlainItemNeverIs) {
    Start();
    screens.map->show();
    EXPECT_FALSE(screens.map->isMenuItemChecked(resources::commands::MapCalibrate));
    ASSERT_TRUE(ChooseMenuItem(*screens.map, resources::commands::MapCalibrate));
    EXPECT_TRUE(screens.map->isMenuItemChecked(resources::commands::MapCalibrate));
    ASSERT_TRUE(ChooseMenuItem(*screens.map, resources::commands::MapViewAll));
    EXPECT_FALSE(screens.map->isMenuItemChecked(resources::commands::MapViewAll));
    ASSERT_TRUE(ChooseMenuItem(*screens.map, resources::commands::MapCalibrate));
    EXPECT_FALSE(screens.map->isMenuItemChecked(resources::commands::MapCalibrate));
}

}  // namespace
}  // namespace marvenna::testing
