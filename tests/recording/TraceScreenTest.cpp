// The Trace screen's upper half: "Catch Position", "Save Position" in both variants with the
// field validation, "Load Position", and the file naming that every dialog shares.

#include <filesystem>

#include <sys/stat.h>

#include "core/NavState.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/MessageMap.h"
#include "platform/io/Registry.h"
#include "resources/GoToPanelLayout.h"
#include "resources/TraceLayout.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "tests/recording/TraceFixture.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::tracescreen;
namespace goids = resources::gotopanel;
using platform::BoxAnswer;

// 0.038 of a minute is 2.28 seconds, which the display shows as 2, so a line rebuilt from the
// fields can be told from the text as received.
constexpr const char* Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
constexpr const char* Rmc =
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
// What an independent writer makes of the capture: the texts as received, longitude first.
constexpr const char* CapturedLine = "$GPHOM,01131.000,E,4807.038,N,545.4,46.9,0,,0,*12\r\n";
// The 1 before the last number says that an OBS course follows. PlainLine has 0 there, which a
// load shows as no course.
constexpr const char* ThresholdLine = "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258*12\r\n";
constexpr const char* PlainLine = "$GPHOM,01130.0000,E,4715.0000,S,700,0,0,0*12\r\n";

// Gives nullopt both when the settings can't be opened and when they hold no such value, so a
// check for absence needs another one that proves the key opens.
std::optional<uint32_t> StoredNumber(const char16_t* name) {
    platform::RegistryKey key;
    if (!key.open())
        return std::nullopt;
    return key.readNumber(name);
}

// Opens the key afresh on each call, so it sees what is stored and not what the screen holds in
// `naming`.
std::optional<std::u16string> StoredString(const char16_t* name) {
    platform::RegistryKey key;
    if (!key.open())
        return std::nullopt;
    return key.readString(name);
}

class TraceScreenTest : public TraceTest {
  protected:
    void SetUp() override {
        // The base fixture goes first, because `trace` is used right after it.
        TraceTest::SetUp();
        trace->loadDocSettings();
    }
    // Presses "Save Position" and chooses `name` in the temporary folder.
    std::string save(const std::string& name) {
        // The choice is queued before the press because the dialog is asked for and answered
        // within Press. The path comes back even when the press opened no dialog, so a caller has
        // to look at the file or the requests to learn what happened.
        const std::string path = dir.file(name);
        prompts.chooseFile(Wide(path));
        EXPECT_TRUE(Press(*trace, ids::SaveButton));
        return path;
    }
    // Returns void because ASSERT_TRUE can only leave a void function. A failure ends this helper
    // and not the test that called it.
    void load(const std::string& path) {
        prompts.chooseFile(Wide(path));
        ASSERT_TRUE(Press(*trace, ids::LoadButton));
    }
    // Longitude comes before latitude, as in the saved line. Swapped arguments would still
    // compile, since all four are strings.
    void expectFields(const std::u16string& lon, const std::u16string& lat,
                      const std::u16string& alt, const std::u16string& obs) {
        EXPECT_EQ(trace->getText(ids::LongitudeEdit), lon);
        EXPECT_EQ(trace->getText(ids::LatitudeEdit), lat);
        EXPECT_EQ(trace->getText(ids::AltitudeEdit), alt);
        EXPECT_EQ(trace->getText(ids::ObsEdit), obs);
    }
};

