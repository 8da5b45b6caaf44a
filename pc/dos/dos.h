// DOS (interrupt 21h and its companions): the dispatcher, console I/O, and the critical-error
// path shared with the file functions.
#pragma once

#include "pc/service_header.h"

#include <cstddef>
#include <cstdint>

#include "pc/calls/critical_return.h"
#include "pc/machine/regs.h"

namespace pc {

class Machine;

void dos_service(Machine& m, Regs& r, FarPtr entry);           // interrupt 21h
void dos_terminate(Machine& m, Regs& r, FarPtr entry);         // interrupt 20h
void dos_ctrl_break(Machine& m, Regs& r, FarPtr entry);        // interrupt 1Bh, DOS's own: notes the break
void dos_break_exit(Machine& m, Regs& r, FarPtr entry);        // interrupt 23h, DOS's own: ends the program
void dos_critical_default(Machine& m, Regs& r, FarPtr entry);  // interrupt 24h, DOS's own: asks the user
void dos_fast_console(Machine& m, Regs& r, FarPtr entry);      // interrupt 29h: one character to the display

// --- console (dos_console.cpp) ------------------------------------------------------------
// Writes to standard output (handle 1) or error (handle 2): the display through interrupt 29h
// when the handle is the console, else the host's stream. kConsoleDevice is the display itself
// (the device CON opened by name), whatever the standard streams are.
inline constexpr int kConsoleDevice = -1;
void console_write(Machine& m, int handle, const uint8_t* data, std::size_t n);
// Reads a line from the console for a handle read of standard input, with echo, up to `max`
// bytes (the line ends with CR LF).
std::size_t console_read_line(Machine& m, uint8_t* out, std::size_t max);
// Takes a pending Ctrl-C or Ctrl-Break (noted by DOS's interrupt 1Bh) from the key buffer and
// raises interrupt 23h for it. A null key word (0, 0) without a break is an ordinary key.
void check_break(Machine& m);
// Echoes ^C and raises interrupt 23h.
void raise_break(Machine& m);
// One character to a printer (0 = LPT1) through interrupt 17h, as function 05h prints; while
// the printer fails, interrupt 24h decides. True when it went out (or the handler said ignore);
// false when the handler said fail (`failed_code` gets the critical-error code) or went back to
// the program's call.
bool printer_output(Machine& m, int printer, uint8_t ch, uint8_t* failed_code = nullptr);

// --- critical errors (dos_critical.cpp) ---------------------------------------------------
enum class CriticalAction : uint8_t { ignore = 0, retry = 1, abort = 2, fail = 3, unwind = 0xFF };
// Raises interrupt 24h for a failing device during a DOS call. `info` is AH as DOS passes it (bit 7
// clear: disk error; bits 1-2 the area; bit 0 set on writes; bits 3-5 the answers allowed), `drive`
// is AL (0 = A), `code` the DOS critical-error code (0 write-protected, 2 not ready, 9 printer out
// of paper, 0Ah write fault, 0Bh read fault ...), `device` the name of a failing character device
// (bit 7 set), which DOS's own handler names. Abort ends the program (exit code 0, ended by a
// critical error). `unwind` means the handler took the program straight back to its DOS call: the
// caller gives up at once (the dispatcher then returns the program's own registers with AL = FFh
// and carry set).
CriticalAction critical_error(Machine& m, uint8_t info, uint8_t drive, uint8_t code, const char* device = "");

}  // namespace pc
