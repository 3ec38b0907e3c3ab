// Checks over every screen table: the screens exist with their titles, sizes and fonts,
// control ids are unique within a screen, and every control lies inside its screen.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "resources/Layout.h"
#include "tests/resources/LayoutPrinting.h"

namespace marvenna::resources {
namespace {

// One row per screen. `legend` only names the row in messages and is not compared with the layout.
struct ScreenRow {
    const char* legend;
    int resourceId;
    const char* title;
    int width, height;
    const char* face;
    int pointSize;
};

// The table of screens: resource id, title, size in dialog units and dialog font.
constexpr ScreenRow kScreens[] = {
    {"main menu", 102, "Marvenna", 89, 91, "Comic Sans MS", 14},
    {"Navigate screen", 132, "Navigate", 89, 92, "Arial", 14},
    {"go-to panel", 133, "", 89, 68, "Comic Sans MS", 14},
    {"OBS panel", 134, "", 89, 68, "Comic Sans MS", 14},
    {"glide slope panel", 135, "", 89, 68, "Comic Sans MS", 14},
    {"track panel", 142, "", 89, 84, "Arial", 14},
    {"route panel", 158, "", 89, 84, "Arial", 14},
    {"map screen", 143, "", 142, 37, "System", 10},
    {"HSI screen", 139, "", 141, 184, "System", 8},
    {"Trace screen", 140, "Trace", 89, 92, "Comic Sans MS", 14},
    {"setup screen", 136, "Setup", 89, 92, "Comic Sans MS", 14},
    {"simulate panel", 137, "", 139, 109, "System", 10},
    {"trace setup panel", 141, "", 139, 109, "System", 10},
    {"port setup panel", 138, "", 139, 109, "System", 10},
    {"display setup panel", 147, "", 139, 109, "System", 10},
    {"route editor", 153, "Route Editor", 137, 150, "System", 8},
};

// googletest calls this to show the parameter; without it a failing row would appear as raw bytes.
void PrintTo(const ScreenRow& row, std::ostream* os) {
    *os << row.legend;
}

class ScreenTable : public ::testing::TestWithParam<ScreenRow> {};

TEST_P(ScreenTable, LayoutHasTitleSizeAndFont) {
    const ScreenRow& row = GetParam();
    // LayoutOf aborts on an unknown id, so a screen missing from the tables ends the whole run
    // here and not just this row.
    const ScreenLayout& layout = LayoutOf(row.resourceId);
    EXPECT_EQ(layout.resourceId, row.resourceId);
    EXPECT_STREQ(layout.title, row.title);
    EXPECT_EQ(layout.width, row.width);
    EXPECT_EQ(layout.height, row.height);
    EXPECT_STREQ(layout.font.face, row.face);
    EXPECT_EQ(layout.font.pointSize, row.pointSize);
    EXPECT_FALSE(layout.font.bold);
    // The loops of the tests further down pass without checking anything on a screen that has no
    // controls, so an empty one is caught here.
    EXPECT_FALSE(layout.controls.empty());
}

INSTANTIATE_TEST_SUITE_P(AllScreens, ScreenTable, ::testing::ValuesIn(kScreens),
                         [](const auto& param_info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, so the id is used and not the legend with its blanks: the
                             // main menu becomes "Dialog102".
                             return "Dialog" + std::to_string(param_info.param.resourceId);
                         });

TEST(AllLayouts, HoldExactlyTheScreensOfTheTable) {
    // A multiset keeps duplicates, so a screen listed twice fails the comparison; a plain set
    // would hide it.
    std::multiset<int> expected;
    for (const ScreenRow& row : kScreens) expected.insert(row.resourceId);
    std::multiset<int> actual;
    for (const ScreenLayout* layout : AllLayouts()) actual.insert(layout->resourceId);
    EXPECT_EQ(actual, expected);
}

TEST(AllLayouts, ControlIdsAreUniqueWithinEachScreen) {
    for (const ScreenLayout* layout : AllLayouts()) {
        // Starts empty for each screen, since two screens may use the same id for different
        // controls.
        std::set<int> seen;
        for (const ControlLayout& control : layout->controls) {
            // Controls without an id all carry the same NoId and would otherwise be reported as
            // duplicates.
            if (control.id == NoId)
                continue;
            // insert returns false in `second` when the id is already there, so the check and the
            // recording are one step.
            EXPECT_TRUE(seen.insert(control.id).second)
                << "dialog " << layout->resourceId << " has control id " << control.id << " twice";
        }
    }
}

TEST(AllLayouts, EveryControlLiesInsideItsScreen) {
    for (const ScreenLayout* layout : AllLayouts()) {
        for (const ControlLayout& c : layout->controls) {
            // A control may touch the right and lower edges but not cross them. On the map screen
            // of 142 x 37, a button at 68,21 of size 16 x 10 ends at 84 and 31 and so fits. Width
            // and height must be above zero, or an invisible control would pass.
            const bool inside = c.x >= 0 && c.y >= 0 && c.width > 0 && c.height > 0 &&
                                c.x + c.width <= layout->width && c.y + c.height <= layout->height;
            EXPECT_TRUE(inside) << "dialog " << layout->resourceId << " (" << layout->width << "x"
                                << layout->height << "): " << ::testing::PrintToString(c);
        }
    }
}

// A control without an id cannot be addressed, so only texts and frames may lack one; and
// every caption is a string, possibly empty.
TEST(AllLayouts, OnlyLabelsAndGroupBoxesGoWithoutIdAndEveryTextIsSet) {
    for (const ScreenLayout* layout : AllLayouts()) {
        for (const ControlLayout& c : layout->controls) {
            // An empty caption passes, but a null one would break code that reads the text as a
            // string.
            EXPECT_NE(c.text, nullptr) << "dialog " << layout->resourceId;
            if (c.id == NoId) {
                EXPECT_TRUE(c.kind == ControlKind::Label || c.kind == ControlKind::GroupBox)
                    << "dialog " << layout->resourceId << ": " << ::testing::PrintToString(c);
            }
        }
    }
}

TEST(LayoutOf, AbortsWithTheUnknownId) {
    // The pattern is matched against what the dying process writes to stderr, so the message must
    // name the id that was asked for.
    EXPECT_DEATH(LayoutOf(999), "no screen layout with resource id 999");
    // A tool bar's id is no screen's.
    EXPECT_DEATH(LayoutOf(144), "no screen layout with resource id 144");
}

}  // namespace
}  // namespace marvenna::resources
