// The speaker: channel 2 of the timer chip (ports 42h, 43h) and the gate and data bits of port 61h.
#pragma once

#include <cstdint>

#include "pc/machine/backend.h"

namespace pc {

class Machine;

class Speaker {
 public:
  void write_control(Machine& m, uint8_t value);   // port 43h
  void write_counter(Machine& m, uint8_t value);   // port 42h
  void write_port61(Machine& m, uint8_t value);    // port 61h
  uint8_t port61() const { return port61_; }
  const SpeakerState& state() const { return state_; }

 private:
  void changed(Machine& m, SpeakerState next);

  uint8_t port61_ = 0;
  bool channel2_selected_ = false;  // the last control word addressed channel 2
  bool low_byte_next_ = true;       // access mode 3: low byte, then high byte
  uint16_t count_ = 0;
  SpeakerState state_;
};

}  // namespace pc
