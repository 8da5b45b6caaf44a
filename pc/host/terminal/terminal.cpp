// The terminal through termios and the Linux console's ioctls.
#include "pc/host/terminal/terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/machine/address_map.h"
#include "pc/machine/keyboard.h"

namespace pc::host {

namespace {

// The process has a controlling terminal: the tty_nr field of its stat line is not 0.
bool has_controlling_terminal() {
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return false;
  char line[1024];
  std::size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  const char* after_name = std::strrchr(line, ')');
  int tty_nr = 0;
  return after_name && std::sscanf(after_name + 1, " %*c %*d %*d %*d %d", &tty_nr) == 1 && tty_nr != 0;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::of_process() {
  if (has_controlling_terminal()) return std::unique_ptr<Terminal>(new Terminal(false));
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return std::unique_ptr<Terminal>(new Terminal(true));
  return nullptr;
}

int Terminal::fd() {
  if (fd_ >= 0 || open_failed_) return fd_;
  // Copies of the standard streams, so that closing the terminal leaves them to the process;
  // the terminal may not be ours to open by its name (su -c).
  if (standard_streams_) {
    fd_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    out_fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  } else {
    fd_ = out_fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (fd_ < 0 || out_fd_ < 0 || !isatty(fd_)) {
    close_device();
    open_failed_ = true;
    return fd_;
  }
  // A silent request tells whether the console speaker is ours to use.
  speaker_ = ioctl(fd_, KIOCSOUND, 0) == 0;
  char leds = 0;
  tells_locks_ = ioctl(fd_, KDGKBLED, &leds) == 0;
  return fd_;
}

Terminal::~Terminal() {
  if (fd_ < 0) return;
  if (speaker_) speaker_off();
  restore_modes();
  close_device();
}

void Terminal::close_device() {
  if (out_fd_ >= 0 && out_fd_ != fd_) ::close(out_fd_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = out_fd_ = -1;
}

bool Terminal::in_foreground() {
  if (standard_streams_) return true;
  pid_t group = tcgetpgrp(fd());
  return group < 0 || group == getpgrp();  // no foreground group: nobody else's either
}

void Terminal::keep_modes() {
  if (!have_original_ && fd() >= 0) have_original_ = tcgetattr(fd_, &original_) == 0;
}

void Terminal::set_key_mode() {
  keep_modes();
  if (!have_original_) return;
  changed_ = true;
  termios t = original_;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &t);
}

void Terminal::restore_modes() {
  if (fd_ < 0 || !changed_ || !in_foreground()) return;
  // TCSANOW keeps what the user typed ahead for the shell.
  tcsetattr(fd_, TCSANOW, &original_);
  changed_ = false;
}

Terminal::Size Terminal::size() {
  winsize ws{};
  if (ioctl(output_fd(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
  return {25, 80};
}

std::optional<uint8_t> Terminal::lock_bits() {
  char leds = 0;
  if (!tells_locks() || ioctl(fd_, KDGKBLED, &leds) != 0) return std::nullopt;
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
  if (speaker_ && hz) ioctl(fd_, KDMKTONE, static_cast<unsigned long>(ms << 16 | (kPitHz / hz & 0xFFFF)));
}

void Terminal::write(std::string_view bytes) {
  int out = out_fd_;
  if (out < 0) out = isatty(STDOUT_FILENO) ? STDOUT_FILENO : isatty(STDERR_FILENO) ? STDERR_FILENO : output_fd();
  if (out < 0) return;
  while (!bytes.empty()) {
    ssize_t n = ::write(out, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; there is no one left to tell
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace pc::host
