// The status byte of the print buffer's extended functions in words: the state of a copy, and
// the reason a function was refused.
#pragma once

#include <cstdint>
#include <string>

#include "pc/link/protocol.h"

namespace splc {

// The print buffer's extended functions (AH).
namespace fn {
inline constexpr uint8_t kQuery = 0x80, kPause = 0x81, kResume = 0x82, kReprintPage = 0x83,
                         kReprintDocument = 0x84, kClear = 0x85, kNewDocument = 0x86,
                         kSwitchOff = 0x87, kSwitchOn = 0x88;
}  // namespace fn

// Status byte bits.
namespace status_bits {
inline constexpr uint8_t kDone = 0x80, kSwitchedOff = 0x10, kPageMark = 0x08, kDocMark = 0x04, kState = 0x03;
inline constexpr uint8_t kEmpty = 0, kIdle = 1, kPaused = 2, kPrinting = 3;
}  // namespace status_bits

// "printing, 120 characters waiting", "paused, 35 characters waiting, can reprint the document"...
std::string state_words(uint8_t status, uint16_t waiting);
// Why `function` was refused, from the status byte it answered with.
std::string refusal_reason(uint8_t function, uint8_t status);
// What a failed print call's BIOS status means.
std::string printer_failure(uint8_t bios_status);
// "printer |lpr: ready\n" and, when there was one, "  last error, 12 s ago: ...\n".
std::string printer_lines(const pc::link::PrinterReport& r);
// "printout 3: printing, 2048 of 4096 characters sent, for 12 s, by pid 1234".
std::string printout_words(const pc::link::PrinterReport::Printout& p);

}  // namespace splc
