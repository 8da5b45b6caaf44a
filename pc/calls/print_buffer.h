// The print buffer's side of the printer service: the extended functions a program asks a
// resident print buffer for through interrupt 17h (AH 80h and above), and the status byte they
// answer with in AH.
#pragma once

#include <cstdint>

namespace pc::print_buffer {

// Extended functions (AH).
namespace fn {
inline constexpr uint8_t kQuery = 0x80, kPause = 0x81, kResume = 0x82, kReprintPage = 0x83, kReprintDocument = 0x84,
                         kClear = 0x85, kNewDocument = 0x86, kSwitchOff = 0x87, kSwitchOn = 0x88, kBufferAddress = 0xC8;
}  // namespace fn

// Bits of the status byte.
namespace status_bits {
inline constexpr uint8_t kDone = 0x80;         // the function was carried out
inline constexpr uint8_t kSwitchedOff = 0x10;  // buffering is switched off
inline constexpr uint8_t kPageMark = 0x08;     // the page can be reprinted
inline constexpr uint8_t kDocMark = 0x04;      // the document can be reprinted
inline constexpr uint8_t kState = 0x03;        // one of the four states below
inline constexpr uint8_t kEmpty = 0, kIdle = 1, kPaused = 2, kPrinting = 3;
}  // namespace status_bits

}  // namespace pc::print_buffer
