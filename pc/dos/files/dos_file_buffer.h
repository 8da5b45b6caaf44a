// One open file's buffer: bytes read ahead of the program, or bytes the program wrote, gathered
// so that they go to the host in one write. It holds one run of the file at a time, either kind.
#pragma once

#include "pc/service_header.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace pc {

// An allocator whose new elements are left as they are rather than zeroed: a read-ahead area is
// filled by the host at once, so zeroing its 16 KB first would be work thrown away on every read.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class FileBuffer {
 public:
  using Bytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;
  // Bytes read ahead, or gathered before they are written.
  static constexpr uint32_t kSize = 16384;

  bool holds_writes() const { return writes_; }
  bool empty() const { return bytes_.empty(); }
  uint64_t start() const { return start_; }
  // The position after the last byte held.
  uint64_t end() const { return start_ + bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }

  // Copies up to `n` bytes held from `position` on; the count copied (0: not held here).
  uint32_t copy_out(uint64_t position, uint8_t* out, uint32_t n) const {
    if (position < start_ || position >= end()) return 0;
    auto count = static_cast<uint32_t>(std::min<uint64_t>(n, end() - position));
    std::memcpy(out, bytes_.data() + (position - start_), count);
    return count;
  }
  // Space for a read ahead from `position`; `filled` says how much of it the host gave.
  uint8_t* read_area(uint64_t position);
  void filled(uint32_t count) { bytes_.resize(count); }
  // Joins a write to the bytes gathered: true when it fits right after them (or starts a run).
  // Every write of a program passes here, so the common case is kept short.
  bool gather(uint64_t position, const uint8_t* data, uint32_t n) {
    if (!writes_) start_run(position);
    if (position != end() || bytes_.size() + n > kSize) return false;
    std::size_t at = bytes_.size();
    bytes_.resize(at + n);  // room left as it is and filled at once, not byte by byte
    std::memcpy(bytes_.data() + at, data, n);
    return true;
  }
  // Hands over the bytes held (to be written out) and lets go of them.
  Bytes take();
  // Lets go of whatever is held.
  void clear();

 private:
  // Lets go of what is held and begins gathering writes at `position`.
  void start_run(uint64_t position);

  Bytes bytes_;
  uint64_t start_ = 0;    // file position of bytes_[0]
  bool writes_ = false;   // bytes_ are writes not yet made, rather than bytes read ahead
};

}  // namespace pc