TEST_F(TraceScreenTest, SetUpShowsThePromptsInWhiteFieldsAndRedRecordingButtons) {
    expectFields(u"Longitude", u"Latitude", u"Alt", u"OBS");
    // Writing the prompts must not count as an edit, or the first save would try to read the word
    // "Latitude" as a position.
    EXPECT_FALSE(trace->positionCaught);
    EXPECT_FALSE(trace->positionEdited);
    for (int id : {ids::LatitudeEdit, ids::LongitudeEdit, ids::AltitudeEdit, ids::ObsEdit})
        EXPECT_EQ(FaceOf(*trace, id), ToColour(palette.WhiteBrush.brush)) << id;
    for (int id : {ids::TraceButton, ids::TrackButton, ids::LogButton})
        EXPECT_EQ(FaceOf(*trace, id), ToColour(palette.RedBrush.brush)) << id;
    EXPECT_EQ(PixelOf(*trace, platform::BackgroundId, 1, 1), ToColour(palette.BlueBrush.brush));
    EXPECT_EQ(FaceOf(*trace, ids::SaveWithObsCheckBox), ToColour(palette.BlueBrush.brush));
}

TEST_F(TraceScreenTest, CatchMakesTheFixTheTargetAndSaveWritesTheCapturedTextsByteForByte) {
    receive(std::string(Gga) + Rmc);
    ASSERT_TRUE(Press(*trace, ids::CatchButton));

    EXPECT_EQ(navState.targetColat, navState.fixColat);
    EXPECT_EQ(navState.targetWest, navState.fixWest);
    // 545.4 - 46.9 = 498.5, which rounds up to 499. The saved file still gets both numbers
    // unrounded.
    EXPECT_EQ(navState.targetAltitude, 499) << "545.4 m less the separation of 46.9 m";
    // The RMC sentence supplies the course: 084.4 becomes 84 whole degrees.
    EXPECT_EQ(navState.selectedObsCourse, 84);
    expectFields(u"11\u00B0 31' 0\" E", u"48\u00B0 7' 2\" N", u"499 m", u"OBS");
    EXPECT_TRUE(trace->positionCaught);
    EXPECT_FALSE(trace->positionEdited) << "filling the fields is no edit";
    // The Go-To panel shows the caught target.
    EXPECT_EQ(goTo->getText(goids::FileNameLabel), u"CATCH");
    EXPECT_EQ(goTo->getText(goids::LongitudeLabel), u"11\u00B0 31' 0\" E");
    EXPECT_EQ(goTo->getText(goids::LatitudeLabel), u"48\u00B0 7' 2\" N");
    EXPECT_EQ(goTo->getText(goids::AltitudeLabel), u"499 m");

    const std::string path = save("caught.pos");
    // Rebuilt from the fields, the latitude would read 4807.0334 instead of 4807.038, so this also
    // proves which variant was written.
    EXPECT_EQ(test::ReadWholeFile(path), CapturedLine);
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0],
              (FileRequest{true, u"Positions|*.POS||", Wide(documents() + "/1")}));
    // The save uses up the catch, which is why the press further down opens no dialog.
    EXPECT_FALSE(trace->positionCaught);
    EXPECT_TRUE(prompts.boxes().empty());

    // A second press has nothing to save.
    ASSERT_TRUE(Press(*trace, ids::SaveButton));
    EXPECT_EQ(prompts.fileRequests().size(), 1u);
}

TEST_F(TraceScreenTest, CatchBeforeAnyFixCatchesNothing) {
    // No sentence has been received yet, so there is no fix to take over and the prompts have to
    // stay.
    ASSERT_TRUE(Press(*trace, ids::CatchButton));
    EXPECT_FALSE(trace->positionCaught);
    expectFields(u"Longitude", u"Latitude", u"Alt", u"OBS");
}

