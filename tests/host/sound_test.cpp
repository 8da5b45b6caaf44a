// The terminal bell stands in for the speaker: one bell for each burst of sound.
#include "pc/host/sound.h"

#include <gtest/gtest.h>

namespace pc::host {
namespace {

struct Bells {
  int rung = 0;
  Sound sound{nullptr, [this] { ++rung; }};
  uint64_t now = 1'000'000;

  void set(bool gate, bool data, uint16_t divisor, uint64_t after_us) {
    now += after_us;
    sound.speaker({gate, data, divisor}, now);
  }
  // A rasp: the data line flipped every `step_us` with the timer gate closed.
  void buzz(int flips, uint64_t step_us) {
    for (int i = 0; i < flips; ++i) set(false, i % 2 == 0, 0, step_us);
    set(false, false, 0, step_us);
  }
  void tone(uint16_t divisor, uint64_t length_us, uint64_t after_us) {
    set(true, true, divisor, after_us);
    set(false, false, divisor, length_us);
  }
};

TEST(Sound, OneBellForEachBurst) {
  Bells b;
  b.buzz(96, 1000);
  EXPECT_EQ(b.rung, 1) << "a buzz is one burst";

  b.tone(0x0533, 250'000, 10'000);
  b.tone(0x0533, 250'000, 10'000);
  EXPECT_EQ(b.rung, 1) << "beeps straight after it belong to the same burst";

  b.tone(1193, 100'000, Sound::kBurstGapUs + 50'000);
  EXPECT_EQ(b.rung, 2) << "a pause starts a new burst";

  b.buzz(96, 1000);
  EXPECT_EQ(b.rung, 2) << "a buzz straight after the tone";
  b.set(false, false, 0, Sound::kBurstGapUs + 1);  // time passes in silence
  b.buzz(4, 1000);
  EXPECT_EQ(b.rung, 3);
}

TEST(Sound, SilenceRingsNothing) {
  Bells b;
  b.set(true, false, 0x0533, 1000);   // the timer counts, the speaker is off
  b.set(false, false, 0x0533, 1000);
  b.set(false, false, 0x0200, 1000);  // a new divisor alone
  EXPECT_EQ(b.rung, 0);
}

}  // namespace
}  // namespace pc::host
