// Block copies in and out of the address space.
#include "pc/machine/memory.h"

#include <cstring>

namespace pc {

void Memory::copy_in(FarPtr dst, const void* src, std::size_t n) {
  const auto* s = static_cast<const uint8_t*>(src);
  // Fast path when the block neither wraps its segment nor the top of memory.
  if (dst.off + n <= 0x10000 && dst.linear() + n <= kSize) {
    std::memcpy(&bytes_[dst.linear()], s, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) write8(dst.plus(static_cast<uint16_t>(i)), s[i]);
}

void Memory::copy_out(void* dst, FarPtr src, std::size_t n) const {
  auto* d = static_cast<uint8_t*>(dst);
  if (src.off + n <= 0x10000 && src.linear() + n <= kSize) {
    std::memcpy(d, &bytes_[src.linear()], n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) d[i] = read8(src.plus(static_cast<uint16_t>(i)));
}

void Memory::fill(FarPtr dst, uint8_t value, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) write8(dst.plus(static_cast<uint16_t>(i)), value);
}

}  // namespace pc
