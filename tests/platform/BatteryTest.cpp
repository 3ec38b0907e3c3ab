// The battery level from a power-supply folder of the test's own (laid out as
// /sys/class/power_supply), and its symbol in the task bar, refreshed on the virtual clock.

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/widgets/Battery.h"
#include "platform/widgets/DeviceWindow.h"
#include "tests/platform/ProbeScreen.h"
#include "tests/support/ScreenInput.h"
#include "tests/support/TempDir.h"

namespace marvenna::testing {
namespace {

using platform::BatteryLevel;
using platform::DeviceWindow;

// A supply: its folder name and its attribute files (name, content).
struct Supply {
    // The supply's folder name below the root, such as "BAT0".
    std::string name;
    // The content goes to disk exactly as given, so a case decides for itself whether a line end
    // follows the value.
    std::map<std::string, std::string> files;
};

// Adds to what the folder already holds: an existing supply folder is kept, a named file is
// overwritten whole, and files or supplies not named stay as they were. The refresh test relies on
// this to change BAT0 while the mains supply remains.
void WriteSupplies(const std::filesystem::path& root, std::initializer_list<Supply> supplies) {
    for (const Supply& supply : supplies) {
        std::filesystem::create_directories(root / supply.name);
        for (const auto& [file, content] : supply.files)
            std::ofstream(root / supply.name / file) << content;
    }
}

// Capacity and status are taken as raw file text rather than as numbers or flags, so that a case
// can pass an empty, unreadable or out-of-range value.
Supply Battery(const std::string& name, const std::string& capacity, const std::string& status) {
    return {name, {{"type", "Battery\n"}, {"capacity", capacity}, {"status", status}}};
}

const Supply Mains{"AC", {{"type", "Mains\n"}, {"online", "1\n"}}};

TEST(ReadBatteryLevel, ReadsTheBatteriesOfTheFolder) {
    struct Case {
        const char* legend;
        // The list only refers to its elements. They live as long as `cases` because each entry is
        // brace-initialized in place; a Case handed out of this function would be left dangling.
        std::initializer_list<Supply> supplies;
        std::optional<BatteryLevel> expected;
    };
    // The mean of 90 and 45 is 67.5 and is expected as 68, so halves round up. An unreadable
    // battery also leaves the divisor: "full" beside 30 gives 30, not 15.
    const Case cases[] = {
        {"no supply at all", {}, std::nullopt},
        {"mains only (a desktop)", {Mains}, std::nullopt},
        {"one battery", {Mains, Battery("BAT0", "80\n", "Discharging\n")}, BatteryLevel{80, false}},
        {"charging", {Battery("BAT0", "41\n", "Charging\n")}, BatteryLevel{41, true}},
        {"full on the mains is not charging",
         {Battery("BAT0", "100\n", "Full\n")},
         BatteryLevel{100, false}},
        {"two batteries: their mean, charging while one charges",
         {Battery("BAT0", "90\n", "Discharging\n"), Battery("BAT1", "45\n", "Charging\n")},
         BatteryLevel{68, true}},
        {"a capacity that is no number is left out",
         {Battery("BAT0", "full\n", "Full\n"), Battery("BAT1", "30\n", "Discharging\n")},
         BatteryLevel{30, false}},
        {"no capacity file",
         {{"BAT0", {{"type", "Battery\n"}, {"status", "Unknown\n"}}}},
         std::nullopt},
        {"a capacity beyond 100 is 100",
         {Battery("BAT0", "104\n", "Charging\n")},
         BatteryLevel{100, true}},
        {"an empty capacity file", {Battery("BAT0", "", "Discharging\n")}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new folder for each case, since WriteSupplies removes nothing and batteries of an
        // earlier case would enter the mean.
        test::TempDir folder;
        WriteSupplies(folder.path(), c.supplies);
        EXPECT_EQ(platform::ReadBatteryLevel(folder.path()), c.expected) << c.legend;
    }
    // A missing folder reads as no battery instead of throwing; the fixture's TearDown below uses
    // the same path to end a watch.
    EXPECT_EQ(platform::ReadBatteryLevel("/nonexistent/power_supply"), std::nullopt);
}

// An attribute file is read to its end, line end or not; one that is no regular file (a FIFO,
// which would hold the task bar up) is left out at once.
TEST(ReadBatteryLevel, AttributesAreRegularFilesReadToTheirEnd) {
    test::TempDir folder;
    // BAT1 gets no capacity file here because mkfifo fails on a name that already exists.
    WriteSupplies(folder.path(),
                  {Battery("BAT0", "55", "Charging"), {"BAT1", {{"type", "Battery\n"}}}});
    ASSERT_EQ(mkfifo((folder.path() / "BAT1" / "capacity").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, and none does. The signal
    // then ends the whole test program after 20 seconds instead of letting it hang.
    alarm(20);
    // BAT1 counts neither as 0 nor in the divisor, so the level is BAT0's 55 alone.
    EXPECT_EQ(platform::ReadBatteryLevel(folder.path()), (BatteryLevel{55, true}));
    // Cancels the pending signal, which would otherwise kill a later test.
    alarm(0);
}

class BatterySymbolTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen.create();
        screen.show();
        window = &DeviceWindow::instance();
    }
    void TearDown() override {
        // The window outlives the test, while `folder` is destroyed with the fixture after
        // TearDown, so the watch has to leave it here.
        window->watchBattery("/nonexistent/power_supply");  // the next test's window has none
        ScreenTest::TearDown();
    }
    // Looks the symbol up anew by the start of its accessible name; the rest of that name changes
    // with the level and the charging state. Null when the task bar has no such child.
    QWidget* symbol() const {
        for (QWidget* child : window->taskBar()->findChildren<QWidget*>()) {
            if (child->accessibleName().startsWith("battery"))
                return child;
        }
        return nullptr;
    }
    bool symbolShown() const { return symbol() != nullptr && symbol()->isVisible(); }
    // The colour the symbol's filling has at its left end.
    QRgb fillColour() const {
        // The picture is in device pixels while the widget's size is in logical ones, so both
        // coordinates are scaled. With a height of 16 and a ratio of 2, the pixel read is (6, 16).
        // The symbol must exist.
        const QImage image = symbol()->grab().toImage();
        const double z = image.devicePixelRatio();
        return image.pixel(static_cast<int>(3 * z), static_cast<int>(symbol()->height() / 2 * z));
    }

    test::TempDir folder;
    ProbeScreen screen;
    DeviceWindow* window = nullptr;
};

TEST_F(BatterySymbolTest, NoBatteryShowsNothingAndRunsNoTimer) {
    WriteSupplies(folder.path(), {Mains});
    // Taken before the watch starts, so the comparison at the end shows that the watch left the
    // whole task bar unchanged.
    const QImage before = window->taskBar()->grab().toImage();
    window->watchBattery(folder.path());
    EXPECT_FALSE(window->batteryLevel());
    EXPECT_FALSE(symbolShown());
    // A folder without a battery at the start is not polled. This differs from a battery that
    // disappears later, as in the next test, where polling goes on.
    EXPECT_EQ(clock.runningCount(), 0);
    EXPECT_EQ(window->taskBar()->grab().toImage(), before);
}

TEST_F(BatterySymbolTest, ShowsTheLevelAndRefreshesItOnceAMinute) {
    WriteSupplies(folder.path(), {Mains, Battery("BAT0", "80\n", "Discharging\n")});
    window->watchBattery(folder.path());
    ASSERT_TRUE(symbolShown());
    EXPECT_EQ(symbol()->accessibleName(), "battery 80 %");
    const QRgb discharging = fillColour();

    WriteSupplies(folder.path(), {Battery("BAT0", "79\n", "Charging\n")});
    // One millisecond short of the interval: the files already say 79, but the level must still be
    // the one read at the start. The next single millisecond brings the new reading.
    clock.advance(DeviceWindow::BatteryRefreshMs - 1);
    EXPECT_EQ(window->batteryLevel(), (BatteryLevel{80, false})) << "read before its minute";
    clock.advance(1);
    EXPECT_EQ(window->batteryLevel(), (BatteryLevel{79, true}));
    EXPECT_EQ(symbol()->accessibleName(), "battery 79 %, charging");
    // Charging looks different from discharging at the same place.
    EXPECT_NE(fillColour(), discharging);

    // Taken out: nothing shows, and the watch goes on for the pack's return.
    std::filesystem::remove_all(folder.path() / "BAT0");
    clock.advance(DeviceWindow::BatteryRefreshMs);
    EXPECT_FALSE(symbolShown());
    // Creates the removed BAT0 folder again; only the timer still running can notice it.
    WriteSupplies(folder.path(), {Battery("BAT0", "55\n", "Discharging\n")});
    clock.advance(DeviceWindow::BatteryRefreshMs);
    EXPECT_EQ(window->batteryLevel(), (BatteryLevel{55, false}));
    EXPECT_TRUE(symbolShown());
}

}  // namespace
}  // namespace marvenna::testing
