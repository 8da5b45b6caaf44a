// Processes as DOS keeps them: the program segment prefix with its command tail, file control
// blocks and environment; the current process; ending a process or keeping it resident; and the
// way a program leaves by running the interrupt at offset 0 of a prefix.
#pragma once

#include "pc/service_header.h"

#include <cstdint>
#include <string_view>

#include "pc/calls/program_prefix.h"
#include "pc/machine/machine.h"
#include "pc/machine/regs.h"

namespace pc {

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

void dos_keep_interrupt(Machine& m, Regs& r, FarPtr entry);  // interrupt 27h: keep DX bytes

}  // namespace pc
