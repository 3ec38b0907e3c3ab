/*
 * Owns the link and the assembler in file-local pointers and publishes them as plain globals for
 * the rest of the program. Creation runs from talkers to link to assembler, because the assembler
 * is built on the link; destruction runs the other way. The settings functions open the key afresh
 * on each call, so they keep no copy that could grow stale.
 */
#include "gps/GpsInput.h"

#include <memory>

#include "core/Gnss.h"
#include "core/Windows1252.h"
#include "gps/PortChoices.h"
#include "gps/UpdateFanOut.h"
#include "platform/io/Registry.h"

namespace marvenna::gps {

namespace {

// Declared before theAssembler: statics are destroyed in reverse order, so at program exit too the
// assembler goes before its link.
std::unique_ptr<SerialLink> theLink;
std::unique_ptr<SentenceAssembler> theAssembler;
std::function<void()> theTickHook;

}  // namespace

SerialLink* serialLink = nullptr;
SentenceAssembler* sentenceAssembler = nullptr;

void CreateGpsInput(platform::Prompts& prompts) {
    if (theLink)
        return;
    LoadTalkerSetting();
    theLink = std::make_unique<SerialLink>(prompts, SettingsPortLookup());
    theAssembler = std::make_unique<SentenceAssembler>(*theLink, updateFanOut);
    theAssembler->setTickHook(theTickHook);
    serialLink = theLink.get();
    sentenceAssembler = theAssembler.get();
}

void DestroyGpsInput() {
    // The link is stopped while the assembler still exists, and the globals are nulled before the
    // objects behind them go.
    if (theLink)
        theLink->StopLink();
    serialLink = nullptr;
    sentenceAssembler = nullptr;
    theAssembler.reset();  // before the link it listens to
    theLink.reset();
}

void SetPortTickHook(std::function<void()> hook) {
    theTickHook = std::move(hook);
    if (theAssembler)
        theAssembler->setTickHook(theTickHook);
}

std::optional<std::string> LookUpPortSetting(const std::string& portName) {
    platform::RegistryKey key;
    if (!key.open())
        return std::nullopt;
    std::optional<std::u16string> stored = key.readString(FromWindows1252(portName));
    key.close();
    if (!stored || stored->empty())
        return std::nullopt;
    // Bytes of the file that are no UTF-8 come back as they were (ToUtf8 keeps them).
    return ToUtf8(*stored);
}

platform::PortLookup SettingsPortLookup() {
    return &LookUpPortSetting;
}

void LoadTalkerSetting() {
    // Emptied first, so that an early return leaves no talkers from a previous load.
    acceptedTalkers = TalkerSet{};
    platform::RegistryKey key;
    if (!key.open())
        return;
    std::optional<std::u16string> stored = key.readString(TalkersValue);
    key.close();
    if (stored)
        acceptedTalkers = ParseTalkerList(ToUtf8(*stored));
}

std::string ConfiguredPortName() {
    // Stays empty when the key cannot be opened, so that case and a missing value both end at
    // DefaultPortIndex.
    std::optional<uint32_t> stored;
    platform::RegistryKey key;
    if (key.open()) {
        stored = key.readNumber(PortIndexValue);
        key.close();
    }
    return PortNames[StoredIndexOr(stored, PortCount, DefaultPortIndex)];
}

std::optional<platform::PortDevice> ConfiguredPortDevice() {
    return platform::ResolvePortDevice(ConfiguredPortName(), SettingsPortLookup());
}

}  // namespace marvenna::gps
