// Keys through interrupt 09h into the BIOS buffer and shift flags, read back through 16h.
#include <gtest/gtest.h>

#include "pc/calls/bios_calls.h"
#include "pc/headless/headless_pc.h"

namespace pc {
namespace {

TEST(Keyboard, KeyWordsAsTheBiosGivesThem) {
  struct Case {
    KeyStroke k;
    uint16_t word;
  };
  const Case cases[] = {
      {keys::kEnter, 0x1C0D},           {keys::kEsc, 0x011B},
      {keys::function_key(10), 0x4400}, {keys::function_key(1), 0x3B00},
      {keys::kCtrlEnd, 0x7500},         {keys::kCtrlHome, 0x7700},
      {keys::kShiftTab, 0x0F00},        {keys::from_char('A'), 0x1E41},
      {keys::from_char('a'), 0x1E61},   {keys::alt('x', shift::kLeftShift), 0x2D00},
      {keys::kCtrlC, 0x2E03},           {keys::kDel, 0x5300},
  };
  for (const Case& c : cases) {
    headless::HeadlessPc pc;
    pc.key(c.k);
    EXPECT_EQ(kbd_read(pc.machine()), c.word) << std::hex << c.word;
  }
}

TEST(Keyboard, InsertToggleFlipsOnEachIns) {
  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  pc.keys({keys::kIns, keys::kIns});
  EXPECT_EQ(kbd_read(m), 0x5200);
  EXPECT_EQ(kbd_shift_flags(m) & shift::kInsert, shift::kInsert);
  EXPECT_EQ(kbd_read(m), 0x5200);
  EXPECT_EQ(kbd_shift_flags(m) & shift::kInsert, 0);
}

TEST(Keyboard, ModifiersAreHeldOnlyForTheirKey) {
  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  uint8_t seen_flags = 0;
  FarPtr previous = m.vector(0x09);
  m.set_vector(0x09, m.install_entry({0x2000, 0}, [&, previous](Machine& mm, Regs& r, FarPtr) {
    if (mm.in(0x60) == 0x2D) seen_flags = mm.mem().read8(bios_data(bda::kKbdFlags));
    mm.call_far(previous, r);
  }));
  pc.key_now(keys::alt('x', shift::kLeftShift));
  EXPECT_EQ(seen_flags & shift::kHeld, shift::kAlt | shift::kLeftShift);
  EXPECT_EQ(kbd_shift_flags(m) & shift::kHeld, 0);
}

TEST(Keyboard, LockKeysToggleAndPollingWaitsForTheScript) {
  headless::HeadlessPc pc;
  Machine& m = pc.machine();
  pc.press_lock(shift::kCapsLock);
  pc.pause_ms(500);
  pc.key(keys::from_char('q'));
  EXPECT_FALSE(kbd_check(m));  // first poll after work: nothing yet
  while (!kbd_check(m)) {
  }
  EXPECT_EQ(kbd_shift_flags(m) & shift::kCapsLock, shift::kCapsLock);
  EXPECT_GE(pc.now_us(), 500000u);
  EXPECT_EQ(kbd_read(m), 0x1071);
}

TEST(Keyboard, BlockingReadWithAnEmptyScriptEndsTheTest) {
  headless::HeadlessPc pc;
  EXPECT_THROW(kbd_read(pc.machine()), headless::ScriptEnded);
}

TEST(Keyboard, FullBufferDropsTheKeyAndBeeps) {
  headless::HeadlessPc pc;
  for (int i = 0; i < 16; ++i) pc.key_now(keys::from_char('a'));
  int stored = 0;
  while (kbd_check(pc.machine())) {
    kbd_read(pc.machine());
    ++stored;
  }
  EXPECT_EQ(stored, 15);
  ASSERT_FALSE(pc.sounds().empty());
  EXPECT_EQ(pc.sounds()[0].kind, headless::Sound::tone);
}

}  // namespace
}  // namespace pc
