// How the library reaches display memory: the access descriptor asked afresh for every operation,
// the colour adapter's retrace waits, and the update call of a multitasking environment's shadow
// buffer.
#pragma once

#include <cstdint>

#include "pc/machine/machine.h"
#include "pc/machine/regs.h"
#include "screen/screen.h"

namespace screen {

enum AccessMethod : uint8_t {
  kPlainAccess = 0,    // write display memory as it is
  kShadowAccess = 1,   // a multitasking environment's shadow buffer
  kRetraceAccess = 2,  // colour adapter: touch display memory only during a retrace
};

struct ScreenAccess {
  pc::FarPtr buffer;       // row 1, column 1
  uint16_t bytes_per_row;  // columns x 2
  uint8_t method;          // AccessMethod
};

// Asks the BIOS for the mode, the columns and the shadow buffer; nothing is cached, so a mode
// change made elsewhere is always honoured.
ScreenAccess screen_info(Screen& s);

// Tells a multitasking environment which bytes changed (BIOS video FFh); a plain BIOS ignores it.
void update_display(Screen& s, pc::FarPtr start, uint16_t byte_count);

// Rows and columns from 1; a column past the end of a row goes on into the next rows.
inline pc::FarPtr cell_address(const ScreenAccess& a, int row, int column) {
  return a.buffer.plus(static_cast<uint16_t>((row - 1) * a.bytes_per_row + (column - 1) * 2));
}

inline constexpr uint16_t kCrtStatusPort = 0x3DA;
inline constexpr uint8_t kHorizontalRetrace = 0x01, kVerticalRetrace = 0x08;
constexpr bool in_retrace(uint8_t crt_status) { return crt_status & kHorizontalRetrace; }

// Before each byte or cell of a multi-byte operation: with method 2, waits for a vertical retrace
// or the start of the next horizontal one.
void await_retrace(Screen& s, const ScreenAccess& a);

// One access of a single-cell operation: with method 2 it falls in a horizontal retrace, with
// interrupts off so that nothing delays it past the retrace.
template <class Access>
void single_access(Screen& s, const ScreenAccess& a, Access&& access) {
  if (a.method != kRetraceAccess) {
    access();
    return;
  }
  pc::Machine& m = s.machine;
  while (in_retrace(m.in(kCrtStatusPort))) {
  }
  m.cli();
  while (!in_retrace(m.in(kCrtStatusPort))) {
  }
  access();
  m.sti();
}

}  // namespace screen
