// The program's data memory and the one checked allocation of the programs that link this
// library: memory that cannot be had ends the program with "ALLOC" and exit code 7.
#pragma once

#include <cstdint>
#include <memory>

namespace screen {

class Heap;
struct Screen;

// Bytes taken from a heap; they go back to it when the block is destroyed. A heap outlives its
// blocks.
class HeapBlock {
 public:
  HeapBlock() = default;
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  ~HeapBlock();

  uint8_t* data() { return heap_ ? (in_place() ? in_place_ : bytes_.get()) : nullptr; }
  const uint8_t* data() const { return heap_ ? (in_place() ? in_place_ : bytes_.get()) : nullptr; }
  char* chars() { return reinterpret_cast<char*>(data()); }
  uint16_t size() const { return size_; }
  explicit operator bool() const { return heap_ != nullptr; }

 private:
  friend class Heap;
  void release();
  // A block this small is kept in the block itself, with no allocation of its own: the
  // directory editor takes one such block for every record it holds.
  static constexpr uint16_t kInPlace = 8;
  bool in_place() const { return size_ <= kInPlace; }

  Heap* heap_ = nullptr;  // set while the block holds bytes of the heap
  std::unique_ptr<uint8_t[]> bytes_;
  uint16_t size_ = 0;
  uint8_t in_place_[kInPlace] = {};
};

// The free data memory of the program's 64 KiB data segment (what lies between its static data
// and its stack), counted as blocks are taken and given back.
class Heap {
 public:
  // A program whose code, static data and stack leave 56 KiB of its data segment free.
  static constexpr uint32_t kDefaultFreeBytes = 0xE000;

  explicit Heap(uint32_t free_bytes = kDefaultFreeBytes) : free_(free_bytes) {}
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  uint32_t free_bytes() const { return free_; }
  // Sets what is left free (a test makes memory run out with it).
  void set_free_bytes(uint32_t bytes) { free_ = bytes; }

  // Zero-filled bytes, or an empty block when they cannot be had.
  HeapBlock allocate(uint16_t bytes);

 private:
  friend class HeapBlock;
  uint32_t free_;
};

// Takes zero-filled bytes from the screen's heap; when they cannot be had, writes "ALLOC" with
// DOS text output and ends the program with exit code 7.
HeapBlock checked_alloc(Screen& s, uint16_t bytes);

}  // namespace screen
