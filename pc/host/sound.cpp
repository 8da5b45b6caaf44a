// A tone is the timer's channel 2 gated onto the speaker (gate and data bits on); a buzz is the
// data bit flipped by the program with the gate closed, whose pitch follows the flips' spacing.
#include "pc/host/sound.h"

#include "pc/machine/address_map.h"
#include "pc/host/terminal/terminal.h"

namespace pc::host {

namespace {
constexpr uint64_t kToggleGapUs = 20'000;  // flips further apart than this start a new buzz
}

Sound::Sound(Terminal* terminal, std::function<void()> bell) : terminal_(terminal), bell_(std::move(bell)) {}

void Sound::activity(uint64_t now_us) {
  bool speaker = terminal_ && terminal_->has_speaker();
  if (!speaker && (!heard_ || now_us - last_sound_us_ > kBurstGapUs)) bell_();
  heard_ = true;
  last_sound_us_ = now_us;
}

void Sound::speaker(const SpeakerState& s, uint64_t now_us) {
  bool was_tone = state_.gate && state_.data;
  bool tone = s.gate && s.data;
  bool speaker = terminal_ && terminal_->has_speaker();
  uint32_t divisor = s.divisor ? s.divisor : 65536;
  auto hz = static_cast<uint32_t>(kPitHz / divisor);
  if (tone && (!was_tone || s.divisor != state_.divisor)) {
    activity(now_us);
    if (speaker) terminal_->speaker_tone(hz);
  } else if (was_tone && !tone) {
    if (speaker) terminal_->speaker_off();
    last_sound_us_ = now_us;
  } else if (!s.gate && !state_.gate && s.data != state_.data) {
    uint64_t gap = now_us - last_toggle_us_;
    last_toggle_us_ = now_us;
    if (gap < kToggleGapUs && gap > 0) {
      // Each flip keeps the pulse going a little past the next one.
      if (speaker)
        terminal_->speaker_pulse(static_cast<uint32_t>(500'000 / gap), static_cast<uint32_t>(gap * 3 / 1000 + 2));
    }
    activity(now_us);
  }
  state_ = s;
}

void Sound::stop() {
  if (terminal_ && terminal_->has_speaker()) terminal_->speaker_off();
  state_ = SpeakerState{};
}

}  // namespace pc::host
