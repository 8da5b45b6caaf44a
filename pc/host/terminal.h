// The process's terminal: its modes while a program runs, its size, and what the Linux console
// adds (lock-key states, the speaker).
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace pc::host {

class Terminal {
 public:
  // The controlling terminal (/dev/tty); null when the process has none.
  static std::unique_ptr<Terminal> open_controlling();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int fd() const { return fd_; }

  // Keys as they are typed: no echo, no line editing, no signal or flow-control keys, Enter as
  // CR. Output processing stays as the user had it.
  void set_key_mode();
  // The modes the terminal had when it was opened.
  void restore_modes();

  struct Size {
    int rows, columns;
  };
  Size size() const;

  // Caps, Num and Scroll Lock as shift-flag bits, where the terminal can tell (Linux console).
  std::optional<uint8_t> lock_bits() const;
  // The terminal tells lock states (asked once, when it is opened); lock changes send no bytes,
  // so a program waiting on such a terminal must look now and then.
  bool tells_locks() const { return tells_locks_; }

  // The console speaker, where the process may use it.
  bool has_speaker() const { return speaker_; }
  void speaker_tone(uint32_t hz);                  // sounds until speaker_off
  void speaker_off();
  void speaker_pulse(uint32_t hz, uint32_t ms);    // stops by itself

  // Bytes straight to the terminal.
  void write(std::string_view bytes);

 private:
  explicit Terminal(int fd);

  int fd_;
  termios original_{};
  bool have_original_ = false;
  bool speaker_ = false;
  bool tells_locks_ = false;
};

}  // namespace pc::host
