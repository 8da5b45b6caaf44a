// The program segment prefix as a program sees it: the offsets DOS lays out for every process,
// from the end call at offset 0 to the command tail at 81h, and the jump a program of DOS 1
// ends with, to the call at offset 0.
#pragma once

#include <cstdint>

#include "pc/machine/regs.h"

namespace pc {

// Offsets in the program segment prefix.
namespace prefix {
inline constexpr uint16_t kEnd = 0x00;          // CD 20: interrupt 20h; byte 1 may be patched
inline constexpr uint16_t kMemoryTop = 0x02;    // first paragraph past the program's memory
inline constexpr uint16_t kTerminate = 0x0A;    // saved vector 22h
inline constexpr uint16_t kBreak = 0x0E;        // saved vector 23h
inline constexpr uint16_t kCritical = 0x12;     // saved vector 24h
inline constexpr uint16_t kParent = 0x16;       // prefix of the parent process (DOS 2 and later)
inline constexpr uint16_t kEnvironment = 0x2C;  // segment of the environment block (DOS 2 and later)
inline constexpr uint16_t kFcb1 = 0x5C;
inline constexpr uint16_t kFcb2 = 0x6C;
inline constexpr uint16_t kTailLength = 0x80;
inline constexpr uint16_t kTail = 0x81;         // the command tail, ended by a carriage return
inline constexpr uint16_t kParagraphs = 0x10;
}  // namespace prefix

class Machine;

// Jumps to offset 0 of the prefix at `psp`: the interrupt whose number is in byte 1 runs with
// the registers `r` and with `psp` as the calling code's segment.
[[noreturn]] void return_to_prefix(Machine& m, uint16_t psp, Regs r);

}  // namespace pc
