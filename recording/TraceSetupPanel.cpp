/*
 * Keeps the choice of sentence types for trace files and mirrors incoming sentences in the check
 * boxes. One table pairs sentence codes with box ids: setup reads it to show the filter, and the
 * update hook to find the caption to replace. Clicks reach the filter flags through the message
 * map.
 */
#include "recording/TraceSetupPanel.h"

#include <cstring>
#include <string_view>

#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "platform/widgets/MessageMap.h"
#include "resources/TraceSetupPanelLayout.h"
#include "screenbase/Palette.h"

namespace marvenna {

namespace ids = resources::tracesetuppanel;

namespace {

struct TypeBox {
    SentenceCode code;
    int id;
};
constexpr TypeBox TypeBoxes[] = {
    {SentenceCode::Gga, ids::GgaCheckBox}, {SentenceCode::Rmc, ids::RmcCheckBox},
    {SentenceCode::Gsa, ids::GsaCheckBox}, {SentenceCode::Gsv, ids::GsvCheckBox},
    {SentenceCode::Vtg, ids::VtgCheckBox},
};

}  // namespace

TraceSetupPanel::TraceSetupPanel(platform::Dialog& host)
    : Dialog(resources::TraceSetupPanelLayout, &host) {
    hook_ = gps::ScopedHook(
        gps::updateFanOut, gps::UpdateHookSlot::TraceSetup,
        [this](SentenceCode code, const char* sentence) { update(code, sentence); });
}

TraceSetupPanel::~TraceSetupPanel() = default;

const platform::MessageMapBase* TraceSetupPanel::messageMap() const {
    using namespace platform;
    static const MessageMap<TraceSetupPanel> map{
        OnCheckClick(ids::GgaCheckBox, &TraceSetupPanel::onGga),
        OnCheckClick(ids::RmcCheckBox, &TraceSetupPanel::onRmc),
        OnCheckClick(ids::GsaCheckBox, &TraceSetupPanel::onGsa),
        OnCheckClick(ids::GsvCheckBox, &TraceSetupPanel::onGsv),
        OnCheckClick(ids::VtgCheckBox, &TraceSetupPanel::onVtg),
        OnCommand(OkCommand, &TraceSetupPanel::onOk),
    };
    return &map;
}

void TraceSetupPanel::onInit() {
    // Setup puts a default filter in place of earlier choices, then sets the boxes from it. A
    // click toggles its flag without reading the box, so the two must start out equal.
    filter = recording::TraceFilter{};
    for (const TypeBox& box : TypeBoxes) setCheck(box.id, *filter.flagOf(box.code));
}

platform::ControlColours TraceSetupPanel::colours(int controlId) {
    if (controlId == platform::BackgroundId)
        return {palette.BlueBrush.brush, {}, {}};
    return {};
}

void TraceSetupPanel::update(SentenceCode code, const char* sentence) {
    if (sentence == nullptr || !isVisible())
        return;
    for (const TypeBox& box : TypeBoxes) {
        if (box.code != code)
            continue;
        // The view trims line ends without touching the caller's buffer: a sentence ending in
        // "\r\n" loses two characters. The empty test must come first, since back() needs at least
        // one character.
        std::string_view text(sentence, std::strlen(sentence));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        setText(box.id, FromWindows1252(text));
        return;
    }
}

}  // namespace marvenna
