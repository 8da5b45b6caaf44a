// A walk over the arena's control blocks. Between programs every block that has an owner
// belongs to a process that stayed resident.
#include "resident_host/arena_residents.h"

#include "pc/dos/dos_memory.h"
#include "pc/machine/machine.h"

namespace pc::link {

bool anything_resident(const Machine& m) {
  const Memory& mem = m.mem();
  uint16_t top = memory_top(m);
  for (uint32_t seg = kArenaStartSeg; seg < top;) {
    uint8_t sig = mem.read8({static_cast<uint16_t>(seg), mcb::kSignature});
    if (sig != mcb::kMiddle && sig != mcb::kLast) return true;  // a broken chain: keep what may be there
    if (mem.read16({static_cast<uint16_t>(seg), mcb::kOwner}) != 0) return true;
    if (sig == mcb::kLast) return false;
    seg += 1u + mem.read16({static_cast<uint16_t>(seg), mcb::kSize});
  }
  return false;
}

}  // namespace pc::link
