// Printer targets: devices written without blocking (a busy printer is waited for in short
// sleeps, up to the time-out), files opened for appending on the first character, commands
// started on the first character with the output on their standard input.
#include "pc/host/printer_target.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <ctime>

#include "pc/machine/address_map.h"

extern char** environ;

namespace pc::host {

namespace {

void make_folders(const std::string& file) {
  for (std::size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1))
    mkdir(file.substr(0, at).c_str(), 0700);
}

// A command that has gone makes the write fail with EPIPE instead of ending the program.
ssize_t write_byte(int fd, uint8_t ch) {
  sigset_t pipe_signal, old, pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
  ssize_t n = ::write(fd, &ch, 1);
  int err = errno;
  if (n < 0 && err == EPIPE && !was_pending) {
    timespec zero{};
    sigtimedwait(&pipe_signal, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return n;
}

void sleep_ms(int ms) {
  timespec t{0, ms * 1'000'000L};
  nanosleep(&t, nullptr);
}

}  // namespace

uint8_t status_of_write_error(int err) {
  using namespace printer_bits;
  switch (err) {
    case ENOSPC: return kOutOfPaper | kTimeOut;
    case EAGAIN: return kBusy | kTimeOut;
    default: return kOffLine | kTimeOut;  // EIO, EPIPE and the rest: the printer is not there
  }
}

PrinterTarget::PrinterTarget(std::string setting, bool create_folder) : create_folder_(create_folder) {
  if (setting.empty()) return;
  if (setting[0] == '|') {
    kind_ = Kind::command;
    target_ = setting.substr(1);
    return;
  }
  struct stat st{};
  kind_ = (stat(setting.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) ? Kind::device : Kind::file;
  target_ = std::move(setting);
}

PrinterTarget::~PrinterTarget() { close(); }

bool PrinterTarget::open_target() {
  if (fd_ >= 0) return true;
  switch (kind_) {
    case Kind::device:
      fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      return fd_ >= 0;
    case Kind::file:
      if (create_folder_) make_folders(target_);
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      return fd_ >= 0;
    case Kind::command: {
      if (failed_) return false;
      int p[2];
      if (pipe2(p, O_CLOEXEC) != 0) return failed_ = true, false;
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, p[0], 0);
      // The command's own output would land in the middle of the screen.
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
      posix_spawnattr_t attr;
      posix_spawnattr_init(&attr);
      sigset_t none, defaults;
      sigemptyset(&none);
      sigfillset(&defaults);
      posix_spawnattr_setsigmask(&attr, &none);
      posix_spawnattr_setsigdefault(&attr, &defaults);
      posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
      const char* argv[] = {"sh", "-c", target_.c_str(), nullptr};
      int e = posix_spawn(&child_, "/bin/sh", &actions, &attr, const_cast<char**>(argv), environ);
      posix_spawn_file_actions_destroy(&actions);
      posix_spawnattr_destroy(&attr);
      ::close(p[0]);
      if (e != 0) {
        child_ = -1;
        ::close(p[1]);
        return failed_ = true, false;
      }
      fd_ = p[1];
      return true;
    }
    case Kind::none: return false;
  }
  return false;
}

uint8_t PrinterTarget::device_status() {
  using namespace printer_bits;
  if (!open_target()) return kOffLine;
  int lp = 0;
  if (ioctl(fd_, LPGETSTATUS, &lp) == 0) return bios_status_of_lp(lp);
  return kReady;  // a device that tells nothing (a serial line, /dev/null): its writes will
}

uint8_t PrinterTarget::status() {
  using namespace printer_bits;
  switch (kind_) {
    case Kind::none: return kTimeOut;
    case Kind::device: return device_status();
    case Kind::command: return failed_ ? kOffLine : kReady;
    case Kind::file: return kReady;
  }
  return kReady;
}

void PrinterTarget::flush() {
  std::size_t done = 0;
  while (done < held_.size()) {
    ssize_t n = ::write(fd_, held_.data() + done, held_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      held_error_ = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  held_.erase(0, done);
  if (held_.empty()) held_error_ = 0;
}

uint8_t PrinterTarget::write(uint8_t ch) {
  using namespace printer_bits;
  if (kind_ == Kind::none) return kTimeOut;
  if (!open_target()) return status_of_write_error(kind_ == Kind::file ? errno : EIO);
  if (kind_ == Kind::file) {
    // A character is taken only while what is held back can still be written: after a failed
    // write (a full disk) the feeder sees the error and offers the character again later.
    if (held_.size() >= kFileBatch) flush();
    if (held_error_) return status_of_write_error(held_error_);
    held_ += static_cast<char>(ch);
    return kReady;
  }
  for (int waited = 0;; waited += 10) {
    // Only a command's pipe can raise SIGPIPE; a device is written plainly.
    ssize_t n = kind_ == Kind::command ? write_byte(fd_, ch) : ::write(fd_, &ch, 1);
    if (n == 1) return status();
    int err = n < 0 ? errno : EAGAIN;
    if (err == EINTR) continue;
    if (err != EAGAIN || waited >= kDeviceTimeOutMs) {
      if (kind_ == Kind::command && err == EPIPE) failed_ = true;
      return status_of_write_error(err);
    }
    sleep_ms(10);
  }
}

void PrinterTarget::close() {
  if (fd_ >= 0) {
    flush();
    ::close(fd_);
    fd_ = -1;
  }
  if (child_ > 0) {
    int st;
    while (waitpid(child_, &st, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
  }
}

PrinterTargets printer_targets(const PlatformSettings& s) {
  PrinterTargets out;
  for (int n = 0; n < 3; ++n) {
    bool fallback = n == 0 && s.printers[0].empty();
    out[n] = std::make_unique<PrinterTarget>(fallback ? s.default_printer_file : s.printers[n], fallback);
  }
  return out;
}

void set_printer_table(Machine& m, const PrinterTargets& printers) {
  int present = 0;
  for (int n = 0; n < 3; ++n) {
    if (printers[n]->present()) ++present;
    else m.mem().write16(bios_data(static_cast<uint16_t>(bda::kPrinterPorts + 2 * n)), 0);  // no adapter there
  }
  FarPtr equipment = bios_data(bda::kEquipment);
  // Bits 14 and 15 hold the count, the rest is kept: 0x4021 with two printers becomes 0x8021.
  m.mem().write16(equipment, static_cast<uint16_t>((m.mem().read16(equipment) & 0x3FFF) | present << 14));
}

}  // namespace pc::host
