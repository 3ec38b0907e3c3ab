// The Trace screen's lower half and the trace setup panel: the three recordings through
// their buttons and questions, fed through the program's fan-out, and what each file holds.

#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "platform/widgets/DeviceBox.h"
#include "platform/widgets/FileChooser.h"
#include "platform/widgets/QtPrompts.h"
#include "resources/TraceLayout.h"
#include "resources/TraceSetupPanelLayout.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"
#include "tests/recording/TraceFixture.h"
#include "tests/support/PermissionsBind.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::tracescreen;
namespace setupids = resources::tracesetuppanel;
using platform::BoxAnswer;
using platform::BoxStyle;

constexpr const char* Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
// One second after Gga, with the satellites field at 00: this sets the count to 0 instead of
// leaving it as it was.
constexpr const char* GgaNoSats =
    "$GPGGA,123520,4807.038,N,01131.000,E,0,00,0.9,545.4,M,46.9,M,,*47\r\n";
// The position lies 0.002 minutes further north and east than in Gga, so its track record can be
// told from the first one.
constexpr const char* GgaEmptySats =
    "$GPGGA,123521,4807.040,N,01131.002,E,1,,0.9,545.4,M,46.9,M,,*47\r\n";
constexpr const char* Gsa = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
constexpr const char* Gsv =
    "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n";
constexpr const char* Rmc =
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
constexpr const char* Vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n";
// Report() leaves this sentence out. Tests add it to show that it reaches neither a trace nor a
// track.
constexpr const char* Hom = "$GPHOM,01131.0000,E,4807.0380,N,545,0,0,0*12\r\n";

// One report of the receiver.
std::string Report() {
    // The order matters, since trace files are compared byte for byte: with the start filter one
    // report leaves Gga followed by Rmc.
    return std::string(Gga) + Gsa + Gsv + Rmc + Vtg;
}

// Track records read independently: little-endian doubles, colatitude then west longitude.
std::vector<std::pair<double, double>> TrackRecords(const std::string& bytes) {
    std::vector<std::pair<double, double>> out;
    // Only whole 16-byte records are read: 20 bytes would give one pair and leave the last 4 out.
    // Tests that care about a tail check the file size as well.
    for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
        auto value = [&](size_t offset) {
            uint64_t bits = 0;
            // Going from byte 7 down to byte 0 leaves byte 0 lowest, whatever the byte order of
            // the machine. memcpy then turns the 64 bits into a double without converting their
            // value.
            for (int i = 7; i >= 0; --i)
                bits = (bits << 8) | static_cast<unsigned char>(bytes[at + offset + i]);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        };
        out.emplace_back(value(0), value(8));
    }
    return out;
}

class RecordingTest : public TraceTest {
  protected:
    void SetUp() override {
        TraceTest::SetUp();
        // The settings are read into the screen here, before a test stores anything. A test that
        // stores a setting has to call this again for it to count.
        trace->loadDocSettings();
    }
    // Compares a painted pixel of the button, not a flag, with the green or the red brush. The id
    // is printed on failure, as the colours alone would not say which button was wrong.
    void expectButton(int id, bool recording) {
        EXPECT_EQ(FaceOf(*trace, id),
                  ToColour(recording ? palette.GreenBrush.brush : palette.RedBrush.brush))
            << id;
    }
};

