// Tones through timer channel 2 and the buzz, as the headless PC hears them.
#include <gtest/gtest.h>

#include "screen/sound.h"
#include "screen_rig.h"

namespace screen {
namespace {

using namespace testing;
using pc::headless::Sound;

// A taken LOOP costs 17 clocks on the 8088, so 16447 of them are 279,599 clocks, or about 58,582
// microseconds at 4.7727 MHz.
constexpr uint64_t kUnitUs = 58582;  // 16447 loop iterations of a 4.77 MHz 8088

TEST(Tone, FrequencyRangeAndDuration) {
  struct Case {
    int frequency, duration;
    bool sounds;
    uint32_t hz;
    int units;
  };
  // The hz column is what the timer yields after its divisor is cut to a whole number: 1193182 /
  // 20000 gives 59, and 1193182 / 59 is 20223. A duration of 0 still sounds for one unit.
  const Case cases[] = {
      {19, 5, false, 0, 0}, {20001, 5, false, 0, 0}, {-440, 1, false, 0, 0},   {50, 0, true, 50, 1},
      {50, 1, true, 50, 1}, {20, 2, true, 20, 2},    {1000, 3, true, 1000, 3}, {20000, 1, true, 20223, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frequency << " Hz, " << c.duration << " units");
    Rig r;
    tone(r.s, c.frequency, c.duration);
    if (!c.sounds) {
      EXPECT_TRUE(r.pc.sounds().empty());
      continue;
    }
    ASSERT_EQ(r.pc.sounds().size(), 1u);
    const Sound& s = r.pc.sounds()[0];
    EXPECT_EQ(s.kind, Sound::tone);
    EXPECT_EQ(s.hz, c.hz);
    // The tolerance grows with the length, 2 microseconds per unit, because rounding adds up over
    // the units.
    EXPECT_NEAR(static_cast<double>(s.duration_us), static_cast<double>(c.units * kUnitUs), 2.0 * c.units);
    EXPECT_EQ(r.m().in(0x61) & 0x03, 0);  // speaker off again
  }
}

TEST(Tone, PutsPort61BackAsItWas) {
  Rig r;
  // Bits 4 and 5 are set here and the speaker bits 0 and 1 clear, so a tone that ended by writing
  // plain zero would be caught.
  r.m().out(0x61, 0x30);
  tone(r.s, 440, 1);
  EXPECT_EQ(r.m().in(0x61), 0x30);
}

TEST(Buzz, NinetySixFlipsOverAboutATenthOfASecond) {
  Rig r;
  r.m().out(0x61, 0x30);
  buzz(r.s);
  ASSERT_EQ(r.pc.sounds().size(), 1u);
  const Sound& s = r.pc.sounds()[0];
  EXPECT_EQ(s.kind, Sound::buzz);
  EXPECT_EQ(s.toggles, 96);
  EXPECT_GT(s.duration_us, 90'000u);
  EXPECT_LT(s.duration_us, 110'000u);
  EXPECT_EQ(r.m().in(0x61), 0x30);
}

}  // namespace
}  // namespace screen
