// The installer's command line: SPL [ss] [P=pp] or SPL ?, read where DOS put it in the prefix.
#pragma once

#include <cstdint>

#include "pc/machine/memory.h"

namespace spl {

struct CommandLine {
  bool help = false;        // the first parameter begins with "?"
  bool size_given = false;  // the first parameter begins with digits
  uint32_t size_kb = 16;    // those digits as one number (never wrapped: 65536 stays too big)
  uint32_t printer = 1;     // the last P=pp of the tail; 1 without one
};

// The size and "?" come from the first file control block (offset 5Dh), as DOS filled it from
// the first parameter; P=pp is looked for anywhere in the command tail up to its carriage return.
CommandLine read_command_line(const pc::Memory& mem, uint16_t psp);

}  // namespace spl
