#pragma once
// The port setup panel (dialog 138), a child of the setup screen: serial port, receiver type
// and baud rate, kept in the settings and applied to the serial link; and the echo of what
// arrives (raw bytes of the last tick, the largest tick, the last sentence). It owns timer
// 151, whose ticks run the sentence assembler whether the panel is shown or not: the
// program's receiver input hangs on this panel's timer by design, not by a wiring left over,
// so the panel is created at start-up like a screen and lives until tear-down. Beside the
// port list it shows the device the chosen port name resolves to.
//
// It reaches the process-wide gps::serialLink and gps::sentenceAssembler (gps/GpsInput.h);
// without them (a test of another screen) it shows and stores, but opens nothing.
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gps/SentenceAssembler.h"
#include "platform/widgets/Dialog.h"
#include "platform/io/SerialPort.h"
#include "resources/PortSetupPanelLayout.h"
#include "screenbase/Palette.h"

namespace marvenna {

class PortPanelStrip;

class PortSetupPanel : public platform::Dialog, public gps::PortEcho {
public:
    explicit PortSetupPanel(platform::Dialog& host);
    ~PortSetupPanel() override;

    // Start-up's port loader: the stored "PortIndex", "BaudIndex" and "MouseIndex" (each
    // missing or out-of-list value keeps its default), shown in the lists, then OpenPort.
    // Also "VerifyChecksums" (missing: off), given to the sentence assembler; while it is on,
    // the panel shows the count of sentences dropped for a wrong checksum beside "NMEA".
    // Without the settings key: an error box, the defaults, and the port is opened all the
    // same. Writes nothing.
    void LoadPortSettings();
    // Writes the applied indices; "can't set preferences! " when that fails.
    void SavePortSettings();
    // The applied settings in the lists (unapplied choices discarded), "initialize" on grey.
    // The setup screen calls it before it shows the panel.
    void ShowCurrentSettings();

    // The applied selections, as list indices, and the applied port entry ("COM1:").
    int32_t portIndex = 1;
    int32_t baudIndex = 1;
    int32_t receiverIndex = 0;
    std::u16string portName = u"COM1:";
    // Grey normally, green after a choice that is not applied yet.
    const Palette::BrushObject* buttonBrush = &palette.GreyBrush;

    // The applied baud rate [bit/s].
    int32_t baudRate() const;
    // The text beside the port list for the port list's current entry.
    std::u16string deviceText() const;

    // gps::PortEcho: the echo controls 1045, 1046 and 1108.
    bool visible() const override { return isVisible(); }
    void showLastSentence(std::string_view sentence) override;
    void showRawEcho(std::string_view rawBytes) override;
    void showEchoMax(int32_t echoMax) override;
    void showChecksumErrors(uint64_t count) override;

    // The count of wrong checksums as shown, and whether it is shown (only while verifying).
    std::u16string checksumErrorsText() const;
    bool checksumErrorsShown() const;

    // What the device text says for a port that resolves to `device`: the path without its
    // "/dev/" ("ttyUSB0", "pts/3"), "-" for none, the source of a network one ("gpsd
    // localhost:2947", "tcp 127.0.0.1:10110"). For a network source the text stands in place
    // of the receiver type and baud rate lists, which do not apply to it.
    static std::u16string DeviceText(const std::optional<platform::PortDevice>& device);

protected:
    void onInit() override;
    const platform::MessageMapBase* messageMap() const override;
    platform::ControlColours colours(int controlId) override;

private:
    void onPortChosen();
    void onBaudChosen();
    void onReceiverChosen();
    void onInitialize();
    void onAssemblerTick();

    void selectApplied();
    void choiceMade(int listId, int32_t appliedIndex);
    void setButton(const Palette::BrushObject& brush, const char16_t* caption);
    void openPort();
    void showDevice();
    void showChecksumLabel();

    std::unique_ptr<PortPanelStrip> deviceLabel_;
    std::unique_ptr<PortPanelStrip> checksumLabel_;
    bool attached_ = false;  // echo and timer 151 of the assembler are ours
};

}  // namespace marvenna
