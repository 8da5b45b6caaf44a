// The resident part's three interrupt handlers. Each is a native entry in a copy's code area;
// it finds its copy from the address it was entered at and keeps all state in the SpoolBlock.
#pragma once

#include <cstdint>

#include "pc/calls/print_buffer.h"
#include "pc/calls/printer_status.h"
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

namespace fn = pc::print_buffer::fn;
namespace status_bits = pc::print_buffer::status_bits;
// The printer status bytes the buffer answers with or waits for (the feeder takes ready without
// paper for ready as well).
namespace printer_status = pc::printer_bits;

inline constexpr uint8_t kFormFeed = 0x0C;

}  // namespace spl
