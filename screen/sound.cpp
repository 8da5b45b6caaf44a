// Tones and the buzz. The PC's busy loops become waits of the same length: each loop iteration
// stands for one LOOP instruction, 17 clocks of a 4.77 MHz 8088.
#include "screen/sound.h"

#include <cstdint>

#include "pc/calls/bios_calls.h"
#include "pc/machine/machine.h"

namespace screen {

namespace {

constexpr uint16_t kTimerControl = 0x43, kTimerChannel2 = 0x42, kSpeakerPort = 0x61;
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary
constexpr uint8_t kGate = 0x01, kSpeakerData = 0x02;
constexpr uint32_t kTimerHz = 1193180;

constexpr uint32_t loop_us(uint64_t iterations) {
  return static_cast<uint32_t>(iterations * 17 * 1'000'000 / 4'772'727);
}
constexpr uint32_t kToneUnitUs = loop_us(16447);    // about 59 ms
constexpr uint32_t kBuzzHalfPeriodUs = loop_us(288);  // about 1.03 ms
constexpr int kBuzzPeriods = 48;

}  // namespace

void tone(Screen& s, int frequency, int duration) {
  auto hz = static_cast<int16_t>(frequency);
  if (hz < 20 || hz > 20000) return;
  pc::Machine& m = s.machine;
  auto divisor = static_cast<uint16_t>(kTimerHz / static_cast<uint32_t>(hz));
  m.out(kTimerControl, kChannel2SquareWave);
  m.out(kTimerChannel2, divisor & 0xFF);
  m.out(kTimerChannel2, divisor >> 8);
  uint8_t saved = m.in(kSpeakerPort);
  m.out(kSpeakerPort, saved | kGate | kSpeakerData);
  auto units = static_cast<uint16_t>(duration);
  if (units == 0) units = 1;
  for (uint16_t i = 0; i < units; ++i) pc::bios_wait(m, kToneUnitUs);
  m.out(kSpeakerPort, saved);
}

void buzz(Screen& s) {
  pc::Machine& m = s.machine;
  uint8_t saved = m.in(kSpeakerPort);
  uint8_t value = saved;
  for (int i = 0; i < kBuzzPeriods; ++i) {
    value &= static_cast<uint8_t>(~(kGate | kSpeakerData));
    m.out(kSpeakerPort, value);
    pc::bios_wait(m, kBuzzHalfPeriodUs);
    value |= kSpeakerData;
    m.out(kSpeakerPort, value);
    pc::bios_wait(m, kBuzzHalfPeriodUs);
  }
  m.out(kSpeakerPort, saved);
}

}  // namespace screen
