// How long a program that waits may sleep: until input alone when nothing needs the timer, until
// the next tick when something is hooked on it or the program watches the clock; and the clock
// catches up on waking.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine/address_map.h"
#include "pc/assembly/assembled_pc.h"
#include "pc/calls/bios_calls.h"
#include "pc/calls/dos_calls.h"
#include "pc/machine/machine.h"

namespace pc {
namespace {

// A backend that records what the machine waits for and lets a set time pass in each wait.
class Recorder : public Backend {
 public:
  uint64_t now = 0;
  uint64_t step_us = 0;  // time that passes in each wait
  std::vector<uint64_t> waits;
  uint64_t now_us() override { return now; }
  void wait(Machine& m, uint64_t until_us, WaitReason) override {
    waits.push_back(until_us);
    now += step_us;
    if (feed_after && waits.size() == feed_after) m.keyboard().press(m, keys::from_char('k'));
  }
  uint8_t printer_status(int) override { return 0x90; }
  uint8_t printer_write(int, uint8_t) override { return 0x90; }
  std::size_t feed_after = 1;
};

TEST(IdleWait, AKeyWaitWithNothingOnTheTimerSleepsUntilInputAndTheClockCatchesUp) {
  Recorder b;
  b.step_us = 3'600'000'000;  // an hour asleep
  AssembledPc pc(b);
  Machine& m = pc.machine();
  EXPECT_EQ(kbd_read(m), keys::from_char('k').code());
  ASSERT_EQ(b.waits.size(), 1u);
  EXPECT_EQ(b.waits[0], kNoTimeLimit);
  EXPECT_EQ(m.mem().read32(bios_data(bda::kTimerTicks)), us_to_ticks(3'600'000'000));
  EXPECT_EQ(m.ticks_raised(), us_to_ticks(3'600'000'000));
}

TEST(IdleWait, PollingForAKeySleepsUntilInputToo) {
  Recorder b;
  b.step_us = 1'000'000;
  AssembledPc pc(b);
  Machine& m = pc.machine();
  while (!kbd_check(m)) {
  }
  ASSERT_EQ(b.waits.size(), 1u);
  EXPECT_EQ(b.waits[0], kNoTimeLimit);
}

TEST(IdleWait, AHookedTimerOrAWatchedClockWakesTheWaitAtTheNextTick) {
  struct Case {
    const char* name;
    bool hook_timer, hook_user_tick, read_time;
  } cases[] = {
      {"timer 08h hooked", true, false, false},
      {"user tick 1Ch hooked", false, true, false},
      {"the program reads the time between polls", false, false, true},
  };
  for (const Case& c : cases) {
    Recorder b;
    b.step_us = 10'000;
    b.feed_after = 3;
    AssembledPc pc(b);
  Machine& m = pc.machine();
    if (c.hook_timer) {
      FarPtr old = m.vector(0x08);
      m.set_vector(0x08, m.install_entry({0x2000, 0}, [old](Machine& mm, Regs& r, FarPtr) { mm.call_far(old, r); }));
    }
    if (c.hook_user_tick) m.set_vector(0x1C, m.install_entry({0x2000, 8}, [](Machine&, Regs&, FarPtr) {}));
    for (;;) {
      if (c.read_time) dos_get_time(m);
      if (kbd_check(m)) break;
    }
    ASSERT_FALSE(b.waits.empty()) << c.name;
    for (uint64_t until : b.waits) {
      EXPECT_NE(until, kNoTimeLimit) << c.name;
      EXPECT_LE(until, b.now + ticks_to_us(1)) << c.name;
    }
  }
}

}  // namespace
}  // namespace pc
