// Prompts (filters, chosen files, the scripted answers) and the program's fonts.

#include <QFontInfo>
#include <QFontMetrics>

#include "platform/drawing/QtFont.h"
#include "platform/widgets/QtPrompts.h"
#include "platform/widgets/Shell.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

using platform::BoxAnswer;
using platform::BoxStyle;

// Only the last dot ends the title: the name is what follows the last slash, "alps.v2.pos", and
// cutting ".pos" leaves "alps.v2" with its inner dot.
TEST(FileChoice, TitleIsTheNameWithoutItsLastExtension) {
    const platform::FileChoice c = platform::FileChoiceOf("/tmp/maps/alps.v2.pos");
    EXPECT_TRUE(c.chosen);
    EXPECT_EQ(c.path, u"/tmp/maps/alps.v2.pos");
    EXPECT_EQ(c.name, u"alps.v2.pos");
    EXPECT_EQ(c.title, u"alps.v2");
}

// Answers and chosen files are queued before the call that needs them, and each request is
// recorded with its arguments, so a test can check both what was asked and what came back.
TEST(ScriptedPrompts, RecordsBoxesAndAnswersFromTheQueue) {
    ScriptedPrompts prompts;
    prompts.answerBox(BoxAnswer::Yes);
    EXPECT_EQ(prompts.messageBox(u"Stop?", u"Trace", BoxStyle::YesNoStop), BoxAnswer::Yes);
    // The one queued answer went to the box before, so this box gets Ok without any being queued.
    EXPECT_EQ(prompts.messageBox(u"can't set preferences! ", u"Error", BoxStyle::OkForeground),
              BoxAnswer::Ok);
    EXPECT_EQ(prompts.boxes(),
              (std::vector<BoxRecord>{{u"Stop?", u"Trace", BoxStyle::YesNoStop},
                                      {u"can't set preferences! ", u"Error",
                                       BoxStyle::OkForeground}}));
    // One chosen file serves one request: openFile takes it here, which leaves nothing for
    // saveFile below.
    prompts.chooseFile(u"/data/a.wpt");
    const auto chosen = prompts.openFile(u"Route|*.wpt||", u"");
    EXPECT_EQ(chosen.title, u"a");
    EXPECT_FALSE(prompts.saveFile(u"Route|*.wpt||", u"b.wpt").chosen);  // queue empty: cancel
    // A cancelled request is recorded too. The leading true goes with a save.
    EXPECT_EQ(prompts.fileRequests().back(),
              (FileRequest{true, u"Route|*.wpt||", u"b.wpt"}));
}

struct FaceCase {
    const char* asked;
    const char* family;
};

class FontTest : public ::testing::TestWithParam<FaceCase> {};

// QFontInfo tells the family Qt really found. QFont::family() would repeat the name asked for,
// even if that font were not there.
TEST_P(FontTest, DialogFacesResolveToTheFreeFonts) {
    const QFont font = platform::DialogQFont({GetParam().asked, 10, false});
    EXPECT_EQ(QFontInfo(font).family(), GetParam().family);
}

INSTANTIATE_TEST_SUITE_P(Faces, FontTest,
                         ::testing::Values(FaceCase{"Comic Sans MS", "Comic Neue"},
                                           FaceCase{"Arial", "Liberation Sans"},
                                           FaceCase{"Tahoma", "Tahoma"},
                                           FaceCase{"System", "Tahoma"}));

// A point is 1/72 inch, so pixels are points * 96 / 72, rounded to the nearest: 8 gives 10.67 ->
// 11, 10 gives 13.33 -> 13, 14 gives 18.67 -> 19.
TEST(Fonts, PointSizesBecomePixelsAt96Dpi) {
    EXPECT_EQ(platform::DialogQFont({"Tahoma", 8, false}).pixelSize(), 11);
    EXPECT_EQ(platform::DialogQFont({"System", 10, false}).pixelSize(), 13);
    EXPECT_EQ(platform::DialogQFont({"Comic Sans MS", 14, false}).pixelSize(), 19);
}

TEST(Fonts, TahomaCellsAreThoseOfTheHandheld) {
    // Tahoma's cell is 1.207 em: 11 px -> 13, 10 px -> 12.
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(11);
    EXPECT_EQ(platform::CellHeight(tahoma), 13);
    tahoma.setPixelSize(10);
    EXPECT_EQ(platform::CellHeight(tahoma), 12);
}

// The height of a drawing font is that of its cell, not its em. The pixel size must be the largest
// whose cell still fits: for 12 it is 10 px (cell 12), as 11 px already needs 13. The second check
// rejects a size that is merely small enough.
TEST(Fonts, ADrawingFontsCellFitsItsPixelHeight) {
    for (int height : {12, 18, 24}) {
        const QFont font = platform::ToQFont({"Tahoma", height, false});
        EXPECT_LE(platform::CellHeight(font), height);
        QFont bigger = font;
        bigger.setPixelSize(font.pixelSize() + 1);
        EXPECT_GT(platform::CellHeight(bigger), height);
    }
}

}  // namespace
}  // namespace marvenna::testing

namespace marvenna::testing {
namespace {

// The zoom is the smaller of width / 240 and height / 320 in whole numbers, held between 1 and 8.
// For 1920 x 1080 these are 8 and 3, so 3; for 7680 x 4320 they are 32 and 13, so the upper bound
// decides.
TEST(Zoom, TheLargestWholeZoomAtWhichTheDisplayFits) {
    struct Case {
        int width, height, zoom;
    } const cases[] = {
        {240, 320, 1},    // the handheld's own screen
        {800, 600, 1},    // 640 rows at zoom 2 would lose the command bar
        {800, 576, 1},    // less the desktop's panel
        {480, 640, 2},    {1024, 768, 2}, {1920, 1080, 3}, {1920, 1040, 3},
        {3840, 2160, 6},  {7680, 4320, 8},  // at most 8
        {200, 300, 1},    // smaller than the display: still 1
        {0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FittingZoom(c.width, c.height), c.zoom) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace marvenna::testing
