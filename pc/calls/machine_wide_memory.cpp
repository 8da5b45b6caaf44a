// Writes into machine-wide memory: the machine's own memory unless its machine-wide part lies
// elsewhere.
#include "pc/calls/machine_wide_memory.h"

#include "pc/machine/machine.h"

namespace pc {

bool write_machine_wide(Machine& m, FarPtr at, std::string_view bytes) {
  if (MachineWideMemory* elsewhere = m.machine_wide_memory()) return elsewhere->write(at, bytes);
  m.mem().copy_in(at, bytes.data(), bytes.size());
  return true;
}

}  // namespace pc
