// The program's data memory and the one checked allocation of the programs that link this
// library: memory that cannot be had ends the program with "ALLOC" and exit code 7.
#pragma once

#include <cstdint>
#include <memory>

namespace screen {

class Heap;
struct Screen;

// Bytes of a heap counted as taken; they are counted free again when the share is destroyed.
// It holds no memory itself: its holder keeps the bytes where it likes. A heap outlives its
// shares.
class HeapShare {
 public:
  HeapShare() = default;
  HeapShare(HeapShare&& other) noexcept : heap_(other.heap_), size_(other.size_) { other.forget(); }
  HeapShare& operator=(HeapShare&& other) noexcept {
    if (this != &other) {
      release();
      heap_ = other.heap_;
      size_ = other.size_;
      other.forget();
    }
    return *this;
  }
  ~HeapShare() { release(); }

  uint16_t size() const { return size_; }
  explicit operator bool() const { return heap_ != nullptr; }

 private:
  friend class Heap;
  inline void release();
  void forget() {
    heap_ = nullptr;
    size_ = 0;
  }

  Heap* heap_ = nullptr;  // set while the share counts bytes of the heap
  uint16_t size_ = 0;
};

// Bytes taken from a heap; they go back to it when the block is destroyed.
class HeapBlock {
 public:
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  char* chars() { return reinterpret_cast<char*>(data()); }
  uint16_t size() const { return share_.size(); }
  explicit operator bool() const { return static_cast<bool>(share_); }

 private:
  friend class Heap;
  HeapShare share_;
  std::unique_ptr<uint8_t[]> bytes_;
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

  // The bytes counted as taken, or an empty share when they cannot be had.
  HeapShare share(uint16_t bytes);
  // Zero-filled bytes, or an empty block when they cannot be had.
  HeapBlock allocate(uint16_t bytes);

 private:
  friend class HeapShare;
  uint32_t free_;
};

void HeapShare::release() {
  if (heap_) heap_->free_ += size_;
  forget();
}

// Takes zero-filled bytes from the screen's heap; when they cannot be had, writes "ALLOC" with
// DOS text output and ends the program with exit code 7.
HeapBlock checked_alloc(Screen& s, uint16_t bytes);
// The same for a share of the heap whose bytes the caller keeps itself.
HeapShare checked_share(Screen& s, uint16_t bytes);

}  // namespace screen
