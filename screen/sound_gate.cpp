// The sound gate: only the configurator's build has one.
#include "screen/sound_gate.h"

#include <type_traits>

#include "screen/sound.h"

namespace screen {

namespace {

template <class Parts>
void buzz_through(Screen& s, Parts& parts) {
  if constexpr (std::is_same_v<Parts, DkcfgParts>) {
    if (parts.beep) return parts.beep();
  }
  buzz(s);
}

template <class Parts>
void tone_through(Screen& s, Parts& parts, int frequency, int duration) {
  if constexpr (std::is_same_v<Parts, DkcfgParts>) {
    if (parts.beep_tone) return parts.beep_tone(frequency, duration);
  }
  tone(s, frequency, duration);
}

}  // namespace

void gated_buzz(Screen& s) { buzz_through(s, static_cast<BuildParts&>(s)); }

void gated_tone(Screen& s, int frequency, int duration) {
  tone_through(s, static_cast<BuildParts&>(s), frequency, duration);
}

}  // namespace screen
