/*
 * Runs the dialog on which a position is caught, typed, saved or loaded and on which the three
 * recordings are started and stopped. The constructor installs hooks in gps::updateFanOut that
 * pass received data to the one recorder_; handle() turns a failed write into a red button at once
 * and a message box later, from a timer. Save builds its line from the caught texts or from the
 * validated fields, as positionCaught and positionEdited say. Saving and starting a recording both
 * propose a name from `naming` and move it on through confirmNaming(), so the stored folder and
 * counter take part only after loadDocSettings().
 */
#include "recording/TraceScreen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/Coordinates.h"
#include "core/LineFile.h"
#include "core/NavState.h"
#include "core/PositionsFile.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "navigation/GoToPanel.h"
#include "platform/io/Files.h"
#include "platform/io/Registry.h"
#include "platform/io/ReplaceFile.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/SettingsSave.h"
#include "platform/widgets/Shell.h"
#include "recording/TraceSetupPanel.h"
#include "resources/TraceLayout.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/Screens.h"
#include "screenbase/ShownPositions.h"

namespace marvenna {

namespace ids = resources::tracescreen;
using recording::RecordingKind;
using recording::WriteResult;

namespace {

constexpr const char16_t* AvoidStopConfirmationValue = u"AvoidStopConfirmation";
constexpr const char16_t* DocTitleValue = u"DocTitle";
constexpr const char16_t* DocPathValue = u"DocPath";

constexpr const char16_t* StopQuestion = u"Wirklich beenden ?";
constexpr const char16_t* NewOrAppendQuestion = u"Neue Datei: (YES)\nanh\u00E4ngen an: (NO)";
constexpr const char16_t* NoObsCourseText = u"--- \u00B0";

// "-12 m", "359 °": a whole number and its unit.
constexpr size_t NumberTextRoom = 24;

// `unit` is Windows-1252, so the degree sign is the single byte B0 and the conversion comes after
// the formatting. The longest number, "-2147483648", needs 14 bytes with a blank, a one-byte unit
// and the final zero, well within NumberTextRoom.
std::u16string NumberText(int32_t value, const char* unit) {
    char text[NumberTextRoom];
    std::snprintf(text, sizeof text, "%d %s", static_cast<int>(value), unit);
    return FromWindows1252(text);
}
std::u16string MetresText(int32_t metres) {
    return NumberText(metres, "m");
}
std::u16string DegreesText(int32_t degrees) {
    return NumberText(degrees, "\xB0");
}

std::u16string LatText(double colat) {
    char dms[DmsTextRoom];
    return FromWindows1252(FormatDmsLat(colat, dms, sizeof dms));
}
std::u16string LonText(double west) {
    char dms[DmsTextRoom];
    return FromWindows1252(FormatDmsLon(west, dms, sizeof dms));
}

// The one folder check behind both DocumentsFolder() and ProposedPath(), so that both judge a
// folder alike.
bool IsFolder(const std::string& path) {
    return platform::FactsOf(path).kind == platform::PathKind::Folder;
}

// Worked out anew at each call, so a proposal follows a documents folder that appeared or vanished
// while the program runs.
std::string DocumentsFolderOfUser() {
    return recording::DocumentsFolder([](const char* name) { return std::getenv(name); }, IsFolder);
}

// The return after the switch serves only a value outside the enumeration. Without a default
// label, a compiler that checks enum switches can point out a kind added later.
int ButtonOf(RecordingKind kind) {
    switch (kind) {
        case RecordingKind::Trace:
            return ids::TraceButton;
        case RecordingKind::Track:
            return ids::TrackButton;
        case RecordingKind::Log:
            return ids::LogButton;
    }
    return ids::TraceButton;
}

void ErrorBox(const std::u16string& text) {
    platform::Services::prompts().messageBox(text, u"Error", platform::BoxStyle::OkForeground);
}

}  // namespace

// The hooks are installed whether or not anything is recorded. The recorder answers Skipped to
// data of a kind it is not recording, so starting and stopping never have to touch the hooks.
TraceScreen::TraceScreen() : Dialog(resources::TraceLayout) {
    trackHook_ = gps::ScopedHook(gps::updateFanOut, gps::UpdateHookSlot::TrackRecording,
                                 [this](SentenceCode code, const char*) { trackHook(code); });
    traceHook_ = gps::ScopedHook(
        gps::updateFanOut, gps::UpdateHookSlot::TraceRecording,
        [this](SentenceCode code, const char* sentence) { traceHook(code, sentence); });
    logHook_ = gps::ScopedHook(
        gps::updateFanOut, [this](const char* bytes, size_t length) { logHook(bytes, length); });
}

TraceScreen::~TraceScreen() = default;

const platform::MessageMapBase* TraceScreen::messageMap() const {
    using namespace platform;
    // Built once and shared by all instances: it holds member pointers and no object.
    static const MessageMap<TraceScreen> map{
        OnCommand(ids::CatchButton, &TraceScreen::onCatch),
        OnCommand(ids::SaveButton, &TraceScreen::onSave),
        OnCommand(ids::LoadButton, &TraceScreen::onLoad),
        OnEditChange(ids::LongitudeEdit, &TraceScreen::onFieldEdited),
        OnEditChange(ids::LatitudeEdit, &TraceScreen::onFieldEdited),
        OnEditChange(ids::AltitudeEdit, &TraceScreen::onFieldEdited),
        OnEditChange(ids::ObsEdit, &TraceScreen::onFieldEdited),
        OnCommand(ids::TraceButton, &TraceScreen::onTrace),
        OnCommand(ids::TrackButton, &TraceScreen::onTrack),
        OnCommand(ids::LogButton, &TraceScreen::onLog),
        OnCommand(ids::BackButton, &TraceScreen::onMain),
        // The done button of the task bar goes back like "Main".
        OnCommand(OkCommand, &TraceScreen::onMain),
        OnTimer(FailureReportTimerId, &TraceScreen::onFailureReport),
    };
    return &map;
}

// The fields start with their own names as text and both position flags end false, so Save does
// nothing until a catch or an edit. Clearing the flags has to stay behind the setText() calls,
// which can arrive in onFieldEdited().
void TraceScreen::onInit() {
    setUpFullScreen(/*doneButton=*/true);
    setText(ids::LatitudeEdit, u"Latitude");
    setText(ids::LongitudeEdit, u"Longitude");
    setText(ids::AltitudeEdit, u"Alt");
    setText(ids::ObsEdit, u"OBS");
    // Red stands for "not recording"; showRecordingState() switches to green while the kind runs.
    traceBrush = trackBrush = logBrush = palette.RedBrush.brush;
    latError = lonError = altError = false;
    // Filling the fields is no edit of the user's.
    positionCaught = positionEdited = false;
}

// Answers from the error marks and button brushes as they are at the call. A changed mark or brush
// therefore needs a repaint to show, which markField() and showRecordingState() ask for.
platform::ControlColours TraceScreen::colours(int controlId) {
    const platform::Brush blue = palette.BlueBrush.brush;
    auto field = [](bool error) -> platform::ControlColours {
        const platform::Brush brush = error ? palette.RedBrush.brush : palette.WhiteBrush.brush;
        return {brush, {}, brush.colour};
    };
    switch (controlId) {
        case platform::BackgroundId:
            return {blue, {}, {}};
        case ids::SaveWithObsCheckBox:
            return {blue, {}, blue.colour};
        case ids::LatitudeEdit:
            return field(latError);
        case ids::LongitudeEdit:
            return field(lonError);
        case ids::AltitudeEdit:
            return field(altError);
        case ids::ObsEdit:
            return field(obsError);
        case ids::TraceButton:
            return {traceBrush, {}, {}};
        case ids::TrackButton:
            return {trackBrush, {}, {}};
        case ids::LogButton:
            return {logBrush, {}, {}};
        default:
            return {};
    }
}

// ---- file naming ----

void TraceScreen::loadDocSettings() {
    // The defaults come first because they are what remains when the key cannot be opened. docPath
    // then keeps what it held; DefaultDocPath is filled in only when the key opens but has no such
    // value.
    naming.avoidStopConfirmation = false;
    naming.docCounter = 1;
    platform::RegistryKey key;
    if (!key.open())
        return;
    // Any number but 0 switches the question off; a missing value reads as 0, so the user is
    // asked.
    naming.avoidStopConfirmation = key.readNumber(AvoidStopConfirmationValue).value_or(0) != 0;
    naming.docCounter = key.readNumber(DocTitleValue).value_or(naming.docCounter);
    naming.docPath = key.readString(DocPathValue).value_or(recording::DefaultDocPath);
    key.close();
}

// With the folder text "\My Documents\", the counter 7 and the documents folder "/data/docs", this
// gives "/data/docs/7".
std::u16string TraceScreen::proposedPath() const {
    return recording::ProposedPath(naming, DocumentsFolderOfUser(), IsFolder);
}

// Called as soon as a dialog returns a choice, before the file is written or opened, so the
// counter moves on even when that fails. Choosing "/data/docs/7" at counter 7 stores the counter 8
// and the folder "/data/docs/"; a handheld folder text is replaced by the real path this way.
void TraceScreen::confirmNaming(const std::u16string& chosenPath) {
    recording::ConfirmChosenPath(naming, chosenPath);
    platform::SettingsSave save;
    save.number(DocTitleValue, naming.docCounter).text(DocPathValue, naming.docPath).finish();
}

// ---- positions ----

void TraceScreen::onFieldEdited() {
    // An edit gives up the catch: the kept texts no longer match the fields, so Save has to read
    // the fields.
    positionEdited = true;
    positionCaught = false;
}

// Keeps the fix twice: as numbers, for the target and the fields, and as the receiver's own texts,
// from which onSave() builds its line without the rounding of the shown values.
void TraceScreen::onCatch() {
    // Before the first fix there is no position to catch (and no texts for the file).
    if (navState.latText[0] == '\0' || navState.lonText[0] == '\0')
        return;
    navState.targetColat = navState.fixColat;
    navState.targetWest = navState.fixWest;
    navState.targetAltitude = navState.altitude;
    navState.selectedObsCourse = navState.courseOverGround;
    // The texts are kept whole: the parser has bounded them already, and the longest
    // captured line stays well inside the line room its readers give it.
    capturedLat = navState.latText;
    capturedLon = navState.lonText;
    capturedSep = navState.sepText;
    capturedAlt = navState.altText;

    showPosition(navState.targetColat, navState.targetWest);
    setText(ids::AltitudeEdit, MetresText(navState.targetAltitude));
    // The panel may not exist; the target is already in navState by now.
    if (goTo_ != nullptr)
        goTo_->showTarget(CatchTitle);
    // Set last, because the setText() calls above can arrive in onFieldEdited(), which sets both
    // flags the other way round.
    positionEdited = false;
    positionCaught = true;
}

// `mark` refers to the error member that colours() reads, so it has to change before the repaint
// is asked for.
void TraceScreen::markField(int id, bool& mark, bool failed) {
    mark = failed;
    repaintControl(id);
}

// Remembers the unrounded position together with the exact texts put into the fields.
// showCoordinateFormat() compares those texts to find out whether the user has typed since.
void TraceScreen::showPosition(double colat, double west) {
    shownPosition = TypedPosition{colat, west};
    shownTexts = ShowPosition(colat, west);
    setText(ids::LatitudeEdit, shownTexts.northSouth);
    setText(ids::LongitudeEdit, shownTexts.eastWest);
}

void TraceScreen::showCoordinateFormat() {
    // A field that differs from what was written there holds the user's typing and is left alone.
    // Without a shown position there is nothing to convert.
    if (!shownPosition || getText(ids::LatitudeEdit) != shownTexts.northSouth ||
        getText(ids::LongitudeEdit) != shownTexts.eastWest)
        return;
    // The same position in other words is no edit of the user's.
    const bool caught = positionCaught, edited = positionEdited;
    // Converted from the kept numbers and not from the texts, so switching formats back and forth
    // adds no rounding.
    showPosition(shownPosition->colat, shownPosition->west);
    positionCaught = caught;
    positionEdited = edited;
}

// Both fields at once (the grid formats read them as one reference); navState's typed
// position changes only when they read.
bool TraceScreen::validatePositionFields() {
    const TypedPositionReading typed = ReadTypedPosition(
        getText(ids::LatitudeEdit), getText(ids::LongitudeEdit), shownCoordinateFormat);
    // Both marks are assigned, not just the bad one, so a field corrected since the last attempt
    // loses its red even while the other still fails.
    if (!typed.position) {
        markField(ids::LatitudeEdit, latError, typed.northSouthBad);
        markField(ids::LongitudeEdit, lonError, typed.eastWestBad);
        return false;
    }
    navState.posColat = typed.position->colat;
    navState.posWest = typed.position->west;
    showPosition(navState.posColat, navState.posWest);
    markField(ids::LatitudeEdit, latError, false);
    markField(ids::LongitudeEdit, lonError, false);
    return true;
}

// Checks position, altitude and course in this order and stops at the first bad field. Fields
// before it have by then been rewritten and their values taken into navState; in the Dms branch a
// good latitude stays taken when the longitude fails.
bool TraceScreen::validateFields() {
    if (shownCoordinateFormat != CoordinateFormat::Dms) {
        if (!validatePositionFields())
            return false;
    } else {
        if (!ParseLatText(getText(ids::LatitudeEdit))) {
            markField(ids::LatitudeEdit, latError, true);
            return false;
        }
        // The parser's result is read back from navState, so the field shows the value as it was
        // understood.
        setText(ids::LatitudeEdit, LatText(navState.posColat));
        markField(ids::LatitudeEdit, latError, false);

        if (!ParseLonText(getText(ids::LongitudeEdit))) {
            markField(ids::LongitudeEdit, lonError, true);
            return false;
        }
        setText(ids::LongitudeEdit, LonText(navState.posWest));
        markField(ids::LongitudeEdit, lonError, false);
        // Does for the Dms branch what showPosition() does for the others; without it a later
        // change of format would take the rewritten texts for typing and leave them as they are.
        shownPosition = TypedPosition{navState.posColat, navState.posWest};
        shownTexts = {getText(ids::LatitudeEdit), getText(ids::LongitudeEdit)};
    }

    ParseAltText(getText(ids::AltitudeEdit));  // never fails: no number reads 0
    // The text goes back with its unit, such as "120 m", and the next Save hands it to the parser
    // in that form.
    setText(ids::AltitudeEdit, MetresText(navState.posAltitude));
    markField(ids::AltitudeEdit, altError, false);

    if (!ParseObsText(getText(ids::ObsEdit))) {
        markField(ids::ObsEdit, obsError, true);
        return false;
    }
    setText(ids::ObsEdit, DegreesText(navState.posObsCourse));
    markField(ids::ObsEdit, obsError, false);
    return true;
}

// A catch comes before an edit; with neither there is nothing to save and no dialog opens. The
// line is complete before the dialog is shown, so a bad field costs no counter value.
void TraceScreen::onSave() {
    std::string line;
    if (positionCaught) {
        // The catch is used up here, before the dialog: after a cancelled save it takes a new
        // catch or an edit to save again.
        positionCaught = false;
        line = CapturedPositionsLine(capturedLon, capturedLat, capturedAlt, capturedSep);
    } else if (positionEdited) {
        const bool valid = validateFields();
        // Showing the checked values again counts as no edit.
        positionEdited = false;
        if (!valid)
            return;
        line = TypedPositionsLine(navState.posColat, navState.posWest, navState.posAltitude,
                                  isChecked(ids::SaveWithObsCheckBox), navState.posObsCourse);
    } else {
        return;
    }

    const platform::FileChoice choice =
        platform::Services::prompts().saveFile(SavePositionsFilter, proposedPath());
    if (!choice.chosen)
        return;
    confirmNaming(choice.path);
    if (const int error = ReplaceFileAtomically(ToUtf8(choice.path), line)) {
        ErrorBox(u"can't write file! " + choice.name + u"\n" +
                 FromUtf8(platform::ErrorText(error)));
        return;
    }
    platform::ShowSavedNotice(choice.name);
}

// Loading proposes no name and leaves the counter and the stored folder alone.
void TraceScreen::onLoad() {
    const platform::FileChoice choice =
        platform::Services::prompts().openFile(LoadPositionsFilter, u"");
    if (!choice.chosen)
        return;
    LineFile lines;
    if (platform::OpenLines(ToUtf8(choice.path), lines) != 0)
        return;
    PositionsRecord record;
    // No line, or a first line too long for a positions line: nothing changes.
    const bool read = ReadPositionsFile(lines, record);
    // Closed before the result is looked at, so both ways out leave the file closed.
    lines.close();
    if (!read)
        return;

    // Only the fields and the checkbox are set from here on. The typed position in navState
    // follows when validateFields() reads the fields.
    setText(ids::AltitudeEdit, MetresText(record.altitude));
    showPosition(record.colat, record.west);
    if (record.obsFlag) {
        setText(ids::ObsEdit, DegreesText(record.obsCourse));
        setCheck(ids::SaveWithObsCheckBox, true);
    } else {
        setText(ids::ObsEdit, NoObsCourseText);
        setCheck(ids::SaveWithObsCheckBox, false);
    }
}

void TraceScreen::onMain() {
    GoBack(*this);
}

// ---- recordings ----

platform::Brush& TraceScreen::brushOf(RecordingKind kind) {
    switch (kind) {
        case RecordingKind::Trace:
            return traceBrush;
        case RecordingKind::Track:
            return trackBrush;
        case RecordingKind::Log:
            return logBrush;
    }
    return traceBrush;
}

void TraceScreen::showRecordingState(RecordingKind kind) {
    // The colour follows the recorder and not what the caller attempted, so the same call is right
    // after a start, a refused start, a cancelled dialog, a stop and a failed write.
    brushOf(kind) = recorder_.isRecording(kind) ? palette.GreenBrush.brush : palette.RedBrush.brush;
    // Set again so that the button repaints in its new colour.
    setText(ButtonOf(kind), recording::TextsOf(kind).caption);
    repaintControl(ButtonOf(kind));
}

void TraceScreen::reportFailure(RecordingKind kind, int error) {
    ErrorBox(u"can't write " + std::u16string(recording::TextsOf(kind).noun) +
             u" file! recording stopped\n" + FromUtf8(platform::ErrorText(error)));
}

void TraceScreen::reportStartFailure(RecordingKind kind, const std::u16string& name, int error) {
    // The recorder's own refusals read better than the system's words for them.
    const std::u16string why = error == EBUSY    ? u"in use by another recording"
                               : error == EINVAL ? u"not a file that can be recorded into"
                                                 : FromUtf8(platform::ErrorText(error));
    ErrorBox(u"can't open " + std::u16string(recording::TextsOf(kind).noun) + u" file! " + name +
             u"\n" + why);
}

// One recorder serves all three buttons, which leaves three cases: another kind runs and the press
// is ignored, this kind runs and may be stopped, or nothing runs and a file is asked for.
void TraceScreen::toggleRecording(RecordingKind kind) {
    platform::Prompts& prompts = platform::Services::prompts();
    const std::u16string caption = recording::TextsOf(kind).caption;
    if (recorder_.active() && !recorder_.isRecording(kind))
        return;  // another one runs

    if (recorder_.isRecording(kind)) {
        // With avoidStopConfirmation set the box is never shown. Otherwise only an explicit No
        // keeps the recording going.
        if (naming.avoidStopConfirmation ||
            prompts.messageBox(StopQuestion, caption, platform::BoxStyle::YesNoStop) !=
                platform::BoxAnswer::No) {
            // stop() closes the file and ends the recording even when the flush fails, so the
            // button can turn red before the error is reported. Should a failed write have ended
            // the recording while the question was open, stop() does nothing and returns 0.
            const int error = recorder_.stop();
            showRecordingState(kind);
            if (error != 0)
                reportFailure(kind, error);
            return;
        }
        showRecordingState(kind);
        return;
    }

    // Any answer but Yes means append. The answer also picks the dialog, and both dialogs begin at
    // the same proposed path.
    const bool newFile =
        prompts.messageBox(NewOrAppendQuestion, caption, platform::BoxStyle::YesNoStop) ==
        platform::BoxAnswer::Yes;
    const std::u16string filter = recording::TextsOf(kind).filter;
    const platform::FileChoice choice = newFile ? prompts.saveFile(filter, proposedPath())
                                                : prompts.openFile(filter, proposedPath());
    int error = 0;
    if (choice.chosen) {
        confirmNaming(choice.path);
        // A file that cannot be opened leaves the recording off, and says why.
        error =
            recorder_.start(kind, ToUtf8(choice.path),
                            newFile ? recording::StartMode::NewFile : recording::StartMode::Append);
    }
    // Reached after a cancelled dialog too: `error` is still 0 then, so the button stays red and
    // nothing is reported.
    showRecordingState(kind);
    if (error != 0)
        reportStartFailure(kind, choice.name, error);
}

// Runs inside a hook, so the message box is left to the timer and the hook returns to
// gps::updateFanOut first. The recorder has closed the file by now and answers Skipped to what
// follows, so one broken recording gets here once.
void TraceScreen::handle(WriteResult result) {
    if (result != WriteResult::Failed)
        return;
    const recording::RecordingFailure failure = recorder_.failure();
    showRecordingState(failure.kind);
    // A copy, because recorder_ overwrites its own failure when a later recording fails.
    pendingFailure_ = failure;
    startTimer(FailureReportTimerId, 1);
}

void TraceScreen::onFailureReport() {
    // Stopped before the box opens, or the timer could fire again while the box waits for its
    // answer.
    stopTimer(FailureReportTimerId);
    if (!pendingFailure_)
        return;
    const recording::RecordingFailure failure = *pendingFailure_;
    // Cleared before the report, so that a failure arriving while the box is open is stored as a
    // new one and not wiped afterwards.
    pendingFailure_.reset();
    reportFailure(failure.kind, failure.error);
}

// Takes the fix and the satellite count from navState, so navState must already hold the
// sentence's values when the hook is called. The recorder keeps only GGA with satellites in use,
// which gives one record for each such sentence.
void TraceScreen::trackHook(SentenceCode code) {
    handle(recorder_.recordTrack(code, navState.satsInUse, {navState.fixColat, navState.fixWest}));
}

void TraceScreen::traceHook(SentenceCode code, const char* sentence) {
    // Stands in until the setup panel exists: a default filter keeps GGA and RMC, so a GSV
    // sentence, for instance, is left out.
    static const recording::TraceFilter StartFilter;
    const recording::TraceFilter& filter =
        traceSetup_ != nullptr ? traceSetup_->filter : StartFilter;
    handle(recorder_.recordTrace(code, sentence, navState.satsInUse, filter));
}

// No filter and no satellite count apply here: a log takes the bytes as they come, with or without
// a fix.
void TraceScreen::logHook(const char* bytes, size_t length) {
    handle(recorder_.recordLog(bytes, length));
}

}  // namespace marvenna
