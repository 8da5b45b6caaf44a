// What a machine needs from the world it runs in. Two backends exist: the headless PC of the tests
// (scripted keys, virtual clock, recorded sound and printers) and the PC on a Linux terminal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

class Machine;

// A wait that only input (or a signal) ends: nothing is due at any time.
inline constexpr uint64_t kNoTimeLimit = UINT64_MAX;

enum class WaitReason : uint8_t {
  key_poll,   // the program checked for a key (or the time) and found nothing new
  key_block,  // the program waits for a key and cannot go on without one
  delay,      // the program waits for a span of time to pass
};

// Calls of the video BIOS that a console may want to know about.
enum class VideoEvent : uint8_t {
  mode_set,      // function 00h
  cursor_moved,  // function 02h
  cursor_shape,  // function 01h
  border,        // function 0Bh
  screen_write,  // scrolling, 09h/0Ah, the shadow-buffer functions: the program draws a full screen
};

// The speaker as the timer's channel 2 and port 61h leave it.
struct SpeakerState {
  bool gate = false;       // port 61h bit 0: channel 2 counts, a tone sounds while data is on
  bool data = false;       // port 61h bit 1: speaker data line
  uint16_t divisor = 0;    // channel 2 count (0 means 65536)
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Machine time in microseconds; never goes back.
  virtual uint64_t now_us() = 0;

  // Nothing to do until machine time `until_us` (kNoTimeLimit: no time) or until input arrives,
  // which the backend hands to the machine's keyboard. Never spins: a real backend sleeps, a
  // headless one moves its clock.
  virtual void wait(Machine& m, uint64_t until_us, WaitReason why) = 0;
  // A program calls a service (it may never wait): a backend looks for input and brings what the
  // user sees up to date at its own pace, so that a busy program stays live. `now_us`: what
  // now_us() gave as the call began (every call of a busy program comes here).
  virtual void service_call(Machine& m, uint64_t now_us) {}
  // Whether a key can still come: not on a machine without a keyboard (the resident host's), nor
  // once a program's only input, its standard input, has ended.
  virtual bool keys_may_come() { return true; }

  virtual void video_event(Machine& m, VideoEvent e) {}
  // A character the BIOS teletype has just written (display memory already shows it).
  virtual void teletype(Machine& m, uint8_t ch) {}
  virtual void speaker(Machine& m, const SpeakerState& s) {}

  // Parallel printers 0..2: the BIOS status byte (80h not busy, 40h acknowledge, 20h out of
  // paper, 10h selected, 08h I/O error, 01h time-out).
  virtual uint8_t printer_status(int printer) = 0;
  virtual uint8_t printer_write(int printer, uint8_t ch) = 0;  // status after the attempt
  virtual uint8_t printer_init(int printer) { return printer_status(printer); }

  // Standard output or error (DOS handle 1 or 2) when it is not the console.
  virtual void std_stream_write(int handle, const uint8_t* data, std::size_t n) {}

  virtual void program_started(Machine& m) {}
  virtual void program_ended(Machine& m) {}
};

}  // namespace pc