TEST_F(TraceScreenTest, AnEditAfterCatchWritesTheTypedVariant) {
    receive(Gga);
    ASSERT_TRUE(Press(*trace, ids::CatchButton));
    // setText counts as typing here. The first change after a catch swaps the two flags, and with
    // them the variant that the save writes.
    trace->setText(ids::AltitudeEdit, u"600");
    EXPECT_TRUE(trace->positionEdited);
    EXPECT_FALSE(trace->positionCaught);
    trace->setText(ids::ObsEdit, u"90");
    trace->setCheck(ids::SaveWithObsCheckBox, true);

    // For the latitude, 7 / 59.999 + 2 / 3599 of a degree is 7.0334 minutes, where exact divisors
    // give 7.0333. The display cuts fractions of a second: 7.0333 would be 1.998 seconds and show
    // as 1, while 7.0334 is 2.004 and shows as 2.
    const std::string path = save("typed.pos");
    // 48° 7' 2" N and 11° 31' 0" E as shown, read with the divisors 59.999 and 3599 of the
    // typed form (so that a shown value comes back unchanged through the display form).
    EXPECT_EQ(test::ReadWholeFile(path), "$GPHOM,01131.0005,E,4807.0334,N,600,0,1,90*12\r\n");
    // The fields show what was read.
    expectFields(u"11\u00B0 31' 0\" E", u"48\u00B0 7' 2\" N", u"600 m", u"90 \u00B0");
    // The save rewrites the fields in display form, and that must not leave a new edit pending.
    EXPECT_FALSE(trace->positionEdited);
}

TEST_F(TraceScreenTest, AFailedValidationWritesNothingAndTheSecondSaveDoesNothing) {
    trace->setText(ids::ObsEdit, u"45");  // "Latitude" stays: it fails first
    // Validation starts with the latitude and stops at the first failure, so the longitude prompt,
    // which is no number either, raises no error yet.
    ASSERT_TRUE(Press(*trace, ids::SaveButton));
    EXPECT_TRUE(trace->latError);
    EXPECT_FALSE(trace->lonError);
    EXPECT_EQ(FaceOf(*trace, ids::LatitudeEdit), ToColour(palette.RedBrush.brush));
    EXPECT_EQ(FaceOf(*trace, ids::LongitudeEdit), ToColour(palette.WhiteBrush.brush));
    // The fields after it are not examined.
    expectFields(u"Longitude", u"Latitude", u"Alt", u"45");
    EXPECT_TRUE(prompts.fileRequests().empty());

    ASSERT_TRUE(Press(*trace, ids::SaveButton));
    EXPECT_TRUE(prompts.fileRequests().empty());

    // Mended, the red goes at the next save.
    trace->setText(ids::LatitudeEdit, u"48.5");
    // The prompt word is no number, so the check now gets past the latitude and fails one field
    // later.
    trace->setText(ids::LongitudeEdit, u"Longitude");
    ASSERT_TRUE(Press(*trace, ids::SaveButton));
    EXPECT_FALSE(trace->latError);
    EXPECT_TRUE(trace->lonError);
    EXPECT_EQ(FaceOf(*trace, ids::LatitudeEdit), ToColour(palette.WhiteBrush.brush));
    EXPECT_EQ(FaceOf(*trace, ids::LongitudeEdit), ToColour(palette.RedBrush.brush));
    // The latitude is rewritten although the save as a whole failed. 48.5 without a letter reads
    // as north, and 0.5 * 60 gives the 30 minutes.
    EXPECT_EQ(trace->getText(ids::LatitudeEdit), u"48\u00B0 30' 0\" N");
}

