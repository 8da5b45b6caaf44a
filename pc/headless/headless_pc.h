// The PC of the tests: keys from a script, a clock that moves only when the program waits or the
// test says so, sounds and printer output recorded, the screen readable as text and attributes,
// drives on folders with injectable faults.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/assembly/assembled_pc.h"
#include "pc/calls/printer_status.h"
#include "pc/machine/backend.h"
#include "pc/dos/files/drives.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/machine.h"
#include "pc/assembly/runner.h"

namespace pc::headless {

// Thrown when the program waits for a key the script does not have: the test has run out of
// keys, which is a test failure rather than a hang.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the program waits for a key the script does not have") {}
};

struct Sound {
  enum Kind : uint8_t { tone, buzz } kind;
  uint32_t hz;           // tone: frequency; buzz: 0
  uint64_t start_us;
  uint64_t duration_us;
  int toggles;           // buzz: speaker data flips
  friend bool operator==(const Sound&, const Sound&) = default;
};

// A parallel printer. `status` is its state as the BIOS reports it; a test sets it to one of the
// states below (or any status byte). With `per_tick` at N >= 0 the printer takes N characters
// per timer tick and reports busy for the rest of the tick.
struct VirtualPrinter {
  static constexpr uint8_t kReady = printer_bits::kReady;
  static constexpr uint8_t kBusy = printer_bits::kBusy;
  static constexpr uint8_t kOutOfPaper = printer_bits::kOutOfPaper;
  static constexpr uint8_t kIoError = printer_bits::kFault;

  std::string output;      // every byte accepted
  uint8_t status = kReady;
  int per_tick = -1;       // characters taken per timer tick; -1: as many as come
  // Runs after each character the printer takes (a test may press keys or change the state).
  std::function<void(uint8_t ch)> on_accept;

  uint64_t tick = 0;       // the timer tick `taken` counts in
  int taken = 0;
};

class HeadlessPc : public Backend {
 public:
  explicit HeadlessPc(const MachineConfig& config = {});
  ~HeadlessPc() override;

  Machine& machine() { return pc_->machine(); }

  // --- the key script: events are handed over one at a time, whenever the program waits ------
  void key(KeyStroke k);
  void keys(std::initializer_list<KeyStroke> ks);
  void type(std::string_view text);        // characters as typed on a US keyboard
  void press_lock(uint8_t lock_bit);       // Caps, Num or Scroll Lock key pressed once
  void pause_ms(uint64_t ms);              // the next event comes this much later
  // Runs `f` as a script event: when the program next waits, after the pending pause. A test
  // uses it to look at a call that has not returned yet, and to change what the call waits for.
  void action(std::function<void()> f);
  std::size_t script_left() const { return script_.size(); }
  // Keys pressed right now, before the program next waits (type-ahead).
  void key_now(KeyStroke k);

  // --- time -------------------------------------------------------------------------------
  void advance_ms(uint64_t ms);            // moves the clock; timer interrupts follow
  void ticks(int n);                       // moves the clock on to the n-th next timer tick
  uint64_t now_us() override { return now_us_; }
  // How long a program may idle on polls with nothing left in the script before ScriptEnded.
  uint64_t idle_limit_us = 600'000'000;

  // --- the screen (rows and columns from 0) -----------------------------------------------
  std::string row_text(int row) const;                 // the row as UTF-8, full width
  std::string text(int row, int column, int count) const;
  std::string screen_text() const;                     // all rows, trailing blanks cut, '\n' between
  uint8_t char_at(int row, int column) const;
  uint8_t attr_at(int row, int column) const;
  int columns() const;
  struct Cursor {
    int row, column;
    uint16_t shape;
    bool hidden;
  };
  Cursor cursor() const;

  // --- sound, printers, standard streams --------------------------------------------------
  const std::vector<Sound>& sounds() const { return sounds_; }
  void clear_sounds() { sounds_.clear(); }
  VirtualPrinter& printer(int n) { return printers_[n]; }
  void redirect(int handle);                           // handle 1 or 2 is captured, not the console
  const std::string& stream(int handle) const { return streams_[handle]; }

  // --- drives -----------------------------------------------------------------------------
  void map_drive(char letter, const std::string& folder);
  void set_fault(char letter, DriveFault fault);

  // --- programs ---------------------------------------------------------------------------
  int run(const ProgramMain& main, std::string_view tail = "");

  // Backend
  void wait(Machine& m, uint64_t until_us, WaitReason why) override;
  void speaker(Machine& m, const SpeakerState& s) override;
  uint8_t printer_status(int printer) override;
  uint8_t printer_write(int printer, uint8_t ch) override;
  void std_stream_write(int handle, const uint8_t* data, std::size_t n) override;

 private:
  struct Event {
    enum Kind : uint8_t { stroke, lock, call } kind;
    KeyStroke k;
    uint64_t delay_us;  // after the previous event was handed over
    std::function<void()> action;
  };
  void deliver(const Event& e);
  uint16_t display_seg() const;
  // The printer's count of characters starts again at each timer tick.
  VirtualPrinter& printer_now(int printer);

  std::unique_ptr<AssembledPc> pc_;
  std::deque<Event> script_;
  uint64_t pending_delay_us_ = 0;
  uint64_t now_us_ = 0;
  uint64_t last_delivery_us_ = 0;
  uint64_t idle_empty_us_ = 0;
  std::vector<Sound> sounds_;
  SpeakerState speaker_;
  uint64_t tone_start_us_ = 0;
  uint64_t last_toggle_us_ = 0;
  VirtualPrinter printers_[3];
  std::string streams_[3];
};

}  // namespace pc::headless
