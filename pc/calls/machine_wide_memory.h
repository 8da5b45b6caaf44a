// Memory of the whole PC rather than of the running program: a resident's area that another
// program copies into. On one machine it is the machine's own memory; on Linux, while a resident
// host runs, the residents live in the host and such a write goes there.
#pragma once

#include <string_view>

#include "pc/machine/regs.h"

namespace pc {

class Machine;

// Where a machine's writes into machine-wide memory go instead of its own memory.
class MachineWideMemory {
 public:
  virtual ~MachineWideMemory() = default;
  // False when the bytes could not be written (the memory's keeper has gone, or the block does
  // not lie inside the address space).
  virtual bool write(FarPtr at, std::string_view bytes) = 0;
};

// Writes `bytes` (at most 64 KB) from `at` on, offsets wrapping inside the segment, into
// machine-wide memory, as one block that a resident never sees half written; false when it
// could not be written.
bool write_machine_wide(Machine& m, FarPtr at, std::string_view bytes);

}  // namespace pc
