// Keyboard BIOS calls and the lock-key indicators.
#include "screen/keyboard.h"

#include "pc/calls/bios_calls.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace screen {

namespace {

using namespace pc::literals;

constexpr int kIndicatorRow = 25;
constexpr uint8_t kLockBits = 0xF0;

struct Indicator {
  uint8_t bit;
  int from_right;  // column = columns - from_right
  const char* on;
  const char* off;
};
constexpr Indicator kIndicators[] = {
    {0x80, 14, "INSERT"_dos, "      "_dos},
    {0x40, 7, "CL"_dos, "  "_dos},
    {0x20, 4, "NL"_dos, "  "_dos},
    {0x10, 1, "SL"_dos, "  "_dos},
};

}  // namespace

int read_key(Screen& s) {
  uint16_t word = pc::kbd_read(s.machine);
  uint8_t ascii = word & 0xFF;
  return ascii != 0 ? ascii : 256 + (word >> 8);
}

int key_waiting(Screen& s) { return pc::kbd_check(s.machine) ? 1 : 0; }

int shift_state(Screen& s) { return pc::kbd_shift_flags(s.machine); }

int get_key(Screen& s) {
  // The indicators are brought up to date once more after the key has arrived.
  do {
    s.key_ready = static_cast<uint16_t>(key_waiting(s));
    auto flags = static_cast<uint8_t>(shift_state(s) & kLockBits);
    for (const Indicator& ind : kIndicators) {
      if (s.indicator_redraw || ((flags ^ s.indicator_flags) & ind.bit)) {
        const char* text = (flags & ind.bit) ? ind.on : ind.off;
        put_text(s, kIndicatorRow, screen_columns(s) - ind.from_right, text);
      }
    }
    s.indicator_flags = flags;
    s.indicator_redraw = 0;
  } while (s.key_ready == 0);
  s.indicator_redraw = 1;
  return read_key(s);
}

}  // namespace screen
