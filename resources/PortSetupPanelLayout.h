#pragma once
// Port setup panel (dialog 138), a child of the setup screen: serial port, receiver type and
// baud rate, and the echo of what arrives.

#include "resources/Layout.h"

namespace marvenna::resources::portsetuppanel {

inline constexpr int ResourceId = 138;

inline constexpr int PortList = 1078;          // port names
inline constexpr int ReceiverList = 1080;      // receiver types
inline constexpr int BaudList = 1079;          // baud rates
inline constexpr int InitializeButton = 1105;  // apply, store and reopen the port
inline constexpr int EchoMaxLabel = 1108;      // largest tick so far [bytes]
inline constexpr int RawEdit = 1046;           // raw bytes of the last tick
inline constexpr int SentenceEdit = 1045;      // last complete sentence

}  // namespace marvenna::resources::portsetuppanel

namespace marvenna::resources {
extern const ScreenLayout PortSetupPanelLayout;
}  // namespace marvenna::resources
