// The program's data memory and the checked allocation.
#include "screen/heap.h"

#include <new>
#include <utility>

#include "pc/calls/dos_calls.h"
#include "pc/machine/machine.h"
#include "screen/screen.h"

namespace screen {

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : heap_(std::exchange(other.heap_, nullptr)),
      bytes_(std::move(other.bytes_)),
      size_(std::exchange(other.size_, 0)) {}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    release();
    heap_ = std::exchange(other.heap_, nullptr);
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

HeapBlock::~HeapBlock() { release(); }

void HeapBlock::release() {
  if (heap_ && bytes_) heap_->free_ += size_;
  bytes_.reset();
  heap_ = nullptr;
  size_ = 0;
}

HeapBlock Heap::allocate(uint16_t bytes) {
  HeapBlock block;
  if (bytes > free_) return block;
  try {
    // One byte at least, so that a block of size 0 is still a block that was had.
    block.bytes_.reset(new uint8_t[bytes ? bytes : 1]());
  } catch (const std::bad_alloc&) {
    return block;
  }
  block.heap_ = this;
  block.size_ = bytes;
  free_ -= bytes;
  return block;
}

HeapBlock checked_alloc(Screen& s, uint16_t bytes) {
  HeapBlock block = s.heap.allocate(bytes);
  if (!block) {
    pc::dos_print_string(s.machine, "ALLOC$");
    throw pc::ProgramEnd{7};
  }
  return block;
}

}  // namespace screen
