// The signalfd of the wait loop.
#include "pc/host/terminal/signal_watch.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace pc::host {

namespace {
constexpr int kWatched[] = {SIGWINCH, SIGCONT, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
}

// Blocked signals stay pending for the descriptor to report instead of taking their usual action;
// the earlier mask is kept for the destructor.
SignalWatch::SignalWatch() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kWatched) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &previous_);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalWatch::~SignalWatch() {
  // Broken pipes still pending must not kill the process once unblocked.
  if (fd_ >= 0) {
    signalfd_siginfo info;
    // This discards any watched signal still pending, a SIGTERM included.
    while (read(fd_, &info, sizeof info) == sizeof info) {
    }
    close(fd_);
  }
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

std::vector<int> SignalWatch::take() {
  std::vector<int> out;
  if (fd_ < 0) return out;
  signalfd_siginfo info;
  // The descriptor is non-blocking, so the loop ends once nothing is pending. Two SIGWINCH before
  // one call come out as one, since pending standard signals merge.
  while (read(fd_, &info, sizeof info) == sizeof info)
    if (info.ssi_signo != SIGPIPE) out.push_back(static_cast<int>(info.ssi_signo));
  return out;
}

bool SignalWatch::is_end_request(int sig) { return sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT; }

}  // namespace pc::host
