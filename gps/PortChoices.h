#pragma once
// What the port panel offers in its three lists, the settings values it keeps the applied
// choice in, and their defaults. No Qt; shared by the panel and the program's options.

#include <cstdint>
#include <optional>

namespace marvenna::gps {

// The port list, by portIndex. The list is sorted, and these are in sorted order already.
inline constexpr const char* PortNames[] = {
    "COM0:", "COM1:", "COM2:", "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:"};
inline constexpr int32_t PortCount = 9;
// The baud rate list, by baudIndex [bit/s].
inline constexpr int32_t BaudRates[] = {2400, 4800, 9600, 19200, 38400, 57600};
inline constexpr int32_t BaudRateCount = 6;
// The receiver type list is ReceiverTypeNames of SerialLink.h, by receiverIndex.

// First start: "COM1:", 4800 baud, "H 204S".
inline constexpr int32_t DefaultPortIndex = 1;
inline constexpr int32_t DefaultBaudIndex = 1;
inline constexpr int32_t DefaultReceiverIndex = 0;

// 32-bit numbers under the settings key.
inline constexpr char16_t PortIndexValue[] = u"PortIndex";
inline constexpr char16_t BaudIndexValue[] = u"BaudIndex";
inline constexpr char16_t ReceiverIndexValue[] = u"MouseIndex";
// Non-zero: a received sentence whose checksum is there and wrong is dropped and counted (see
// SentenceAssembler::setVerifyChecksums). Missing or 0: every sentence is read. Never written
// by the program: the user sets it in the settings file.
inline constexpr char16_t VerifyChecksumsValue[] = u"VerifyChecksums";

// A stored list index, or `fallback` when nothing is stored or the number is no index of a
// list of `count` entries (a value written by another version, or by hand).
constexpr int32_t StoredIndexOr(std::optional<uint32_t> stored, int32_t count, int32_t fallback) {
    if (!stored || *stored >= static_cast<uint32_t>(count))
        return fallback;
    return static_cast<int32_t>(*stored);
}

}  // namespace marvenna::gps
