// The PC speaker on the host: tones on the console speaker where the process may use it,
// else the terminal's bell, rung once for a burst of sound.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/machine/backend.h"

namespace pc::host {

class Terminal;

class Sound {
 public:
  // `terminal` may be null; `bell` rings the terminal's bell.
  Sound(Terminal* terminal, std::function<void()> bell);
  void speaker(const SpeakerState& s, uint64_t now_us);
  // Silence at the end of a program.
  void stop();

  // Sounds closer together than this are one burst and ring one bell.
  static constexpr uint64_t kBurstGapUs = 200'000;

 private:
  void activity(uint64_t now_us);

  Terminal* terminal_;
  std::function<void()> bell_;
  SpeakerState state_;
  bool heard_ = false;          // some sound has been made
  uint64_t last_sound_us_ = 0;  // when the speaker last changed while sounding
  uint64_t last_toggle_us_ = 0; // the last flip of the data line with the timer gate closed
};

}  // namespace pc::host
