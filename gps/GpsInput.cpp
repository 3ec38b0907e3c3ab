#include "gps/GpsInput.h"

#include <memory>

#include "core/Windows1252.h"
#include "gps/PortChoices.h"
#include "gps/UpdateFanOut.h"
#include "platform/Registry.h"

namespace marvenna::gps {

namespace {

std::unique_ptr<SerialLink> theLink;
std::unique_ptr<SentenceAssembler> theAssembler;

// A device path as the file system takes it: the settings keep strings as UTF-16.
std::string Utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[++i]) - 0xDC00);
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

SerialLink* serialLink = nullptr;
SentenceAssembler* sentenceAssembler = nullptr;

void CreateGpsInput(platform::Prompts& prompts) {
    if (theLink) return;
    theLink = std::make_unique<SerialLink>(prompts, SettingsPortLookup());
    theAssembler = std::make_unique<SentenceAssembler>(*theLink, updateFanOut);
    serialLink = theLink.get();
    sentenceAssembler = theAssembler.get();
}

void DestroyGpsInput() {
    if (theLink) theLink->StopLink();
    serialLink = nullptr;
    sentenceAssembler = nullptr;
    theAssembler.reset();  // before the link it listens to
    theLink.reset();
}

std::optional<std::string> LookUpPortSetting(const std::string& portName) {
    platform::RegistryKey key;
    if (!key.open()) return std::nullopt;
    std::optional<std::u16string> stored = key.readString(FromWindows1252(portName));
    key.close();
    if (!stored || stored->empty()) return std::nullopt;
    return Utf8(*stored);
}

platform::PortLookup SettingsPortLookup() { return &LookUpPortSetting; }

std::string ConfiguredPortName() {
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
