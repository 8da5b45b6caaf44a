// The terminal through termios and the Linux console's ioctls.
#include "pc/host/terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "pc/machine/address_map.h"
#include "pc/machine/keyboard.h"

namespace pc::host {

// Holds one descriptor on the controlling terminal and does its mode, size, lock, speaker and
// output work through it. The constructor saves the terminal's modes and probes the speaker; later
// calls depend on those two results, and the destructor silences the speaker and restores the
// modes before closing.
std::unique_ptr<Terminal> Terminal::open_controlling() {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<Terminal>(new Terminal(fd));
}

Terminal::Terminal(int fd) : fd_(fd) {
  have_original_ = tcgetattr(fd_, &original_) == 0;
  // A silent request tells whether the console speaker is ours to use.
  speaker_ = ioctl(fd_, KIOCSOUND, 0) == 0;
}

Terminal::~Terminal() {
  if (speaker_) speaker_off();
  restore_modes();
  ::close(fd_);
}

void Terminal::set_key_mode() {
  if (!have_original_) return;
  // Starting from the saved modes rather than the current ones makes repeated calls give the same
  // result.
  termios t = original_;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &t);
}

void Terminal::restore_modes() {
  // TCSANOW keeps what the user typed ahead for the shell.
  if (have_original_) tcsetattr(fd_, TCSANOW, &original_);
}

Terminal::Size Terminal::size() const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
  return {25, 80};
}

std::optional<uint8_t> Terminal::lock_bits() const {
  char leds = 0;
  // The request fails off the Linux console; having no value then differs from 0, which means that
  // the locks are off.
  if (ioctl(fd_, KDGKBLED, &leds) != 0) return std::nullopt;
  uint8_t bits = 0;
  if (leds & K_SCROLLLOCK) bits |= shift::kScrollLock;
  if (leds & K_NUMLOCK) bits |= shift::kNumLock;
  if (leds & K_CAPSLOCK) bits |= shift::kCapsLock;
  return bits;
}

void Terminal::speaker_tone(uint32_t hz) {
  if (speaker_ && hz) ioctl(fd_, KIOCSOUND, static_cast<unsigned long>(kPitHz / hz));
}

void Terminal::speaker_off() {
  if (speaker_) ioctl(fd_, KIOCSOUND, 0);
}

void Terminal::speaker_pulse(uint32_t hz, uint32_t ms) {
  // KDMKTONE takes the duration in the high 16 bits and the divisor in the low 16, so 50 ms adds
  // 0x320000. The mask keeps a large divisor out of the duration.
  if (speaker_ && hz) ioctl(fd_, KDMKTONE, static_cast<unsigned long>(ms << 16 | (kPitHz / hz & 0xFFFF)));
}

void Terminal::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; there is no one left to tell
    }
    // write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace pc::host
