// DOS's own state that is not file state: version, transfer address, standard streams, the
// critical-error path, Ctrl-Break checking and the current process.
#pragma once

#include "pc/service_header.h"

#include <cstdint>

#include "pc/machine/regs.h"

namespace pc {

struct DosState {
  uint8_t major = 3, minor = 30;        // version; major 1 answers function 30h with AL = 0
  FarPtr dta;                           // disk transfer address (function 1Ah)
  bool std_console[3] = {true, true, true};  // handles 0-2 are the console (else the host's streams)
  bool break_checking = false;          // function 33h: check Ctrl-C on every call, not only console
  bool break_pending = false;           // Ctrl-Break was pressed (DOS's interrupt 1Bh) and not yet acted on
  bool in_critical = false;             // interrupt 24h is running: no second one
  bool critical_unwind = false;         // the handler took the program back to its DOS call
  const char* critical_device = "";     // the character device interrupt 24h is running for
  uint16_t year = 1989;                 // date at power-on (function 2Ah); days follow the clock
  uint8_t month = 1, day = 1;
  uint32_t last_time_read = 0xFFFFFFFF; // tick count at the last time read, to see idle polling
  uint8_t pending_scan = 0;             // an extended key read as 0: its scan code comes next
  bool has_pending_scan = false;
  uint16_t current_psp = 0;             // the current process (functions 50h, 51h, 62h); 0: none
  uint16_t code_seg = 0;                // segment of the code that raised interrupt 20h or 27h:
                                        // the prefix DOS 1 ends or keeps
};

}  // namespace pc
