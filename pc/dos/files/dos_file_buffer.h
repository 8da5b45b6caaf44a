// One open file's buffer: bytes read ahead of the program, or bytes the program wrote, gathered
// so that they go to the host in one write. It holds one run of the file at a time, either kind.
#pragma once

#include "pc/service_header.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace pc {

class FileBuffer {
 public:
  // Bytes read ahead, or gathered before they are written; a program's read or write of this
  // many bytes or more goes to the host as it is.
  static constexpr uint32_t kSize = 16384;
  // A file up to this size is read ahead whole.
  static constexpr uint32_t kLargest = 65536;

  // A run of bytes, in an area of capacity() bytes. The area is left as it is when it is made
  // rather than zeroed: a read ahead fills it from the host at once, and writes fill it as they
  // come.
  class Bytes {
   public:
    const uint8_t* data() const { return area_.get(); }
    std::size_t size() const { return size_; }

   private:
    friend class FileBuffer;
    std::unique_ptr<uint8_t[]> area_;
    uint32_t size_ = 0;
  };

  // Sizes the read ahead to a file of `size` bytes as it was opened: one read for all of it when
  // it is larger than kSize and no larger than kLargest.
  void fit_file(uint64_t size) {
    if (size > kSize && size <= kLargest) capacity_ = static_cast<uint32_t>(size);
  }
  uint32_t capacity() const { return capacity_; }
  bool holds_writes() const { return writes_; }
  bool empty() const { return held_.size_ == 0; }
  uint64_t start() const { return start_; }
  // The position after the last byte held.
  uint64_t end() const { return start_ + held_.size_; }
  const Bytes& bytes() const { return held_; }

  // Copies up to `n` bytes held from `position` on; the count copied (0: not held here).
  uint32_t copy_out(uint64_t position, uint8_t* out, uint32_t n) const {
    if (position < start_ || position >= end()) return 0;
    auto count = static_cast<uint32_t>(std::min<uint64_t>(n, end() - position));
    std::memcpy(out, held_.area_.get() + (position - start_), count);
    return count;
  }
  // Space for a read ahead from `position`; `filled` says how much of it the host gave.
  uint8_t* read_area(uint64_t position);
  void filled(uint32_t count) { held_.size_ = count; }
  // Joins a write to the bytes gathered: true when it fits right after them (or starts a run).
  // Every write of a program passes here, so the common case is kept short.
  bool gather(uint64_t position, const uint8_t* data, uint32_t n) {
    if (!writes_) start_run(position);
    if (position != end() || held_.size_ + n > kSize) return false;
    std::memcpy(held_.area_.get() + held_.size_, data, n);
    held_.size_ += n;
    return true;
  }
  // Hands over the bytes held (to be written out) and lets go of them.
  Bytes take();
  // Lets go of whatever is held.
  void clear();

 private:
  // Lets go of what is held and begins gathering writes at `position`.
  void start_run(uint64_t position);
  // The area, made when it is first needed.
  uint8_t* area();

  Bytes held_;
  uint32_t capacity_ = kSize;  // the area's size, once it is made
  uint64_t start_ = 0;    // file position of the first byte held
  bool writes_ = false;   // the bytes are writes not yet made, rather than bytes read ahead
};

}  // namespace pc
