// The program's data memory and the checked allocation.
#include "screen/heap.h"

#include <cstring>
#include <new>
#include <utility>

#include "pc/calls/dos_calls.h"
#include "pc/machine/machine.h"
#include "screen/screen.h"

namespace screen {

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : heap_(std::exchange(other.heap_, nullptr)),
      bytes_(std::move(other.bytes_)),
      size_(std::exchange(other.size_, 0)) {
  std::memcpy(in_place_, other.in_place_, kInPlace);
}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    release();
    heap_ = std::exchange(other.heap_, nullptr);
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    std::memcpy(in_place_, other.in_place_, kInPlace);
  }
  return *this;
}

HeapBlock::~HeapBlock() { release(); }

void HeapBlock::release() {
  if (heap_) heap_->free_ += size_;
  bytes_.reset();
  heap_ = nullptr;
  size_ = 0;
}

HeapBlock Heap::allocate(uint16_t bytes) {
  HeapBlock block;
  if (bytes > free_) return block;
  if (bytes > HeapBlock::kInPlace) {
    try {
      block.bytes_.reset(new uint8_t[bytes]());
    } catch (const std::bad_alloc&) {
      return block;
    }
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
