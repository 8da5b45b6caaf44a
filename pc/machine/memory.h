// The 1 MiB real-mode address space. Everything a program or a resident reads at a fixed address
// (the vector table, the BIOS data area, display memory, the ROM's model byte) lives here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "pc/machine/regs.h"

namespace pc {

class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;

  // Zeroed pages straight from the host: only the parts a program touches take real memory.
  Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }

  uint8_t read8(FarPtr p) const { return bytes_[p.linear()]; }
  // A word or double word that neither wraps its segment nor the top of memory is read from
  // bytes in a row; one that does, byte by byte as the processor wraps.
  uint16_t read16(FarPtr p) const {
    uint32_t a = p.linear();
    if (p.off != 0xFFFF && a != kSize - 1) [[likely]] {
      const uint8_t* b = &bytes_[a];
      return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    return read16_wrapping(p);
  }
  uint32_t read32(FarPtr p) const {
    uint32_t a = p.linear();
    if (p.off <= 0xFFFC && a <= kSize - 4) [[likely]] {
      const uint8_t* b = &bytes_[a];
      return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    }
    return read32_wrapping(p);
  }
  FarPtr read_far(FarPtr p) const {
    uint32_t v = read32(p);
    return {static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v)};
  }

  void write8(FarPtr p, uint8_t v) { bytes_[p.linear()] = v; }
  void write16(FarPtr p, uint16_t v) {
    write8(p, v & 0xFF);
    write8(p.plus(1), v >> 8);
  }
  void write32(FarPtr p, uint32_t v) {
    write16(p, v & 0xFFFF);
    write16(p.plus(2), v >> 16);
  }
  void write_far(FarPtr p, FarPtr v) {
    write16(p, v.off);
    write16(p.plus(2), v.seg);
  }

  // Block copies; offsets wrap inside the segment as they do on the processor. A block that
  // neither wraps its segment nor the top of memory is copied at once.
  void copy_in(FarPtr dst, const void* src, std::size_t n) {
    if (dst.off + n <= 0x10000 && dst.linear() + n <= kSize) [[likely]] {
      std::memcpy(&bytes_[dst.linear()], src, n);
      return;
    }
    copy_in_wrapping(dst, static_cast<const uint8_t*>(src), n);
  }
  void copy_out(void* dst, FarPtr src, std::size_t n) const {
    if (src.off + n <= 0x10000 && src.linear() + n <= kSize) [[likely]] {
      std::memcpy(dst, &bytes_[src.linear()], n);
      return;
    }
    copy_out_wrapping(static_cast<uint8_t*>(dst), src, n);
  }
  void fill(FarPtr dst, uint8_t value, std::size_t n);
  // `n` words of `value` (display memory's cells: character and attribute).
  void fill16(FarPtr dst, uint16_t value, std::size_t n);

  // Direct access for devices that scan a whole region (display memory); the caller keeps inside it.
  uint8_t* linear(uint32_t address) { return &bytes_[address]; }
  const uint8_t* linear(uint32_t address) const { return &bytes_[address]; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  uint16_t read16_wrapping(FarPtr p) const;
  uint32_t read32_wrapping(FarPtr p) const;
  void copy_in_wrapping(FarPtr dst, const uint8_t* src, std::size_t n);
  void copy_out_wrapping(uint8_t* dst, FarPtr src, std::size_t n) const;

  std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace pc
