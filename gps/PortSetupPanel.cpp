#include "gps/PortSetupPanel.h"

#include "core/Windows1252.h"
#include "gps/GpsInput.h"
#include "gps/PortChoices.h"
#include "gps/SerialLink.h"
#include "platform/widgets/MessageMap.h"
#include "platform/io/NetSource.h"
#include "platform/io/Registry.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/SettingsSave.h"
#include "resources/DialogFonts.h"

namespace marvenna {

namespace ids = resources::portsetuppanel;

namespace {

constexpr char16_t InitializeCaption[] = u"initialize";
constexpr char16_t UpdateCaption[] = u"update";

// The device text sits in the free room of the button row, under the port list and left
// of "initialize" [dialog units of the panel].
constexpr int DeviceX = 8, DeviceY = 46, DeviceWidth = 37, DeviceHeight = 12;
// A network source takes the place of the receiver type and baud rate lists beside the port
// list instead: they do not apply to it, and its text needs the room.
constexpr int NetDeviceX = 47, NetDeviceY = 36, NetDeviceWidth = 84;
constexpr int DeviceTextId = 1;
constexpr resources::ControlLayout DeviceControls[] = {
    {DeviceTextId, resources::ControlKind::Label, "", 0, 0, DeviceWidth, DeviceHeight,
     resources::StyleNone},
};
// Not one of the program's dialogs: a strip of the port panel, sized and placed by it.
constexpr resources::ScreenLayout DeviceLayout{0, "", DeviceWidth, DeviceHeight,
                                               resources::System10, DeviceControls};
// While checksums are verified, their count sits right of the "NMEA" label, above the
// sentence edit.
constexpr int ChecksumX = 34, ChecksumY = 82, ChecksumWidth = 97, ChecksumHeight = 9;
constexpr char16_t ChecksumErrorsCaption[] = u"Wrong checksums: ";

void ShowError(const char16_t* text) {
    platform::Services::prompts().messageBox(text, u"Error", platform::BoxStyle::OkForeground);
}

}  // namespace

// A text of the panel that its layout has no control for (the device beside the port list,
// the count of wrong checksums): a label on a strip of the panel's own blue.
class PortPanelStrip final : public platform::Dialog {
public:
    explicit PortPanelStrip(PortSetupPanel& host) : Dialog(DeviceLayout, &host) {}
    void setLine(const std::u16string& text) { setText(DeviceTextId, text); }
    std::u16string line() const { return getText(DeviceTextId); }
    // Moves the strip and its label to `x`, `y`, `width` x `height` pixels of the panel.
    void place(int x, int y, int width, int height) {
        move(x, y, width, height);
        moveControl(DeviceTextId, 0, 0, width, height);
    }

protected:
    // Only the background is coloured here; empty colours are returned for the label itself.
    platform::ControlColours colours(int controlId) override {
        if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
        return {};
    }
};

PortSetupPanel::PortSetupPanel(platform::Dialog& host)
    : Dialog(resources::PortSetupPanelLayout, &host) {}

PortSetupPanel::~PortSetupPanel() {
    // The assembler holds a pointer to this panel for its echo and timer, so both ties are cut
    // before the panel goes. attached_ is set only in onInit(), and the pointer is null if the
    // assembler was destroyed earlier.
    if (attached_ && gps::sentenceAssembler != nullptr) {
        gps::sentenceAssembler->setEcho(nullptr);
        gps::sentenceAssembler->detachTimer();
    }
}

const platform::MessageMapBase* PortSetupPanel::messageMap() const {
    using namespace platform;
    // Static, so the table is built once, at the first call, and shared by all panels; it holds
    // member pointers, not a panel.
    static const MessageMap<PortSetupPanel> map{
        OnSelectionChange(ids::PortList, &PortSetupPanel::onPortChosen),
        OnSelectionChange(ids::BaudList, &PortSetupPanel::onBaudChosen),
        OnSelectionChange(ids::ReceiverList, &PortSetupPanel::onReceiverChosen),
        OnCommand(ids::InitializeButton, &PortSetupPanel::onInitialize),
        OnTimer(gps::AssemblerTimerId, &PortSetupPanel::onAssemblerTick),
    };
    return &map;
}

void PortSetupPanel::onInit() {
    for (const char* name : gps::PortNames) comboAdd(ids::PortList, FromWindows1252(name));
    for (const char* name : gps::ReceiverTypeNames) {
        comboAdd(ids::ReceiverList, FromWindows1252(name));
    }
    for (int32_t rate : gps::BaudRates) {
        comboAdd(ids::BaudList, FromWindows1252(std::to_string(rate)));
    }
    selectApplied();
    buttonBrush = &palette.GreyBrush;

    deviceLabel_ = std::make_unique<PortPanelStrip>(*this);
    deviceLabel_->create();
    deviceLabel_->show();
    showDevice();
    checksumLabel_ = std::make_unique<PortPanelStrip>(*this);
    checksumLabel_->create();
    checksumLabel_->place(unitsToPixelsX(ChecksumX), unitsToPixelsY(ChecksumY),
                          unitsToPixelsX(ChecksumWidth), unitsToPixelsY(ChecksumHeight));
    showChecksumLabel();

    if (gps::sentenceAssembler != nullptr) {
        gps::sentenceAssembler->setEcho(this);
        gps::sentenceAssembler->attachTimer(platform::Services::timers(), *this);
        attached_ = true;
    }
    if (gps::serialLink != nullptr) gps::serialLink->StartReaderThread();
}

platform::ControlColours PortSetupPanel::colours(int controlId) {
    if (controlId == platform::BackgroundId) return {palette.BlueBrush.brush, {}, {}};
    // The button's colour follows the pointer, so setButton() changes it by pointing elsewhere and
    // repainting.
    if (controlId == ids::InitializeButton) return {buttonBrush->brush, {}, {}};
    return {};
}

// baudIndex must lie within 0 to 5, which StoredIndexOr ensures for a loaded value; index 1 gives
// 4800.
int32_t PortSetupPanel::baudRate() const { return gps::BaudRates[baudIndex]; }

void PortSetupPanel::LoadPortSettings() {
    portIndex = gps::DefaultPortIndex;
    baudIndex = gps::DefaultBaudIndex;
    receiverIndex = gps::DefaultReceiverIndex;
    bool verify = false;
    platform::RegistryKey key;
    if (!key.open()) {
        ShowError(u"can't get preferences! default setup");
    } else {
        // A file that makes no sense is said once for the run, by whichever loader is first.
        if (key.takeUnreadableNotice())
            ShowError(u"can't get preferences! default setup");
        baudIndex = gps::StoredIndexOr(key.readNumber(gps::BaudIndexValue), gps::BaudRateCount,
                                       gps::DefaultBaudIndex);
        portIndex = gps::StoredIndexOr(key.readNumber(gps::PortIndexValue), gps::PortCount,
                                       gps::DefaultPortIndex);
        receiverIndex = gps::StoredIndexOr(key.readNumber(gps::ReceiverIndexValue),
                                           gps::ReceiverTypeCount, gps::DefaultReceiverIndex);
        verify = key.readNumber(gps::VerifyChecksumsValue).value_or(0) != 0;
        key.close();
    }
    if (gps::sentenceAssembler != nullptr)
        gps::sentenceAssembler->setVerifyChecksums(verify);
    showChecksumLabel();
    selectApplied();
    openPort();
}

void PortSetupPanel::SavePortSettings() {
    // The indices are list positions, never negative. A write that did not reach the file
    // would come back as the old choice next time: said.
    platform::SettingsSave save;
    save.number(gps::BaudIndexValue, static_cast<uint32_t>(baudIndex))
        .number(gps::PortIndexValue, static_cast<uint32_t>(portIndex))
        .number(gps::ReceiverIndexValue, static_cast<uint32_t>(receiverIndex))
        .finish();
}

// Drops choices that were made in the lists but never applied: the selections go back to the
// applied indices and the button to its resting look.
void PortSetupPanel::ShowCurrentSettings() {
    selectApplied();
    setButton(palette.GreyBrush, InitializeCaption);
}

void PortSetupPanel::selectApplied() {
    comboSelect(ids::PortList, portIndex);
    portName = comboItem(ids::PortList, portIndex);
    comboSelect(ids::BaudList, baudIndex);
    comboSelect(ids::ReceiverList, receiverIndex);
    showDevice();
}

// The device shown follows the selection at once, before the choice is applied; portIndex and
// portName change only in onInitialize().
void PortSetupPanel::onPortChosen() {
    choiceMade(ids::PortList, portIndex);
    showDevice();
}

void PortSetupPanel::onBaudChosen() { choiceMade(ids::BaudList, baudIndex); }

void PortSetupPanel::onReceiverChosen() { choiceMade(ids::ReceiverList, receiverIndex); }

// With 4800 applied (index 1), choosing 19200 (index 3) turns the button green; going back to 4800
// leaves it green until the choices are applied or ShowCurrentSettings() is called.
void PortSetupPanel::choiceMade(int listId, int32_t appliedIndex) {
    // Choosing the applied entry again leaves an earlier "update" standing.
    if (comboSelection(listId) != appliedIndex) setButton(palette.GreenBrush, UpdateCaption);
}

void PortSetupPanel::onInitialize() {
    // A negative selection means that nothing is selected; the applied value then stays as it is.
    // The same holds for the two lists below.
    if (const int baud = comboSelection(ids::BaudList); baud >= 0) baudIndex = baud;
    if (const int port = comboSelection(ids::PortList); port >= 0) {
        portIndex = port;
        portName = comboItem(ids::PortList, port);
    }
    if (const int receiver = comboSelection(ids::ReceiverList); receiver >= 0) {
        receiverIndex = receiver;
    }
    // A failed save shows its message and returns here, so the port is still opened with the new
    // choices for this run.
    SavePortSettings();
    openPort();
    setButton(palette.GreyBrush, InitializeCaption);
}

void PortSetupPanel::setButton(const Palette::BrushObject& brush, const char16_t* caption) {
    // Only the address is kept, so the brush must outlive its use by colours(); callers pass
    // members of palette, not temporaries.
    buttonBrush = &brush;
    setText(ids::InitializeButton, caption);
    repaintControl(ids::InitializeButton);
}

void PortSetupPanel::openPort() {
    if (gps::serialLink == nullptr) return;
    // The link gets the rate itself, not its list position, but the receiver type as an index.
    gps::serialLink->OpenPort(ToWindows1252(portName), baudRate(), receiverIndex);
}

void PortSetupPanel::onAssemblerTick() {
    if (gps::sentenceAssembler != nullptr) gps::sentenceAssembler->tick();
}

std::u16string PortSetupPanel::DeviceText(const std::optional<platform::PortDevice>& device) {
    if (!device || device->path.empty()) return u"-";
    // Tested before the folder is cut off, so a network source appears as its description and not
    // as a path.
    if (std::optional<platform::NetAddress> source = platform::ParseNetAddress(device->path)) {
        return FromWindows1252(platform::DescribeNetAddress(*source));
    }
    std::string_view path = device->path;
    constexpr std::string_view devFolder = "/dev/";
    // "/dev/ttyUSB0" becomes "ttyUSB0". A bare "/dev/" stays whole, since cutting it would leave
    // an empty text, and a path outside that folder is shown in full.
    if (path.substr(0, devFolder.size()) == devFolder && path.size() > devFolder.size()) {
        path.remove_prefix(devFolder.size());
    }
    return FromWindows1252(path);
}

std::u16string PortSetupPanel::deviceText() const {
    return deviceLabel_ ? deviceLabel_->line() : std::u16string();
}

void PortSetupPanel::showDevice() {
    if (!deviceLabel_) return;
    const int selected = comboSelection(ids::PortList);
    const std::string name = ToWindows1252(comboItem(ids::PortList, selected));
    const std::optional<platform::PortDevice> device =
        platform::ResolvePortDevice(name, gps::SettingsPortLookup());
    if (device && platform::ParseNetAddress(device->path)) {
        deviceLabel_->move(unitsToPixelsX(NetDeviceX), unitsToPixelsY(NetDeviceY),
                           unitsToPixelsX(NetDeviceWidth), unitsToPixelsY(DeviceHeight));
        hideControl(ids::ReceiverList);
        hideControl(ids::BaudList);
    } else {
        deviceLabel_->move(unitsToPixelsX(DeviceX), unitsToPixelsY(DeviceY),
                           unitsToPixelsX(DeviceWidth), unitsToPixelsY(DeviceHeight));
        showControl(ids::ReceiverList);
        showControl(ids::BaudList);
    }
    const platform::PixelRect strip = deviceLabel_->rect();
    deviceLabel_->moveControl(DeviceTextId, 0, 0, strip.width, strip.height);
    deviceLabel_->setLine(DeviceText(device));
}

void PortSetupPanel::showChecksumLabel() {
    if (!checksumLabel_) return;
    const bool verifying =
        gps::sentenceAssembler != nullptr && gps::sentenceAssembler->verifyChecksums();
    if (!verifying) {
        checksumLabel_->hide();
        return;
    }
    showChecksumErrors(gps::sentenceAssembler->checksumDropped());
    checksumLabel_->show();
}

void PortSetupPanel::showChecksumErrors(uint64_t count) {
    if (checksumLabel_)
        checksumLabel_->setLine(ChecksumErrorsCaption + FromWindows1252(std::to_string(count)));
}

std::u16string PortSetupPanel::checksumErrorsText() const {
    return checksumLabel_ ? checksumLabel_->line() : std::u16string();
}

bool PortSetupPanel::checksumErrorsShown() const {
    return checksumLabel_ && checksumLabel_->isVisible();
}

void PortSetupPanel::showLastSentence(std::string_view sentence) {
    setText(ids::SentenceEdit, FromWindows1252(sentence));
}

// Without a zero byte, find() gives npos and substr() takes everything; with bytes "AB", zero,
// "CD", only "AB" is shown.
void PortSetupPanel::showRawEcho(std::string_view rawBytes) {
    // The edit shows the tick's bytes as a text: up to a zero byte the receiver may have sent.
    setText(ids::RawEdit, FromWindows1252(rawBytes.substr(0, rawBytes.find('\0'))));
}

void PortSetupPanel::showEchoMax(int32_t echoMax) { setInt(ids::EchoMaxLabel, echoMax, true); }

}  // namespace marvenna