TEST_F(RecordingTest, ARecordingAsksNewOrAppendTurnsGreenAndOnlyOneRunsAtATime) {
    startRecording(ids::TrackButton, true, dir.file("a.trk"));
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0], (BoxRecord{u"Neue Datei: (YES)\nanh\u00E4ngen an: (NO)", u"Track",
                                             BoxStyle::YesNoStop}));
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    // The flag marks the save dialog. The proposal is the bare running number in the documents
    // folder, here 1, without an extension.
    EXPECT_EQ(prompts.fileRequests()[0],
              (FileRequest{true, u"Track|*.trk||", Wide(documents() + "/1")}));
    EXPECT_TRUE(trace->trackRecording());
    expectButton(ids::TrackButton, true);
    EXPECT_EQ(trace->getText(ids::TrackButton), u"Track");

    // The other two do nothing at all meanwhile.
    ASSERT_TRUE(Press(*trace, ids::TraceButton));
    // No answers are queued for these two presses. The unchanged counts of boxes and file requests
    // show that a running track keeps the other buttons from even asking.
    ASSERT_TRUE(Press(*trace, ids::LogButton));
    EXPECT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_FALSE(trace->traceRecording());
    EXPECT_FALSE(trace->logRecording());
    expectButton(ids::TraceButton, false);

    stopRecording(ids::TrackButton);
    EXPECT_EQ(prompts.boxes().back(),
              (BoxRecord{u"Wirklich beenden ?", u"Track", BoxStyle::YesNoStop}));
    EXPECT_FALSE(trace->trackRecording());
    expectButton(ids::TrackButton, false);
    // Starting a log directly after the stop shows that ending the track frees the other buttons
    // again.
    startRecording(ids::LogButton, false, dir.file("a.log"));
    EXPECT_EQ(prompts.fileRequests().back().save, false) << "append chooses with the open dialog";
    EXPECT_EQ(prompts.fileRequests().back().filter, u"Log|*.log||");
    EXPECT_TRUE(trace->logRecording());
}

TEST_F(RecordingTest, NoToTheStopQuestionKeepsRecordingAndTheSettingSkipsIt) {
    startRecording(ids::TraceButton, true, dir.file("t.trc"));
    // The question is answered with No, so both the flag and the colour have to stay as they were.
    // The next stop answers Yes and ends the same recording.
    stopRecording(ids::TraceButton, /*yes=*/false);
    EXPECT_TRUE(trace->traceRecording());
    expectButton(ids::TraceButton, true);
    stopRecording(ids::TraceButton, /*yes=*/true);
    EXPECT_FALSE(trace->traceRecording());

    storeNumber(u"AvoidStopConfirmation", 1);
    // Storing the number does not reach the running screen by itself. After this call
    // stopRecording would queue no answer either, as it looks at the same setting.
    trace->loadDocSettings();
    startRecording(ids::TraceButton, true, dir.file("t.trc"));
    // Counted after the start, because the new-or-append question of the start adds a box of its
    // own.
    const size_t boxes = prompts.boxes().size();
    ASSERT_TRUE(Press(*trace, ids::TraceButton));
    EXPECT_EQ(prompts.boxes().size(), boxes) << "no question";
    EXPECT_FALSE(trace->traceRecording());
    expectButton(ids::TraceButton, false);
}

TEST_F(RecordingTest, ATraceWithTheStartFilterHoldsGgaAndRmcAndGsaJoinsFromTheNextOne) {
    startRecording(ids::TraceButton, true, dir.file("t.trc"));
    receive(Report() + Hom);
    // The panel is built on the setup screen, so that screen is shown first and the panel after
    // it, before its check box is pressed.
    setup->show();
    traceSetup->show();
    ASSERT_TRUE(Press(*traceSetup, setupids::GsaCheckBox));
    EXPECT_TRUE(traceSetup->isChecked(setupids::GsaCheckBox));
    receive(Report());
    stopRecording(ids::TraceButton);
    // The first report leaves Gga and Rmc, the second Gga, Gsa and Rmc. Gsa stands between the two
    // because sentences are written in the order they arrive. Gsv, Vtg and Hom never get in.
    EXPECT_EQ(test::ReadWholeFile(dir.file("t.trc")), std::string(Gga) + Rmc + Gga + Gsa + Rmc);
}

