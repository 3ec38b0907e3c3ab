/*
 * Feeds a configured output target from the sentence fan-out. Starting opens the sink first and
 * then hooks into the fan-out; from then on each sentence heard services the sink, may be passed
 * on, and on a GGA may be followed by steering sentences. Stopping undoes this in reverse order.
 */
#include "gps/NmeaOutputLink.h"

#include <cstring>

#include "core/Windows1252.h"
#include "platform/io/Registry.h"

namespace marvenna::gps {

NmeaOutputSettings LoadNmeaOutputSettings() {
    NmeaOutputSettings settings;
    platform::RegistryKey key;
    if (!key.open())
        return settings;
    if (const std::optional<std::u16string> target = key.readString(NmeaOutValue))
        settings.target = ToUtf8(*target);
    // Only the exact value 1 turns the echo on; a missing value or any other number leaves it off.
    settings.echo = key.readNumber(NmeaOutEchoValue).value_or(0) == 1;
    key.close();
    return settings;
}

NmeaOutputLink::NmeaOutputLink(UpdateFanOut& fanOut, SteeringSource steering)
    : fanOut_(fanOut), steering_(std::move(steering)) {}

NmeaOutputLink::~NmeaOutputLink() {
    stop();
}

void NmeaOutputLink::start(const NmeaOutputSettings& settings, platform::Prompts& prompts) {
    // An earlier target is closed first, so a restart with empty or bad settings leaves the output
    // off.
    stop();
    if (settings.target.empty())
        return;
    const std::u16string shown = ShownFileName(WideFileName(settings.target));
    const std::optional<platform::OutputTarget> target =
        platform::ParseOutputTarget(settings.target);
    if (!target) {
        prompts.messageBox(u"NMEA output: no such target: " + shown, u"Error",
                           platform::BoxStyle::OkForeground);
        return;
    }
    if (!sink_.open(*target)) {
        prompts.messageBox(
            u"NMEA output: can't open " + shown + u": " + FromWindows1252(sink_.errorText()),
            u"Error", platform::BoxStyle::OkForeground);
        return;
    }
    echo_ = settings.echo;
    // Plugged in last, once the sink is open and the echo choice is set. The callback holds
    // `this`, so the hook must not outlive the link.
    hook_ = ScopedHook(fanOut_, ShareSlot::NmeaOutput,
                       [this](SentenceCode code, const char* sentence, SentenceSource source) {
                           hear(code, sentence, source);
                       });
}

void NmeaOutputLink::stop() {
    if (!sink_.isOpen())
        return;
    // Unhooked before the sink closes, so that no sentence reaches a closed sink.
    hook_.reset();
    sink_.close();
}

void NmeaOutputLink::hear(SentenceCode code, const char* sentence, SentenceSource source) {
    sink_.service();
    const std::string_view line(sentence, std::strlen(sentence));
    const bool fix = code == SentenceCode::Gga || code == SentenceCode::Rmc;
    // The echo setting governs receiver sentences only; a replay's GGA and RMC go out regardless
    // of it.
    if ((source == SentenceSource::Receiver && echo_) || (source == SentenceSource::Replay && fix))
        sink_.send(line);
    if (code != SentenceCode::Gga || !steering_)
        return;
    if (const std::optional<SteeringSnapshot> s = steering_())
        sink_.send(RmbSentence(*s) + ApbSentence(*s) + XteSentence(*s));
}

}  // namespace marvenna::gps
