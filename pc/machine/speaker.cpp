// Speaker state from the timer chip and port 61h; every change is reported to the backend.
#include "pc/machine/speaker.h"

#include "pc/machine/machine.h"

namespace pc {

void Speaker::write_control(Machine&, uint8_t value) {
  channel2_selected_ = (value >> 6) == 2;
  if (channel2_selected_) low_byte_next_ = true;
}

void Speaker::write_counter(Machine& m, uint8_t value) {
  if (low_byte_next_) {
    count_ = value;
    low_byte_next_ = false;
    return;
  }
  count_ = static_cast<uint16_t>(count_ | (value << 8));
  low_byte_next_ = true;
  SpeakerState next = state_;
  next.divisor = count_;
  changed(m, next);
}

void Speaker::write_port61(Machine& m, uint8_t value) {
  port61_ = value;
  SpeakerState next = state_;
  next.gate = value & 0x01;
  next.data = value & 0x02;
  changed(m, next);
}

void Speaker::changed(Machine& m, SpeakerState next) {
  if (next.gate == state_.gate && next.data == state_.data && next.divisor == state_.divisor) return;
  state_ = next;
  m.backend().speaker(m, state_);
}

}  // namespace pc