TEST_F(RecordingTest, WithoutSatellitesNeitherTraceNorTrackRecordButTheLogDoes) {
    struct Row {
        int button;
        const char* file;
    };
    for (const Row& row : {Row{ids::TraceButton, "t.trc"}, Row{ids::TrackButton, "t.trk"},
                           Row{ids::LogButton, "t.log"}}) {
        // Sent before the start in each round, so the count is 0 when the recording begins and
        // this sentence itself is in none of the files.
        receive(GgaNoSats);
        startRecording(row.button, true, dir.file(row.file));
        // An empty satellites field leaves the count at 0.
        const std::string silent = std::string(Rmc) + GgaEmptySats + Rmc;
        receive(silent);
        stopRecording(row.button);
        const bool isLog = row.button == ids::LogButton;
        // The trace and the track are still created by the start, but stay empty. The log takes
        // the raw bytes and so holds all three sentences.
        EXPECT_EQ(test::ReadWholeFile(dir.file(row.file)), isLog ? silent : "") << row.file;
    }
}

TEST_F(RecordingTest, ATrackGrowsBySixteenBytesPerGgaWithSatellites) {
    startRecording(ids::TrackButton, true, dir.file("t.trk"));
    receive(Report());
    // The file is read while the track is still recording, so the record has to be on file before
    // the stop. Of the five sentences in the report only the GGA makes a record.
    EXPECT_EQ(test::ReadWholeFile(dir.file("t.trk")).size(), 16u) << "written at once";
    receive(GgaEmptySats);  // satellites still 8 from before: recorded
    receive(std::string(Rmc) + Gsa + Hom);
    stopRecording(ids::TrackButton);
    const auto records = TrackRecords(test::ReadWholeFile(dir.file("t.trk")));
    // One record from the report and one from GgaEmptySats. The Rmc, Gsa and Hom in between add
    // none, or there would be more than two.
    ASSERT_EQ(records.size(), 2u);
    // 48° 7.038' N, 11° 31.000' E; then 48° 7.040' N, 11° 31.002' E.
    EXPECT_NEAR(records[0].first, 90.0 - (48.0 + 7.038 / 60.0), 1e-9);
    // East longitude comes out negative because the track counts westwards: 11° 31.000' E is -(11
    // + 31/60), about -11.516667. The colatitude is the angle from the pole: 90 - 48.1173 =
    // 41.8827.
    EXPECT_NEAR(records[0].second, -(11.0 + 31.0 / 60.0), 1e-9);
    // The step of 0.002 minutes is about 0.000033 degrees, far above the tolerance of 1e-9, so a
    // repeated first record would fail here.
    EXPECT_NEAR(records[1].first, 90.0 - (48.0 + 7.040 / 60.0), 1e-9);
    EXPECT_NEAR(records[1].second, -(11.0 + 31.002 / 60.0), 1e-9);
}

TEST_F(RecordingTest, TheLogHoldsEveryByteOfTheReceiverZerosIncluded) {
    startRecording(ids::LogButton, true, dir.file("r.log"));
    // The length of 10 is given because the bytes contain zeros; without it the string would end
    // after four bytes. The literal is split before "abc" because a, b and c are hex digits and
    // would be read as part of the \x5C escape.
    const std::string binary(
        "\xB5\x62\x01\x07\x00\x00\x5C"
        "abc",
        10);
    gps::updateFanOut.logRaw(binary.data(), binary.size());
    receive(Gga);
    replay(Rmc);  // replay does not reach the log
    stopRecording(ids::LogButton);
    // The bytes given to logRaw directly and the sentence from receive stand in the order they
    // came, and the replayed Rmc is missing.
    EXPECT_EQ(test::ReadWholeFile(dir.file("r.log")), binary + Gga);
}

TEST_F(RecordingTest, ReplayedSentencesAreRecordedInTracesAndTracks) {
    startRecording(ids::TraceButton, true, dir.file("r.trc"));
    replay(Report());
    stopRecording(ids::TraceButton);
    // Replay goes through the same start filter as live reception, so one report again leaves Gga
    // and Rmc.
    EXPECT_EQ(test::ReadWholeFile(dir.file("r.trc")), std::string(Gga) + Rmc);
    startRecording(ids::TrackButton, true, dir.file("r.trk"));
    replay(Report());
    stopRecording(ids::TrackButton);
    // One GGA with satellites in the report makes one record of 16 bytes.
    EXPECT_EQ(test::ReadWholeFile(dir.file("r.trk")).size(), 16u);
}

