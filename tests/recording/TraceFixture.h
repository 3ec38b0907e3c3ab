#pragma once
// The fixture of the Trace screen tests: palette, the Trace screen, the setup screen with the
// trace setup panel, the Navigate screen with the Go-To panel, created as start-up creates them and
// reached through `screens`; a temporary folder holding the settings file, the user's home (with a
// Documents folder) and the files a test writes. Sentences reach the screens through the program's
// fan-out, as the sentence assembler delivers them.

#include <memory>
#include <string>

#include <QColor>

#include "navigation/GoToPanel.h"
#include "navigation/NavigateScreen.h"
#include "recording/TraceScreen.h"
#include "recording/TraceSetupPanel.h"
#include "shell/SetupScreen.h"
#include "tests/support/ScreenInput.h"
#include "tests/support/TempDir.h"

namespace marvenna::testing {

class TraceTest : public ScreenTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The settings file of the test; the documents folder of its user.
    std::string settingsFile() const { return dir.file("settings.ini"); }
    std::string documents() const { return dir.file("home/Documents"); }
    std::string writeFile(const std::string& name, const std::string& bytes);

    // Each line through the parser and the live fan-out, one tick of raw bytes per line.
    void receive(const std::string& lines);
    // The same through trace replay's shorter list (no log).
    void replay(const std::string& lines);

    // Presses the recording button `id`: answers the new-or-append question and chooses
    // `path` in the dialog that follows.
    void startRecording(int id, bool newFile, const std::string& path);
    // Presses it again and answers "Wirklich beenden ?" (when it is asked) with `yes`.
    void stopRecording(int id, bool yes = true);

    void storeNumber(const char16_t* name, uint32_t value);

    test::TempDir dir;
    std::unique_ptr<TraceScreen> trace;
    std::unique_ptr<SetupScreen> setup;
    std::unique_ptr<TraceSetupPanel> traceSetup;
    // The Go-To panel that a capture shows its target on, in its Navigate screen.
    NavModes modes;
    std::unique_ptr<NavigateScreen> goToHost;
    std::unique_ptr<GoToPanel> goTo;

  private:
    std::string formerHome_, formerConfig_;
    bool hadHome_ = false, hadConfig_ = false;
};

// The colour a push button's face (or an edit's inside) is painted with now.
QColor FaceOf(const platform::Dialog& screen, int id);
QColor ToColour(const platform::Brush& brush);
std::u16string Wide(const std::string& utf8);

}  // namespace marvenna::testing
