// The buffer of an open file.
#include "pc/dos/files/dos_file_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pc {

uint32_t FileBuffer::copy_out(uint64_t position, uint8_t* out, uint32_t n) const {
  if (position < start_ || position >= end()) return 0;
  auto count = static_cast<uint32_t>(std::min<uint64_t>(n, end() - position));
  std::memcpy(out, bytes_.data() + (position - start_), count);
  return count;
}

uint8_t* FileBuffer::read_area(uint64_t position) {
  writes_ = false;
  start_ = position;
  bytes_.resize(kSize);
  return bytes_.data();
}

bool FileBuffer::gather(uint64_t position, const uint8_t* data, uint32_t n) {
  if (!writes_) {
    clear();
    bytes_.reserve(kSize);  // room for the whole run at once: many small writes make one
    writes_ = true;
    start_ = position;
  }
  if (position != end() || bytes_.size() + n > kSize) return false;
  std::size_t at = bytes_.size();
  bytes_.resize(at + n);  // room left as it is and filled at once, not byte by byte
  std::memcpy(bytes_.data() + at, data, n);
  return true;
}

FileBuffer::Bytes FileBuffer::take() {
  Bytes taken = std::move(bytes_);
  clear();
  return taken;
}

void FileBuffer::clear() {
  bytes_.clear();
  writes_ = false;
  start_ = 0;
}

}  // namespace pc
