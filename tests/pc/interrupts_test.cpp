// Vector dispatch, native entries, chaining to a saved vector, and the interrupt controller.
#include <gtest/gtest.h>

#include <vector>

#include "pc/calls/bios_calls.h"
#include "pc/calls/dos_calls.h"
#include "pc/headless/headless_pc.h"

namespace pc {
namespace {

TEST(Interrupts, HookChainsToThePreviousHandler) {
  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  FarPtr previous = m.vector(0x10);
  std::vector<uint8_t> seen;
  FarPtr hook = m.install_entry({0x2000, 0x0010}, [&, previous](Machine& mm, Regs& r, FarPtr entry) {
    EXPECT_EQ(entry, (FarPtr{0x2000, 0x0010}));
    seen.push_back(r.ah());
    mm.call_far(previous, r);
  });
  dos_set_vector(m, 0x10, hook);
  EXPECT_EQ(dos_get_vector(m, 0x10), hook);
  VideoModeInfo info = video_get_mode(m);
  EXPECT_EQ(info.mode, 3);
  EXPECT_EQ(info.columns, 80);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 0x0F);
  // The entry has real bytes in memory that another program can compare.
  EXPECT_EQ(m.mem().read8(hook), 0xFE);
  EXPECT_TRUE(m.is_entry(hook));
}

TEST(Interrupts, AnAddressWithoutAnEntryActsAsIret) {
  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  m.set_vector(0x60, {0x3000, 0});
  Regs r;
  r.ax = 0x1234;
  m.int86(0x60, r);
  EXPECT_EQ(r.ax, 0x1234);
}

// A resident installing itself adds entries from inside a routine that is running: the running
// routine and what it captured (small enough to be kept inside the routine object) must stay
// where they are however far the list of entries grows (the sanitizer build sees any move).
TEST(Interrupts, ARoutineThatAddsEntriesWhileItRunsCarriesOn) {
  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  std::vector<uint8_t> seen;
  const uint8_t tag = 0x5A;
  FarPtr first = m.install_entry({0x2000, 0}, [&seen, tag](Machine& mm, Regs& r, FarPtr) {
    for (uint16_t i = 1; i <= 300; ++i)
      mm.install_entry({0x2100, static_cast<uint16_t>(i * 8)}, [&seen](Machine&, Regs&, FarPtr) { seen.push_back(2); });
    seen.push_back(tag);
    r.ax = tag;
  });
  m.set_vector(0x60, first);
  Regs r;
  m.int86(0x60, r);
  EXPECT_EQ(r.ax, 0x5A);
  m.set_vector(0x61, {0x2100, 300 * 8});
  m.int86(0x61, r);
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x5A, 2}));
  EXPECT_TRUE(m.is_entry({0x2100, 8}));
  EXPECT_FALSE(m.is_entry({0x2100, 4}));
}

TEST(Interrupts, TimerTicksCountInTheBiosDataArea) {
  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  int user_ticks = 0;
  m.set_vector(0x1C, m.install_entry({0x2000, 0}, [&](Machine&, Regs&, FarPtr) { ++user_ticks; }));
  pc.advance_ms(1000);
  EXPECT_EQ(bios_ticks(m), 18u);
  EXPECT_EQ(user_ticks, 18);
}

TEST(Interrupts, TicksWaitWhileInterruptsAreOff) {
  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  m.cli();
  pc.advance_ms(200);
  EXPECT_EQ(m.mem().read32(bios_data(bda::kTimerTicks)), 0u);
  m.sti();
  EXPECT_EQ(m.mem().read32(bios_data(bda::kTimerTicks)), 1u);  // one request was pending
}

}  // namespace
}  // namespace pc
