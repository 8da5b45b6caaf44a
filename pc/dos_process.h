// Processes as DOS keeps them: the program segment prefix with its command tail, file control
// blocks and environment; the current process; ending a process or keeping it resident; and the
// way a program leaves by running the interrupt at offset 0 of a prefix.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/machine.h"
#include "pc/regs.h"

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

// The least memory a program is started with: its prefix and a whole data segment.
inline constexpr uint16_t kLeastProgramParagraphs = prefix::kParagraphs + 0x1000;

// Takes memory for a new process and builds its prefix from the command tail (at most 126
// bytes): under DOS 2 and later an environment block and the largest free block of the arena,
// under DOS 1 all memory from DOS's free start. Returns the prefix segment, or 0 when there is
// not memory enough.
uint16_t load_process(Machine& m, std::string_view tail);
// After the end of a process: frees its memory (a normal end under DOS 2 and later) or keeps
// what it asked for (resident), puts back the vectors 22h-24h saved in its prefix and, unless
// it stays resident, closes its files.
void finish_process(Machine& m, const ProgramEnd& end);
// The process an end or keep call ends: DOS's current process under DOS 2 and later; under
// DOS 1, the prefix of the code that called.
uint16_t ending_process(Machine& m);

[[noreturn]] void end_process(Machine& m, uint8_t code, ExitType type = ExitType::normal);
[[noreturn]] void keep_process(Machine& m, uint32_t paragraphs, uint8_t code);
// Jumps to offset 0 of the prefix at `psp`: the interrupt whose number is in byte 1 runs with
// the registers `r` and with `psp` as the calling code's segment.
[[noreturn]] void return_to_prefix(Machine& m, uint16_t psp, Regs r);

void dos_keep_interrupt(Machine& m, Regs& r, FarPtr entry);  // interrupt 27h: keep DX bytes
// The process functions of interrupt 21h (00h, 31h, 4Ch, 50h, 51h, 62h); false when AH is none.
bool process_service(Machine& m, Regs& r);

}  // namespace pc