TEST_F(TraceScreenTest, ObsCoursesFromZeroTo359Pass) {
    // `line` is the whole file expected for an accepted course; it is not looked at when `valid`
    // is false.
    struct Row {
        const char16_t* obs;
        bool valid;
        const char* line;
    };
    const Row rows[] = {
        {u"0", true, "$GPHOM,01130.0005,E,4715.0002,S,700,0,1,0*12\r\n"},
        {u"359", true, "$GPHOM,01130.0005,E,4715.0002,S,700,0,1,359*12\r\n"},
        {u"360", false, ""},
        {u"-1", false, ""},
    };
    for (const Row& row : rows) {
        // Drops the requests of the row before. The rows 0 and 359 open a dialog, and 360 and -1
        // are then checked against an empty list.
        prompts.clear();
        // Setting the fields also marks the position as edited, without which the press would have
        // nothing to save.
        trace->setText(ids::LatitudeEdit, u"47\u00B0 15' 0\" S");
        trace->setText(ids::LongitudeEdit, u"11\u00B0 30' 0\" E");
        trace->setText(ids::AltitudeEdit, u"700 m");
        trace->setText(ids::ObsEdit, row.obs);
        trace->setCheck(ids::SaveWithObsCheckBox, true);
        const std::string path = save("obs.pos");
        EXPECT_EQ(trace->obsError, !row.valid) << test::ReadWholeFile(path);
        EXPECT_EQ(FaceOf(*trace, ids::ObsEdit),
                  ToColour(row.valid ? palette.WhiteBrush.brush : palette.RedBrush.brush));
        if (row.valid) {
            EXPECT_EQ(test::ReadWholeFile(path), row.line);
        } else {
            EXPECT_TRUE(prompts.fileRequests().empty());
        }
        // Each row uses the same file name, so a file left behind could pass for the next row's
        // result. For a refused course there is no file, and remove then just returns false.
        std::filesystem::remove(path);
    }
}

TEST_F(TraceScreenTest, LoadShowsTheFilesPositionAndItsObsCourseOrNone) {
    // 27.1620 minutes are 27' 9.72" and 19.1040 minutes are 19' 6.24"; the display cuts the
    // fractions to 9 and 6.
    load(writeFile("threshold.pos", ThresholdLine));
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0], (FileRequest{false, u"Positions|*.pos|txt|*.txt||", u""}));
    expectFields(u"10\u00B0 27' 9\" E", u"48\u00B0 19' 6\" N", u"468 m", u"258 \u00B0");
    EXPECT_TRUE(trace->isChecked(ids::SaveWithObsCheckBox));
    // Marked as edited, so a following save goes through the field validation and writes the typed
    // variant.
    EXPECT_TRUE(trace->positionEdited);
    EXPECT_EQ(navState.targetColat, 0.0) << "load sets no target";

    // Loaded over a position that had a course, so the old 258 and the tick have to be cleared and
    // not left standing.
    load(writeFile("plain.pos", PlainLine));
    expectFields(u"11\u00B0 30' 0\" E", u"47\u00B0 15' 0\" S", u"700 m", u"--- \u00B0");
    EXPECT_FALSE(trace->isChecked(ids::SaveWithObsCheckBox));

    // What was loaded saves as the typed variant ("--- °" reads as course 0), through the
    // display form and the typed form's divisors.
    const std::string path = save("again.pos");
    // 15 / 59.999 * 60 puts the latitude's minutes at 15.0002, and 30 minutes become 30.0005 in
    // the same way.
    EXPECT_EQ(test::ReadWholeFile(path), "$GPHOM,01130.0005,E,4715.0002,S,700,0,0,0*12\r\n");
}