TEST_F(RecordingTest, AppendKeepsTheFormerContentsAndANewFileReplacesThem) {
    const std::string former = std::string(Gga) + Rmc;
    writeFile("t.trc", former);
    startRecording(ids::TraceButton, false, dir.file("t.trc"));
    receive(Gga);
    stopRecording(ids::TraceButton);
    // The former bytes come first and unchanged, followed directly by the new sentence.
    EXPECT_EQ(test::ReadWholeFile(dir.file("t.trc")), former + Gga);

    // The same path as before, now answered as a new file: the three sentences in it have to be
    // gone afterwards.
    startRecording(ids::TraceButton, true, dir.file("t.trc"));
    receive(Rmc);
    stopRecording(ids::TraceButton);
    EXPECT_EQ(test::ReadWholeFile(dir.file("t.trc")), Rmc);

    // A track cut off mid-record takes new records on its last boundary.
    receive(Gga);
    // 20 bytes are one whole record of 16 and 4 bytes of a second one.
    writeFile("t.trk", std::string(20, '\x11'));
    startRecording(ids::TrackButton, false, dir.file("t.trk"));
    receive(Gga);
    stopRecording(ids::TrackButton);
    const std::string track = test::ReadWholeFile(dir.file("t.trk"));
    // The 20 bytes are cut back to the boundary at 16, and the new record fills 16 to 32.
    // Appending at 20 would give 36 bytes and shift every later record by 4.
    ASSERT_EQ(track.size(), 32u);
    EXPECT_EQ(track.substr(0, 16), std::string(16, '\x11'));
}

TEST_F(RecordingTest, AFailedWriteStopsTheRecordingTurnsItRedAndSaysSoOnce) {
    // The device opens without trouble and fails only on writing, so the recording really starts
    // and the error comes with the first sentence.
    startRecording(ids::LogButton, true, "/dev/full");
    ASSERT_TRUE(trace->logRecording());
    const size_t before = prompts.boxes().size();
    receive(Report());
    EXPECT_FALSE(trace->logRecording());
    expectButton(ids::LogButton, false);
    // The failure happens while a sentence is being handed out. The box is held back until the
    // clock moves on, so that no question opens in the middle of that delivery.
    EXPECT_EQ(prompts.boxes().size(), before) << "not inside the tick";
    clock.advance(1);
    // More sentences arrive after the failure. As the recording is already off they cause no
    // second write, and so no second box.
    receive(Report());
    clock.advance(10);
    ASSERT_EQ(prompts.boxes().size(), before + 1) << "one box, not one per sentence";
    // The second line of the text is the system's wording for ENOSPC.
    EXPECT_EQ(prompts.boxes().back(),
              (BoxRecord{u"can't write log file! recording stopped\nNo space left on device",
                         u"Error", BoxStyle::OkForeground}));
    // Stopped for good: a new recording may start.
    startRecording(ids::TraceButton, true, dir.file("t.trc"));
    EXPECT_TRUE(trace->traceRecording());
}

