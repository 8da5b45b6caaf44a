// The resident part's three interrupt handlers. Each is a native entry in a copy's code area;
// it finds its copy from the address it was entered at and keeps all state in the SpoolBlock.
#pragma once

#include <cstdint>

#include "pc/machine/machine.h"
#include "spl/spool_block.h"

namespace spl {

// Interrupt 17h: the buffered printer's service, its extended functions, and every other call
// passed to the previous handler.
void printer_handler(pc::Machine& m, pc::Regs& r, pc::FarPtr entry);
// Interrupt 08h: the previous timer handler, then a feeding pass.
void timer_handler(pc::Machine& m, pc::Regs& r, pc::FarPtr entry);
// Interrupt 09h: the hot keys Alt-LeftShift-X and Alt-LeftShift-B, taken out of the stream.
void keyboard_handler(pc::Machine& m, pc::Regs& r, pc::FarPtr entry);

// Extended functions of the printer service (AH).
namespace fn {
inline constexpr uint8_t kQuery = 0x80, kPause = 0x81, kResume = 0x82, kReprintPage = 0x83,
                         kReprintDocument = 0x84, kClear = 0x85, kNewDocument = 0x86,
                         kSwitchOff = 0x87, kSwitchOn = 0x88, kBufferAddress = 0xC8;
}  // namespace fn

// Printer status bytes the buffer answers with or waits for.
namespace printer_status {
inline constexpr uint8_t kReady = 0x90;         // not busy, selected
inline constexpr uint8_t kReadyNoPaper = 0xB0;  // the feeder takes this for ready as well
inline constexpr uint8_t kBusy = 0x10;          // busy, selected
inline constexpr uint8_t kIoError = 0x08;
inline constexpr uint8_t kNotBusy = 0x80;
}  // namespace printer_status

inline constexpr uint8_t kFormFeed = 0x0C;

}  // namespace spl