TEST_F(TraceScreenTest, AFileWithoutAPositionsLineChangesNothing) {
    // This is ThresholdLine with 80 more digits on its course: the fields stand in the right order
    // and the ending is there, yet nothing may be taken from it.
    const std::string longLine =
        "$GPHOM,01027.1620,E,4819.1040,N,468,0,1,258" + std::string(80, '0') + "*12\r\n";
    for (const std::string& content : {std::string(), std::string("$GPHOM,1,E,1,N"), longLine}) {
        load(writeFile("odd.pos", content));
        expectFields(u"Longitude", u"Latitude", u"Alt", u"OBS");
        EXPECT_FALSE(trace->positionEdited);
    }
    // A pipe is no positions file, and nothing waits for a writer on it.
    ASSERT_EQ(mkfifo(dir.file("pipe.pos").c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer opens it too, so a load that
    // simply opened the path would hang the test here.
    load(dir.file("pipe.pos"));
    expectFields(u"Longitude", u"Latitude", u"Alt", u"OBS");
    load(dir.file("missing.pos"));
    expectFields(u"Longitude", u"Latitude", u"Alt", u"OBS");
    prompts.cancelFile();
    ASSERT_TRUE(Press(*trace, ids::LoadButton));
    // Covers all the loads above: a refused, missing or cancelled file brings up no box.
    EXPECT_TRUE(prompts.boxes().empty());
}

TEST_F(TraceScreenTest, AFailedSaveLeavesTheFormerFileAndSaysSo) {
    const std::string path = writeFile("home.pos", ThresholdLine);
    receive(Gga);
    ASSERT_TRUE(Press(*trace, ids::CatchButton));
    // On Linux this device can be opened, but writing to it fails for want of space, so the error
    // comes from the write and not from the open.
    prompts.chooseFile(u"/dev/full");
    ASSERT_TRUE(Press(*trace, ids::SaveButton));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].caption, u"Error");
    // The box names the file without its folder and puts the system's own error text on a second
    // line.
    EXPECT_EQ(prompts.boxes()[0].text, u"can't write file! full\nNo space left on device");
    EXPECT_EQ(test::ReadWholeFile(path), ThresholdLine);
}

TEST_F(TraceScreenTest, ASavedPositionIsConfirmedInTheTaskBarForAFewSecondsAndAFailedOneIsNot) {
    receive(Gga);
    ASSERT_TRUE(Press(*trace, ids::CatchButton));
    save("home.pos");
    EXPECT_EQ(TaskBarText(), u"Saved home.pos");
    // Tests the limit from both sides: the notice still stands one millisecond before NoticeMs and
    // is gone exactly on it.
    clock.advance(platform::DeviceWindow::NoticeMs - 1);
    EXPECT_EQ(TaskBarText(), u"Saved home.pos");
    clock.advance(1);
    // rfind with position 0 can only match at the start, so a result other than 0 means that the
    // text does not begin with "Saved".
    EXPECT_NE(TaskBarText().rfind(u"Saved", 0), 0u);

    // The save above used up the first catch. Without a new one the press would open no dialog,
    // and the failure would not be tested.
    ASSERT_TRUE(Press(*trace, ids::CatchButton));
    prompts.chooseFile(u"/dev/full");
    ASSERT_TRUE(Press(*trace, ids::SaveButton));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_NE(TaskBarText().rfind(u"Saved", 0), 0u);
}

TEST_F(TraceScreenTest, TheCounterCountsAcrossEveryDialogAndSurvivesARestart) {
    EXPECT_EQ(trace->naming.docPath, u"\\My Documents\\");
    EXPECT_EQ(trace->proposedPath(), Wide(documents() + "/1"));
    receive(Gga);
    ASSERT_TRUE(Press(*trace, ids::CatchButton));
    // Choosing a file in `dir` changes the next proposal twice: its folder replaces the documents
    // folder, and the counter goes from 1 to 2.
    save("p.pos");
    startRecording(ids::TraceButton, true, dir.file("t.trc"));
    stopRecording(ids::TraceButton);
    startRecording(ids::TrackButton, false, dir.file("t.trk"));
    stopRecording(ids::TrackButton);
    // The Log button asks a question as well as for a file, so both answers are queued before the
    // press.
    prompts.answerBox(BoxAnswer::Yes);
    prompts.cancelFile();  // a cancelled dialog counts nothing
    ASSERT_TRUE(Press(*trace, ids::LogButton));
    startRecording(ids::LogButton, true, dir.file("t.log"));
    stopRecording(ids::LogButton);

    const std::u16string folder = Wide(dir.path().string() + "/");
    // The five dialogs are the position (1), the trace (2), the track (3), the cancelled log (4)
    // and the log again (still 4), which leaves 5 as the stored number.
    std::vector<std::u16string> proposed;
    for (const FileRequest& request : prompts.fileRequests())
        proposed.push_back(request.proposedName);
    EXPECT_EQ(proposed, (std::vector<std::u16string>{Wide(documents() + "/1"), folder + u"2",
                                                     folder + u"3", folder + u"4", folder + u"4"}));
    EXPECT_EQ(StoredNumber(u"DocTitle"), 5u);
    EXPECT_EQ(StoredString(u"DocPath"), folder);
    // The checks before this one read values from the same key, so nullopt here means that the
    // value was never written.
    EXPECT_FALSE(StoredNumber(u"AvoidStopConfirmation").has_value()) << "only read";

    // The next run proposes where this one stopped.
    TraceScreen next;
    // This screen has a `naming` of its own, so the folder and the number 5 can only come from the
    // stored settings.
    next.create();
    next.loadDocSettings();
    EXPECT_EQ(next.proposedPath(), folder + u"5");
}