TEST_F(RecordingTest, AFileThatCannotBeOpenedLeavesTheRecordingOffAndSaysWhy) {
    std::filesystem::create_directory(dir.file("folder.trc"));
    // A pipe exists and has the right extension, but is no regular file. The reason expected below
    // is the program's own wording, not a system error text.
    ASSERT_EQ(mkfifo(dir.file("pipe.log").c_str(), 0600), 0);
    // A track another recording holds (another running copy of the program, say).
    recording::Recorder other;
    // `other` lives until the end of the test, so the track stays held through all the cases.
    ASSERT_EQ(other.start(recording::RecordingKind::Track, dir.file("held.trk"),
                          recording::StartMode::NewFile),
              0);
    struct Case {
        int button;
        bool newFile;
        std::string path;
        std::u16string said;
    };
    // Each row gives the button, whether a new file is asked for, the path and the full text of
    // the box. The text names the file without its folder: gone/t.trc is reported as t.trc.
    const std::vector<Case> cases = {
        {ids::TraceButton, true, dir.file("gone/t.trc"),
         u"can't open trace file! t.trc\nNo such file or directory"},
        {ids::TraceButton, false, dir.file("folder.trc"),
         u"can't open trace file! folder.trc\nIs a directory"},
        {ids::LogButton, true, dir.file("pipe.log"),
         u"can't open log file! pipe.log\nnot a file that can be recorded into"},
        {ids::TrackButton, false, dir.file("held.trk"),
         u"can't open track file! held.trk\nin use by another recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.said));
        // Clears the boxes of the round before, so that the count of 2 below holds in each round.
        prompts.clear();
        startRecording(c.button, c.newFile, c.path);
        // All three flags are checked, as a failed start must not leave another kind running
        // either.
        EXPECT_FALSE(trace->traceRecording() || trace->trackRecording() || trace->logRecording());
        expectButton(c.button, false);
        ASSERT_EQ(prompts.boxes().size(), 2u) << "the question, then why";
        EXPECT_EQ(prompts.boxes()[1], (BoxRecord{c.said, u"Error", BoxStyle::OkForeground}));
    }
}

TEST_F(RecordingTest, ATraceInAReadOnlyFolderStaysOffAndSaysWhy) {
    const std::string folder = dir.file("readonly");
    // Without the write bit no file can be created in the folder. The umask can only take bits
    // away from 0555, so it cannot bring that bit back.
    ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
    test::PermissionsBind bind;  // the folder's mode binds the superuser too
    // Where the bits have no effect the file would be created after all, so the test is skipped
    // instead of failing for a reason outside the program.
    if (!bind.bound(dir.path().string()))
        GTEST_SKIP() << "permission bits do not bind this thread here";
    startRecording(ids::TraceButton, true, folder + "/t.trc");
    EXPECT_FALSE(trace->traceRecording());
    expectButton(ids::TraceButton, false);
    ASSERT_EQ(prompts.boxes().size(), 2u) << "the question, then why";
    EXPECT_EQ(prompts.boxes()[1], (BoxRecord{u"can't open trace file! t.trc\nPermission denied",
                                             u"Error", BoxStyle::OkForeground}));
}

TEST_F(RecordingTest, ARecordingRunningAtTearDownIsClosedWithEverythingInIt) {
    startRecording(ids::TrackButton, true, dir.file("t.trk"));
    receive(Gga);
    // Destroyed while the track still runs, with no stop question and no answer queued.
    trace->destroy();
    // The screen is taken out of the registry and out of `screens` before it is deleted, so
    // neither keeps a pointer to it. The fixture's own reset at tear-down then finds an empty
    // pointer.
    RegisterScreen(ScreenId::Trace, nullptr);
    screens.trace = nullptr;
    trace.reset();
    EXPECT_EQ(test::ReadWholeFile(dir.file("t.trk")).size(), 16u);
    // The lock went with the file.
    recording::Recorder next;
    // A track held by another recorder is refused even within one process, so this start succeeds
    // only if the lock has been released.
    EXPECT_EQ(next.start(recording::RecordingKind::Track, dir.file("t.trk"),
                         recording::StartMode::Append),
              0);
    // A hook still plugged in would be called for the next sentence and reach a screen that no
    // longer exists.
    EXPECT_FALSE(gps::updateFanOut.plugged(gps::UpdateHookSlot::TrackRecording));
}

TEST_F(RecordingTest, TheSetupPanelStartsWithGgaAndRmcAndShowsTheLatestSentenceWhileShown) {
    EXPECT_TRUE(traceSetup->isChecked(setupids::GgaCheckBox));
    EXPECT_TRUE(traceSetup->isChecked(setupids::RmcCheckBox));
    EXPECT_FALSE(traceSetup->isChecked(setupids::GsaCheckBox));
    EXPECT_FALSE(traceSetup->isChecked(setupids::GsvCheckBox));
    EXPECT_FALSE(traceSetup->isChecked(setupids::VtgCheckBox));

    receive(Gga);
    // The label still has its starting text although a GGA has just been received, as neither the
    // setup screen nor the panel is shown yet.
    EXPECT_EQ(traceSetup->getText(setupids::GgaCheckBox), u"GGA") << "hidden: unchanged";
    setup->show();
    traceSetup->show();
    receive(Report() + Hom);
    // Cuts the closing \r\n, which the labels do not show. Every sentence passed in has to end
    // with these two characters.
    auto line = [](const char* sentence) {
        std::string text(sentence);
        return Wide(text.substr(0, text.size() - 2));
    };
    EXPECT_EQ(traceSetup->getText(setupids::GgaCheckBox), line(Gga));
    EXPECT_EQ(traceSetup->getText(setupids::GsaCheckBox), line(Gsa));
    EXPECT_EQ(traceSetup->getText(setupids::GsvCheckBox), line(Gsv));
    EXPECT_EQ(traceSetup->getText(setupids::RmcCheckBox), line(Rmc));
    EXPECT_EQ(traceSetup->getText(setupids::VtgCheckBox), line(Vtg));
    traceSetup->hide();
    receive(GgaNoSats);
    // The hidden panel keeps the sentence it showed last. GgaNoSats differs from Gga in its time
    // and satellites, so an update would be seen.
    EXPECT_EQ(traceSetup->getText(setupids::GgaCheckBox), line(Gga));
}

// ---- through the program's own dialogs ----

// A user at the display: answers the in-window boxes and choosers as they come up, one step
// each, in order. A step waits until its prompt is up.
class UserAtTheDisplay {
  public:
    UserAtTheDisplay() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    void answerBox(const QString& text, BoxAnswer answer) {
        steps_.push_back({text, answer, nullptr});
    }
    void useChooser(std::function<void(platform::FileChooser&)> act) {
        // The answer is only a filler here: poll() looks at it for boxes alone, and takes a step
        // with a function as one for a chooser.
        steps_.push_back({{}, BoxAnswer::Ok, std::move(act)});
    }
    bool done() const { return steps_.empty(); }

  private:
    struct Step {
        QString boxText;
        BoxAnswer answer;
        std::function<void(platform::FileChooser&)> chooser;  // null: a box
    };
    // Handles at most one step per tick, and only the front one. If its prompt is not up yet the
    // step stays in the queue and the next tick looks again.
    void poll() {
        if (steps_.empty())
            return;
        if (!steps_.front().chooser) {
            platform::DeviceBox* box = platform::DeviceBox::current();
            // A box with another text is left unanswered, so a step cannot be spent on the wrong
            // question.
            if (box == nullptr || !box->isVisible() || box->text() != steps_.front().boxText)
                return;
            const BoxAnswer answer = steps_.front().answer;
            // The step is removed before the click, because the click can bring up the next prompt
            // and let the timer run again before it returns. The same step would then be used
            // twice.
            steps_.pop_front();
            box->button(answer)->click();
            return;
        }
        platform::FileChooser* chooser = platform::FileChooser::current();
        if (chooser == nullptr || !chooser->isVisible() || chooser->isFinished())
            return;
        // The function is moved out first, since pop_front destroys the step that holds it.
        const auto act = std::move(steps_.front().chooser);
        steps_.pop_front();
        act(*chooser);
        // An action that only looks at the chooser leaves it open. Cancelling it here lets the
        // waiting press return.
        if (!chooser->isFinished())
            chooser->cancel();
    }
    QTimer timer_;
    std::deque<Step> steps_;
};

// Folders are left out, so the result can be compared with the saved files alone, whatever folders
// the dialog offers.
std::vector<std::string> Listed(const platform::FileChooser& chooser) {
    std::vector<std::string> names;
    for (const platform::FileChooser::Entry& e : chooser.entries())
        if (!e.folder)
            names.push_back(e.name);
    return names;
}

// Accepts the name that is in the field, as a user does with the Return key. It returns nothing,
// so it can use ASSERT_NE and be passed to useChooser as it is.
void PressOkKey(platform::FileChooser& chooser) {
    auto* name = chooser.findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
}

// Saved under the proposed names (the bare running number), the files are listed by the open
// dialogs of their kind: the type's extension is added.
TEST_F(RecordingTest, FilesSavedUnderTheProposedNamesAreListedByTheOpenDialogs) {
    platform::QtPrompts real;
    // The scripted prompts are replaced by the real dialogs for this test. `real` is a local
    // object, so the scripted ones are installed again at the end.
    platform::Services::install(clock, real);
    UserAtTheDisplay user;
    const QString newOrAppend =
        QString::fromStdU16String(u"Neue Datei: (YES)\nanh\u00E4ngen an: (NO)");

    // The catch takes the position just received, so a report has to come first.
    receive(Report());
    ASSERT_TRUE(Press(*trace, ids::CatchButton));
    user.useChooser([](platform::FileChooser& chooser) {
        EXPECT_EQ(chooser.nameText(), "1");
        PressOkKey(chooser);
    });
    ASSERT_TRUE(Press(*trace, ids::SaveButton));
    EXPECT_TRUE(std::filesystem::is_regular_file(documents() + "/1.pos"));
    std::vector<std::string> positions;
    user.useChooser([&](platform::FileChooser& chooser) {
        positions = Listed(chooser);
        auto* list = chooser.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), static_cast<int>(chooser.entries().size()));
        // The saved file is the last row here. The click goes to the viewport, because
        // visualItemRect gives its place in viewport coordinates.
        const QRect item = list->visualItemRect(list->item(list->count() - 1));  // the file
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        EXPECT_EQ(chooser.nameText(), "1.pos");
        PressOkKey(chooser);
    });
    // Overwrites the field, so the altitude checked below can only come from the loaded file.
    trace->setText(ids::AltitudeEdit, u"Alt");
    ASSERT_TRUE(Press(*trace, ids::LoadButton));
    EXPECT_EQ(positions, (std::vector<std::string>{"1.pos"}));
    // The value agrees with the GGA sentence: 545.4 - 46.9 = 498.5, shown as 499 without decimals.
    EXPECT_EQ(trace->getText(ids::AltitudeEdit), u"499 m") << "Load Position read it back";

    struct Kind {
        int button;
        const char* saved;
    };
    std::vector<std::string> listed;
    // The running number is shared by all kinds: the position took 1, so the trace proposes 2, the
    // track 3 and the log 4.
    for (const Kind& k : {Kind{ids::TraceButton, "2.trc"}, Kind{ids::TrackButton, "3.trk"},
                          Kind{ids::LogButton, "4.log"}}) {
        SCOPED_TRACE(k.saved);
        user.answerBox(newOrAppend, BoxAnswer::Yes);
        // Takes the proposed name as it is, so the extension in the saved name has to come from
        // the dialog's file type.
        user.useChooser(PressOkKey);
        ASSERT_TRUE(Press(*trace, k.button));
        EXPECT_TRUE(std::filesystem::is_regular_file(documents() + "/" + k.saved));
        user.answerBox("Wirklich beenden ?", BoxAnswer::Yes);
        ASSERT_TRUE(Press(*trace, k.button));
        // Append chooses with the open dialog of the kind.
        user.answerBox(newOrAppend, BoxAnswer::No);
        // The function only reads the list, and poll() then cancels the chooser. No append
        // recording starts, so the next kind can be started in the next round.
        user.useChooser([&](platform::FileChooser& chooser) { listed = Listed(chooser); });
        ASSERT_TRUE(Press(*trace, k.button));
        // The files of the other kinds lie in the same folder by now, so a single name shows that
        // the filter works.
        EXPECT_EQ(listed, (std::vector<std::string>{k.saved}));
        // Each queued prompt really came up, and no step is left over for the next kind.
        EXPECT_TRUE(user.done());
    }
    platform::Services::install(clock, prompts);
}

}  // namespace
}  // namespace marvenna::testing
