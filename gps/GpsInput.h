#pragma once
// The program's GPS input: the one serial link and the one sentence assembler, process-wide
// objects that live for the whole run. Start-up makes them before it creates the port panel
// (the link needs the prompts, which exist only once the platform is built); tear-down ends
// them after the panel is gone. User-interface thread only.
//
// Also the settings side of port names: a port name resolves through the string value of
// that name under the settings key ("COM1:" = "/dev/ttyUSB0"), see platform/io/SerialPort.h.

#include <functional>
#include <optional>
#include <string>

#include "gps/SentenceAssembler.h"
#include "gps/SerialLink.h"
#include "platform/io/SerialPort.h"
#include "platform/widgets/Prompts.h"

namespace marvenna::gps {

// Null outside CreateGpsInput .. DestroyGpsInput.
extern SerialLink* serialLink;
extern SentenceAssembler* sentenceAssembler;

// Makes the link (port names resolved through SettingsPortLookup, errors shown by `prompts`)
// and the assembler, which dispatches through updateFanOut. The reader thread is not started
// yet: the port panel does that when it is set up. Does nothing while they exist.
// `prompts` must outlive DestroyGpsInput.
void CreateGpsInput(platform::Prompts& prompts);
// Stops the link (the reader thread joined, the port closed) and destroys both. Idempotent.
void DestroyGpsInput();

// The hook of the assembler's ticks (SentenceAssembler::setTickHook), for the assembler now
// and for one CreateGpsInput makes later. Empty: none.
void SetPortTickHook(std::function<void()> hook);

// The settings value of the multi-GNSS talkers option: a list like "GN,GL,GA,GB,BD".
inline constexpr char16_t TalkersValue[] = u"Talkers";
// Reads "Talkers" into acceptedTalkers (core/Gnss.h): the talkers it names; empty (only GP,
// the parser as it always was) when the value is missing or empty, when it names no talker
// the option knows, or when the settings key cannot be opened. Names it does not know are
// left out. Called by CreateGpsInput, before any sentence is parsed.
void LoadTalkerSetting();

// The device path stored under `portName` in the settings, or nothing when the settings key
// cannot be opened or holds no such (non-empty) string.
std::optional<std::string> LookUpPortSetting(const std::string& portName);
platform::PortLookup SettingsPortLookup();

// The port name the stored "PortIndex" chooses ("COM1:" when none or out of the list), as
// the port panel will apply it at start-up.
std::string ConfiguredPortName();
// Where ConfiguredPortName() resolves to now (override, settings, default).
std::optional<platform::PortDevice> ConfiguredPortDevice();

}  // namespace marvenna::gps
