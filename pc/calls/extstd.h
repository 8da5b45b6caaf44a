// The suite's convention between resident programs and their callers: interrupt 11h with the
// marker in AX and BX, a function number in CX, and DS:SI at a text that begins with the
// signature. A resident program asked for by name answers presence by returning the marker in CX;
// with none answering, the BIOS equipment service leaves CX as it was.
#pragma once

#include <cstdint>

namespace pc {

// Our choice of value ('X', 'T' in memory order); every program of the suite uses this one.
inline constexpr uint16_t kExtstdMarker = 0x5458;
inline constexpr char kExtstdSignature[] = "EXTSTD";

namespace extstd {
inline constexpr uint16_t kPresence = 0x01;        // answered with the marker in CX
inline constexpr uint16_t kFeedBegins = 0x20;      // the print buffer starts a feeding pass
inline constexpr uint16_t kFeedEnded = 0x21;       // ... and has ended it
inline constexpr uint16_t kDirectoryArea = 0x22;   // the resident directory's area
}  // namespace extstd

}  // namespace pc
