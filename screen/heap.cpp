// The program's data memory and the checked allocation.
#include "screen/heap.h"

#include <new>

#include "pc/calls/dos_calls.h"
#include "pc/machine/machine.h"
#include "screen/screen.h"

namespace screen {

HeapShare Heap::share(uint16_t bytes) {
  HeapShare taken;
  if (bytes > free_) return taken;
  taken.heap_ = this;
  taken.size_ = bytes;
  free_ -= bytes;
  return taken;
}

HeapBlock Heap::allocate(uint16_t bytes) {
  HeapBlock block;
  if (bytes > free_) return block;
  try {
    block.bytes_.reset(new uint8_t[bytes]());
  } catch (const std::bad_alloc&) {
    return block;
  }
  block.share_ = share(bytes);
  return block;
}

namespace {
[[noreturn]] void out_of_memory(Screen& s) {
  pc::dos_print_string(s.machine, "ALLOC$");
  throw pc::ProgramEnd{7};
}
}  // namespace

HeapBlock checked_alloc(Screen& s, uint16_t bytes) {
  HeapBlock block = s.heap.allocate(bytes);
  if (!block) out_of_memory(s);
  return block;
}

HeapShare checked_share(Screen& s, uint16_t bytes) {
  HeapShare taken = s.heap.share(bytes);
  if (!taken) out_of_memory(s);
  return taken;
}

}  // namespace screen
