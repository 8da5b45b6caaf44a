// Reads that wrap, and block copies in and out of the address space.
#include "pc/machine/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pc {

namespace {

constexpr std::size_t kPage = 4096;

// Every byte of the block holds `value`; read a word at a time.
bool all_are(const uint8_t* p, std::size_t n, uint8_t value) {
  const uint64_t pattern = 0x0101010101010101ULL * value;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word != pattern) return false;
  }
  for (; i < n; ++i)
    if (p[i] != value) return false;
  return true;
}

}  // namespace

uint16_t Memory::read16_wrapping(FarPtr p) const { return static_cast<uint16_t>(read8(p) | read8(p.plus(1)) << 8); }

uint32_t Memory::read32_wrapping(FarPtr p) const { return read16(p) | uint32_t{read16(p.plus(2))} << 16; }

void Memory::copy_in_wrapping(FarPtr dst, const uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) write8(dst.plus(static_cast<uint16_t>(i)), src[i]);
}

void Memory::copy_out_wrapping(uint8_t* dst, FarPtr src, std::size_t n) const {
  for (std::size_t i = 0; i < n; ++i) dst[i] = read8(src.plus(static_cast<uint16_t>(i)));
}

void Memory::fill(FarPtr dst, uint8_t value, std::size_t n) {
  if (dst.off + n <= 0x10000 && dst.linear() + n <= kSize) {
    // Page by page, leaving alone the pages that already hold the value: memory never written
    // stays untouched (a program's zeroed data costs no host memory until it is used).
    uint8_t* p = &bytes_[dst.linear()];
    while (n > 0) {
      std::size_t chunk = std::min(n, kPage - (reinterpret_cast<std::uintptr_t>(p) & (kPage - 1)));
      if (!all_are(p, chunk, value)) std::memset(p, value, chunk);
      p += chunk;
      n -= chunk;
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) write8(dst.plus(static_cast<uint16_t>(i)), value);
}

void Memory::fill16(FarPtr dst, uint16_t value, std::size_t n) {
  if (dst.off + 2 * n <= 0x10000 && dst.linear() + 2 * n <= kSize) {
    // Four words at a time, low byte first as the processor stores them.
    uint8_t* p = &bytes_[dst.linear()];
    const uint8_t word[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    uint8_t four[8];
    for (int i = 0; i < 8; i += 2) std::memcpy(four + i, word, 2);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(p + 2 * i, four, 8);
    for (; i < n; ++i) std::memcpy(p + 2 * i, word, 2);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) write16(dst.plus(static_cast<uint16_t>(2 * i)), value);
}

}  // namespace pc
