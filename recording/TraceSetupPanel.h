#pragma once
// The trace setup panel (dialog 141), a child of the setup screen: which sentence types go
// into a trace file (GGA and RMC at every start), and, while it is shown, the latest
// sentence of each type as its check box's caption.

#include "core/SentenceParser.h"
#include "gps/UpdateFanOut.h"
#include "platform/widgets/Dialog.h"
#include "recording/TraceFilter.h"

namespace marvenna {

class TraceSetupPanel : public platform::Dialog {
  public:
    explicit TraceSetupPanel(platform::Dialog& host);
    ~TraceSetupPanel() override;

    // The update hook: while the panel is visible, a receiver sentence becomes the caption
    // of its type's check box (its line end left off, the caption being one line).
    void update(SentenceCode code, const char* sentence);

    // Read by the trace recording of the Trace screen.
    recording::TraceFilter filter;

  protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

  private:
    void onGga() { filter.toggle(SentenceCode::Gga); }
    void onRmc() { filter.toggle(SentenceCode::Rmc); }
    void onGsa() { filter.toggle(SentenceCode::Gsa); }
    void onGsv() { filter.toggle(SentenceCode::Gsv); }
    void onVtg() { filter.toggle(SentenceCode::Vtg); }
    void onOk() {}

    gps::ScopedHook hook_;  // the TraceSetup slot, while the panel lives
};

}  // namespace marvenna
