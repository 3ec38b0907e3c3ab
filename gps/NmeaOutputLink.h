#pragma once
// The program's NMEA output to other programs and autopilots, off unless the settings name a
// target: "NmeaOut" (tcp:PORT, tcp:ADDRESS:PORT, udp:HOST:PORT, serial:DEVICE:BAUD; see
// platform/io/NmeaOutSink.h) and "NmeaOutEcho" (1: the receiver's sentences are passed on as
// they came). While go-to, OBS, route or track navigation is on, every GGA is followed by the
// steering sentences RMB, APB and XTE (gps/NmeaOutput.h); during a replay its GGA and RMC are
// sent as they are, so that a listener follows the replayed flight. It hears the fan-out after
// the screens (a ScopedHook of its share slot), so it sends what they computed for that sentence.
// User-interface thread only; nothing in it waits on a peer.

#include <functional>
#include <optional>
#include <string>

#include "gps/NmeaOutput.h"
#include "gps/UpdateFanOut.h"
#include "platform/widgets/Prompts.h"
#include "platform/io/NmeaOutSink.h"

namespace marvenna::gps {

inline constexpr char16_t NmeaOutValue[] = u"NmeaOut";
inline constexpr char16_t NmeaOutEchoValue[] = u"NmeaOutEcho";

struct NmeaOutputSettings {
    std::string target;  // empty: off
    bool echo = false;
};

// Reads "NmeaOut" and "NmeaOutEcho"; off when the key cannot be opened or holds no target.
NmeaOutputSettings LoadNmeaOutputSettings();

class NmeaOutputLink {
  public:
    // What to steer by, asked on every GGA: nothing while no navigation mode is on.
    using SteeringSource = std::function<std::optional<SteeringSnapshot>()>;

    NmeaOutputLink(UpdateFanOut& fanOut, SteeringSource steering);
    ~NmeaOutputLink();
    NmeaOutputLink(const NmeaOutputLink&) = delete;
    NmeaOutputLink& operator=(const NmeaOutputLink&) = delete;

    // Opens the settings' target and plugs into the fan-out. A target that is malformed or
    // cannot be opened (a port in use) says so once in a box, caption "Error", and the output
    // stays off. Nothing happens for empty settings.
    void start(const NmeaOutputSettings& settings, platform::Prompts& prompts);
    void stop();

    const platform::NmeaOutSink& sink() const { return sink_; }

  private:
    void hear(SentenceCode code, const char* sentence, SentenceSource source);

    UpdateFanOut& fanOut_;
    SteeringSource steering_;
    platform::NmeaOutSink sink_;
    bool echo_ = false;
    ScopedHook hook_;  // the NmeaOutput share slot, while the target is open
};

}  // namespace marvenna::gps
