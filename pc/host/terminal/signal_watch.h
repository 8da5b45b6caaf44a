// Signals as events the wait loop reads (through a signalfd) rather than handlers: window size
// changes, continuing after a stop, requests to end, and broken pipes (which only make the write
// fail). The previous signal mask comes back when the watch ends.
#pragma once

#include <signal.h>

#include <vector>

namespace pc::host {

class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  int fd() const { return fd_; }
  // Signals that arrived since the last call, in order.
  std::vector<int> take();
  // True for the signals that ask the program to end.
  static bool is_end_request(int sig);

 private:
  int fd_ = -1;
  sigset_t previous_{};
};

}  // namespace pc::host