TEST_F(TraceScreenTest, AFolderThatIsGoneFallsBackToTheDocumentsFolder) {
    platform::RegistryKey key;
    ASSERT_TRUE(key.open());
    key.writeString(u"DocPath", Wide(dir.file("gone") + "/"));
    key.writeNumber(u"DocTitle", 41);
    key.close();
    // SetUp has already loaded the settings once, so they are loaded again to bring in the values
    // just written.
    trace->loadDocSettings();
    EXPECT_EQ(trace->naming.docPath, Wide(dir.file("gone") + "/")) << "kept as the user chose";
    // Only the proposal falls back. The counter 41 still applies, and docPath keeps the missing
    // folder.
    EXPECT_EQ(trace->proposedPath(), Wide(documents() + "/41"));
}

TEST_F(TraceScreenTest, SettingsThatCannotBeStoredAreReportedAndTheFileIsWrittenAllTheSame) {
    // A settings file below a plain file can never be created.
    writeFile("plain", "");
    platform::RegistryKey::setSettingsFile(dir.file("plain/settings.ini"));
    // The flag and the counter differ from the defaults, so finding false and 1 afterwards proves
    // that the load resets them.
    trace->naming =
        recording::DocNaming{.avoidStopConfirmation = true, .docPath = u"", .docCounter = 9};
    trace->loadDocSettings();
    EXPECT_FALSE(trace->naming.avoidStopConfirmation);
    EXPECT_EQ(trace->naming.docPath, u"") << "silent at load, defaults kept";
    EXPECT_EQ(trace->naming.docCounter, 1u);
    EXPECT_EQ(trace->proposedPath(), Wide(documents() + "/1"));
    EXPECT_TRUE(prompts.boxes().empty());

    receive(Gga);
    ASSERT_TRUE(Press(*trace, ids::CatchButton));
    const std::string path = save("p.pos");
    // The one box comes from storing the new folder and counter, and the position itself is
    // already safe from that failure, as the file's content shows.
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0],
              (BoxRecord{u"can't set preferences! ", u"Error", platform::BoxStyle::OkForeground}));
    EXPECT_EQ(test::ReadWholeFile(path), CapturedLine);
}

TEST_F(TraceScreenTest, MainAndTheDoneButtonGoBackToTheScreenThatOpenedIt) {
    // OpenScreen takes the opener as a plain Dialog, and the setup screen plays that part here.
    platform::Dialog& opener = *setup;
    setup->show();
    OpenScreen(opener, *trace);
    ASSERT_TRUE(Press(*trace, ids::BackButton));
    EXPECT_FALSE(trace->isVisible());
    // An entry left on the stack would spoil the second round, which opens the screen again from
    // the same opener.
    EXPECT_EQ(screenStack.count(), 0);
    // The done button (the OK command) goes back the same way.
    OpenScreen(opener, *trace);
    trace->deliver({platform::MessageKind::Command, platform::OkCommand});
    EXPECT_FALSE(trace->isVisible());
    EXPECT_EQ(screenStack.count(), 0);
}

}  // namespace
}  // namespace marvenna::testing
