// The process's terminal: its modes while a program runs, its size, and what the Linux console
// adds (lock-key states, the speaker). The device is opened only when a program first needs it
// for more than printing (keys, its full screen): a program that only prints writes through its
// standard streams and never opens, asks or changes the terminal. A process without a
// controlling terminal uses the terminal of its standard input and output.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace pc::host {

class Terminal {
 public:
  // The process's terminal, not yet opened: its controlling terminal (/dev/tty); for a process
  // without one (started with setsid, su -c, by some ssh set-ups) its standard input and output
  // when both are terminals. Null when there is neither.
  static std::unique_ptr<Terminal> of_process();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The open device, opened now if it was not (-1 when it cannot be opened): keys are read and
  // modes set through it.
  int fd();
  bool is_open() const { return fd_ >= 0; }
  // Where the screen is drawn: the same device, or standard output's terminal.
  int output_fd() {
    fd();
    return out_fd_;
  }

  // True while the process's group is the terminal's foreground group: only then may the
  // program change the terminal's modes or draw on it (a background group would be stopped). A
  // terminal that is not the controlling one has no job control: it is always in the foreground.
  bool in_foreground();

  // Notes the terminal's modes as the ones to give back, the first time it is called: when the
  // program first takes the terminal, in the foreground (opened earlier in the background, it
  // would have seen the modes of the shell's line editor).
  void keep_modes();
  // Keys as they are typed: no echo, no line editing, no signal or flow-control keys, Enter as
  // CR. Output processing stays as the user had it.
  void set_key_mode();
  // The modes the terminal had when it was opened, if they were changed and the program is in
  // the foreground (in the background the terminal belongs to the foreground job and its modes).
  void restore_modes();

  struct Size {
    int rows, columns;
  };
  Size size();

  // Caps, Num and Scroll Lock as shift-flag bits, where the terminal can tell (Linux console).
  std::optional<uint8_t> lock_bits();
  // The terminal tells lock states (asked once, when it is opened); lock changes send no bytes,
  // so a program waiting on such a terminal must look now and then.
  bool tells_locks() {
    fd();
    return tells_locks_;
  }

  // The console speaker, where the process may use it; known once the device is open.
  bool has_speaker() const { return speaker_; }
  void speaker_tone(uint32_t hz);                  // sounds until speaker_off
  void speaker_off();
  void speaker_pulse(uint32_t hz, uint32_t ms);    // stops by itself

  // Bytes to the terminal: through the open device, else through a standard stream that is a
  // terminal, so that printing alone opens nothing.
  void write(std::string_view bytes);

 private:
  explicit Terminal(bool standard_streams) : standard_streams_(standard_streams) {}
  void close_device();

  const bool standard_streams_;  // standard input and output, not /dev/tty
  int fd_ = -1;
  int out_fd_ = -1;
  bool open_failed_ = false;
  termios original_{};
  bool have_original_ = false;
  bool changed_ = false;  // set_key_mode changed the modes
  bool speaker_ = false;
  bool tells_locks_ = false;
};

}  // namespace pc::host
