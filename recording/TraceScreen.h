#pragma once
// The Trace screen (dialog 140). Its upper half captures the current fix as the go-to target
// ("Catch Position"), writes one position to a positions file ("Save Position"), reads one
// back into its four fields ("Load Position"); its lower half starts and stops the trace,
// track and log recordings (one at a time, see recording/Recorder.h). Every save and
// recording dialog proposes its name through the file naming of recording/DocNaming.h, kept
// in the settings ("AvoidStopConfirmation", "DocTitle", "DocPath").

#include <cstddef>
#include <optional>
#include <string>

#include "core/SentenceParser.h"
#include "gps/UpdateFanOut.h"
#include "platform/drawing/Colour.h"
#include "platform/widgets/Dialog.h"
#include "recording/DocNaming.h"
#include "recording/Recorder.h"
#include "screenbase/ShownPositions.h"

namespace marvenna {

class GoToPanel;
class TraceSetupPanel;

class TraceScreen : public platform::Dialog {
  public:
    TraceScreen();
    // Unplugs the hooks; a running recording is flushed and closed with the recorder.
    ~TraceScreen() override;

    static constexpr const char16_t* SavePositionsFilter = u"Positions|*.POS||";
    static constexpr const char16_t* LoadPositionsFilter = u"Positions|*.pos|txt|*.txt||";
    static constexpr const char16_t* CatchTitle = u"CATCH";
    // A write that fails inside a hook is reported once the tick that called the hook has
    // ended (a message box there would run further ticks inside the sentence assembler).
    static constexpr int FailureReportTimerId = 153;

    // The peers, handed over at start-up: the Go-To panel that shows a caught position as
    // the target, and the trace setup whose filter a trace recording applies (without it,
    // the filter as the setup starts). nullptr: left out.
    void setPeers(GoToPanel* goTo, const TraceSetupPanel* traceSetup) {
        goTo_ = goTo;
        traceSetup_ = traceSetup;
    }

    // Start-up: the file-naming settings. Defaults first (no stop confirmation skipped,
    // counter 1); silent when the key cannot be opened (the folder text then stays empty,
    // which the dialogs read as the documents folder); a missing "DocPath" gives
    // "\My Documents\".
    void loadDocSettings();

    // The update hooks of the fan-out and of trace replay, and the log hook of the live
    // link: each appends to the running recording of its kind. A failed write stops that
    // recording and turns its button red at once, and says so once, right after the tick.
    void trackHook(SentenceCode code);
    void traceHook(SentenceCode code, const char* sentence);
    void logHook(const char* bytes, size_t length);

    // Shows the fields' position again in the chosen coordinate format
    // (screenbase/ShownPositions.h), after the display setup changed it; fields the user
    // edited since they were filled keep the user's text.
    void showCoordinateFormat();

    // The full path the next save or recording dialog proposes.
    std::u16string proposedPath() const;

    bool traceRecording() const { return recorder_.isRecording(recording::RecordingKind::Trace); }
    bool trackRecording() const { return recorder_.isRecording(recording::RecordingKind::Track); }
    bool logRecording() const { return recorder_.isRecording(recording::RecordingKind::Log); }

    // The fields show a capture not edited since; a field changed since the last capture,
    // load or save attempt.
    bool positionCaught = false;
    bool positionEdited = false;
    // The GGA texts of the last capture, as received (with their hemisphere letters).
    std::string capturedLat;
    std::string capturedLon;
    std::string capturedSep;
    std::string capturedAlt;
    // Set when that field failed validation, cleared when it passed.
    bool latError = false;
    bool lonError = false;
    bool altError = false;
    bool obsError = false;

    // The position the latitude and longitude fields were last filled with [deg], and the
    // texts they got.
    std::optional<TypedPosition> shownPosition;
    ShownPosition shownTexts;

    recording::DocNaming naming;
    // One per recording button: red stopped, green recording.
    platform::Brush traceBrush;
    platform::Brush trackBrush;
    platform::Brush logBrush;

  protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

  private:
    GoToPanel* goTo_ = nullptr;
    const TraceSetupPanel* traceSetup_ = nullptr;

    void onCatch();
    void onSave();
    void onLoad();
    void onFieldEdited();
    void onTrace() { toggleRecording(recording::RecordingKind::Trace); }
    void onTrack() { toggleRecording(recording::RecordingKind::Track); }
    void onLog() { toggleRecording(recording::RecordingKind::Log); }
    void onMain();
    void onFailureReport();

    // Field validation in the order latitude, longitude, altitude, OBS, stopping at the
    // first failure (that field turns red); the fields that pass are shown again.
    bool validateFields();
    // The latitude and longitude fields read in a format other than DMS (validateFields).
    bool validatePositionFields();
    // Fills the latitude and longitude fields with a position in the chosen format.
    void showPosition(double colat, double west);
    void markField(int id, bool& mark, bool failed);
    // After a confirmed file dialog: counter and folder move on and are stored.
    void confirmNaming(const std::u16string& chosenPath);
    void toggleRecording(recording::RecordingKind kind);
    void showRecordingState(recording::RecordingKind kind);
    void reportFailure(recording::RecordingKind kind, int error);
    // A recording that could not start: which file and why (`error` from Recorder::start).
    void reportStartFailure(recording::RecordingKind kind, const std::u16string& name, int error);
    void handle(recording::WriteResult result);
    platform::Brush& brushOf(recording::RecordingKind kind);

    recording::Recorder recorder_;
    std::optional<recording::RecordingFailure> pendingFailure_;
    // The TrackRecording and TraceRecording slots and the log, while the screen lives.
    gps::ScopedHook trackHook_;
    gps::ScopedHook traceHook_;
    gps::ScopedHook logHook_;
};

}  // namespace marvenna
