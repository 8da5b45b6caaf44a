// The processor registers as an interrupt service sees them, and far addresses.
#pragma once

#include <cstdint>

namespace pc {

struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;
  constexpr uint32_t linear() const { return ((uint32_t{seg} << 4) + off) & 0xFFFFF; }
  constexpr FarPtr plus(uint16_t bytes) const { return {seg, static_cast<uint16_t>(off + bytes)}; }
  constexpr bool is_null() const { return seg == 0 && off == 0; }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  uint16_t flags = 0;

  static constexpr uint16_t kCarry = 0x0001;
  static constexpr uint16_t kZero = 0x0040;
  static constexpr uint16_t kInterrupt = 0x0200;

  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  void set_al(uint8_t v) { ax = (ax & 0xFF00) | v; }
  void set_ah(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
  void set_bl(uint8_t v) { bx = (bx & 0xFF00) | v; }
  void set_bh(uint8_t v) { bx = (bx & 0x00FF) | (v << 8); }
  void set_cl(uint8_t v) { cx = (cx & 0xFF00) | v; }
  void set_ch(uint8_t v) { cx = (cx & 0x00FF) | (v << 8); }
  void set_dl(uint8_t v) { dx = (dx & 0xFF00) | v; }
  void set_dh(uint8_t v) { dx = (dx & 0x00FF) | (v << 8); }

  bool carry() const { return flags & kCarry; }
  bool zero() const { return flags & kZero; }
  void set_carry(bool on) { flags = on ? (flags | kCarry) : (flags & ~kCarry); }
  void set_zero(bool on) { flags = on ? (flags | kZero) : (flags & ~kZero); }

  FarPtr ds_dx() const { return {ds, dx}; }
  FarPtr ds_si() const { return {ds, si}; }
  FarPtr es_di() const { return {es, di}; }
  FarPtr es_bx() const { return {es, bx}; }
};

}  // namespace pc
