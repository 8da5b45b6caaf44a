// The `|command` printer: each printout starts `sh -c command` in a process group of its own,
// with the printout on its standard input (a pipe written without blocking) and its standard
// error kept for the report; the job ends when the command has read its input to the end and
// finished. A character counts as taken once the command has read it, not when it is in the pipe:
// a command that stalls or ends early leaves what it did not read with the target, which knows
// exactly what was not printed and gives it to the next command. A command that exits with an error, is ended by a signal, ends before it has read
// everything, or writes to standard error makes the job fail with that reason.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "pc/host/printers/printer_sink.h"

extern char** environ;

namespace pc::host {

namespace {

// How much of the command's standard error is kept for the report.
constexpr std::size_t kErrorTextBytes = 400;
// How often a command that should finish is looked at, and one that has not read what its pipe
// holds.
constexpr int kFinishPollMs = 20;
constexpr int kReadPollMs = 5;
// The pipe holds a page: its space comes free only when the command has read all of it, which is
// what a write waits for.
constexpr int kPipeBytes = 4096;

std::string exit_words(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by signal ") + strsignal(WTERMSIG(status));
  return "ended";
}

class CommandSink : public PrinterSink {
 public:
  explicit CommandSink(std::string command) : command_(std::move(command)) {}
  ~CommandSink() override {
    // The command gets the end of its input and finishes on its own.
    close_fd(input_);
    close_fd(errors_);
    if (child_ > 0) waitpid(child_, nullptr, WNOHANG);
  }

  bool begin_job(PrinterFault& fault) override {
    interrupted_ = false;  // meant for a command before this one
    int in[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return failed(fault, "cannot make a pipe");
    if (pipe2(err, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return failed(fault, "cannot make a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    // The command's own output would land in the middle of the screen.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);  // a cancel stops the whole pipeline
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    const char* argv[] = {"sh", "-c", command_.c_str(), nullptr};
    int e = posix_spawn(&child_, "/bin/sh", &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(err[1]);
    if (e != 0) {
      child_ = -1;
      ::close(in[1]);
      ::close(err[0]);
      errno = e;
      return failed(fault, "cannot start /bin/sh");
    }
    input_ = in[1];
    errors_ = err[0];
    in_pipe_ = 0;
    fcntl(input_, F_SETPIPE_SZ, kPipeBytes);
    fcntl(input_, F_SETFL, O_NONBLOCK);
    fcntl(errors_, F_SETFL, O_NONBLOCK);
    error_text_.clear();
    return true;
  }

  // The first `in_pipe_` bytes of `data` are in the pipe already; the rest goes after them as the
  // pipe has room. What the command has read of them is the count taken.
  long write(const char* data, std::size_t n, int timeout_ms, PrinterFault& fault) override {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int error = 0;  // the command can no longer be written to
    for (;;) {
      if (in_pipe_ < n && !error) {
        // A command that has gone makes this fail with EPIPE (the writer thread blocks SIGPIPE).
        ssize_t done = ::write(input_, data + in_pipe_, n - in_pipe_);
        if (done > 0) in_pipe_ += static_cast<std::size_t>(done);
        else if (done < 0 && errno != EAGAIN && errno != EINTR) error = errno;
      }
      // What it read before it went is taken all the same; the failure comes with the next call.
      int unread = 0;
      if (ioctl(input_, FIONREAD, &unread) != 0) unread = 0;  // cannot tell: what is in the pipe is taken
      std::size_t taken = in_pipe_ - std::min<std::size_t>(in_pipe_, static_cast<std::size_t>(unread));
      if (taken > 0) {
        in_pipe_ -= taken;
        return static_cast<long>(taken);
      }
      if (error) return gone(error, fault);
      int left = timeout_ms - static_cast<int>(ms_since(start));
      if (left <= 0) return 0;
      // The pipe's one page comes free when the command has read it all; a command that reads
      // slowly is looked at again soon; one that has closed its input is gone.
      pollfd p[2] = {{input_, POLLOUT, 0}, {errors_, POLLIN, 0}};
      while (poll(p, 2, std::min(left, kReadPollMs)) < 0 && errno == EINTR) {
      }
      read_errors();
      if (p[0].revents & (POLLERR | POLLHUP)) error = EPIPE;
    }
  }

  bool end_job(PrinterFault& fault) override {
    in_pipe_ = 0;
    close_fd(input_);
    if (child_ <= 0) return true;
    int status = finish();
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && error_text_.empty();
    if (ok) return true;
    fault.condition = PrinterCondition::io_error;
    fault.reason = "the command " + exit_words(status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) fault.reason = "the command wrote to its standard error";
    append_errors(fault.reason);
    return false;
  }

  void interrupt() override { interrupted_ = true; }

  void cancel_job() override {
    in_pipe_ = 0;
    close_fd(input_);
    if (child_ > 0) kill(-child_, SIGTERM);
    finish();
  }

 private:
  static void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  static uint64_t ms_since(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000);
  }

  // The command can no longer be written to: the job is over, and what it did not read stays
  // with the target.
  long gone(int err, PrinterFault& fault) {
    in_pipe_ = 0;
    close_fd(input_);
    int status = finish();
    fault.condition = PrinterCondition::off_line;
    fault.reason = err == EPIPE ? "the command ended before it had read the whole printout (" + exit_words(status) + ")"
                                : std::string("cannot write to the command: ") + std::strerror(err);
    append_errors(fault.reason);
    return -1;
  }

  bool failed(PrinterFault& fault, const std::string& what) {
    fault = {PrinterCondition::off_line, what + ": " + std::strerror(errno)};
    return false;
  }

  void read_errors() {
    if (errors_ < 0) return;
    char buf[512];
    ssize_t n;
    while ((n = ::read(errors_, buf, sizeof buf)) > 0) {
      error_text_.append(buf, static_cast<std::size_t>(n));
      if (error_text_.size() > kErrorTextBytes) error_text_.erase(0, error_text_.size() - kErrorTextBytes);
    }
    if (n == 0) close_fd(errors_);
  }

  void append_errors(std::string& reason) const {
    std::string text = error_text_;
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) reason += ": " + text;
  }

  // Waits for the command to end, reading its standard error meanwhile; its wait status.
  int finish() {
    int status = 0;
    while (child_ > 0) {
      pid_t r = waitpid(child_, &status, WNOHANG);
      if (r == child_ || (r < 0 && errno != EINTR)) {
        child_ = -1;
        break;
      }
      if (interrupted_.exchange(false)) kill(-child_, SIGTERM);
      read_errors();
      timespec t{0, kFinishPollMs * 1'000'000L};
      nanosleep(&t, nullptr);
    }
    read_errors();
    close_fd(errors_);
    return status;
  }

  std::string command_;
  pid_t child_ = -1;
  int input_ = -1;
  int errors_ = -1;
  std::size_t in_pipe_ = 0;  // bytes written to the pipe that the command has not read
  std::string error_text_;
  std::atomic<bool> interrupted_{false};
};

}  // namespace

std::unique_ptr<PrinterSink> command_sink(std::string command) {
  return std::make_unique<CommandSink>(std::move(command));
}

}  // namespace pc::host
