// A headless PC for the print buffer's tests: runs the installer with a command tail and hands
// back what it printed, and reaches the installed copies and the printer service.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "pc/machine/address_map.h"
#include "pc/dos/dos_memory.h"
#include "pc/headless/headless_pc.h"
#include "spl/resident.h"
#include "spl/spl.h"
#include "spl/spool_block.h"

namespace spl::testing {

inline pc::MachineConfig dos_version(uint8_t major, uint8_t minor = 0) {
  pc::MachineConfig cfg;
  cfg.dos_major = major;
  cfg.dos_minor = minor;
  return cfg;
}

struct SplPc {
  explicit SplPc(const pc::MachineConfig& cfg = {}) : pc(cfg), m(pc.machine()) { pc.redirect(1); }

  // Runs SPL; returns the bytes it printed (code page 437) and checks its exit code.
  std::string run(std::string_view tail) {
    std::size_t before = pc.stream(1).size();
    EXPECT_EQ(pc.run(spl_main, tail), 0) << tail;
    return pc.stream(1).substr(before);
  }

  uint16_t anchor() const { return m.mem().read16(pc::bios_data(pc::bda::kExtendedSeg)); }
  // The n-th copy of the chain, from 0.
  Spool copy(int n = 0) {
    uint16_t d = anchor();
    for (int i = 0; i < n && d; ++i) d = Spool(m.mem(), d).get(block::kNextCopy);
    EXPECT_NE(d, 0) << "no copy " << n;
    return Spool(m.mem(), d);
  }
  int copies() {
    int n = 0;
    for (uint16_t d = anchor(); d; d = Spool(m.mem(), d).get(block::kNextCopy)) ++n;
    return n;
  }

  pc::Regs call17(uint8_t ah, uint16_t printer = 0, uint8_t al = 0) {
    pc::Regs r;
    r.set_ah(ah);
    r.set_al(al);
    r.dx = printer;
    m.int86(0x17, r);
    return r;
  }
  uint8_t print(uint8_t ch, uint16_t printer = 0) { return call17(0x00, printer, ch).ah(); }
  void print(std::string_view text, uint16_t printer = 0) {
    for (char c : text) print(static_cast<uint8_t>(c), printer);
  }
  // Puts a handler on `vector` in a memory block of its own, taken before SPL is installed
  // (so that SPL chains to it as to the BIOS); DOS 2 and later.
  void hook(uint8_t vector, pc::NativeRoutine routine) {
    pc::ArenaResult block = pc::arena_allocate(m, 1, 8);
    ASSERT_EQ(block.error, pc::ArenaError::none);
    m.set_vector(vector, m.install_entry({block.value, 0}, std::move(routine)));
  }

  // AL of the query function: the status byte.
  uint8_t status(uint16_t printer = 0) { return call17(fn::kQuery, printer).al(); }
  uint16_t waiting(uint16_t printer = 0) { return call17(fn::kQuery, printer).bx; }

  pc::headless::HeadlessPc pc;
  pc::Machine& m;
};

// The status text as the installer prints it: 4-character fields.
inline std::string status_text(unsigned size_kb, unsigned memory_kb, unsigned printer) {
  char out[96];
  std::snprintf(out, sizeof out,
                "\r\nSize of buffer:   %4u KB\r\nRemaining memory: %4u KB\r\nPrinter:          %4u\r\n", size_kb,
                memory_kb, printer);
  return out;
}

}  // namespace spl::testing
