// Buffered, waiting reads through poll().
#include "pc/host/terminal/fd_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace pc::host {

// Buffered bytes go out first; poll() runs only once they are used up, so one read can serve up to
// 512 calls.
int FdInput::next(int timeout_ms) {
  if (pos_ < len_) return buf_[pos_++];
  if (ended_ || fd_ < 0) return -1;
  pollfd p{fd_, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r <= 0) return -1;
  ssize_t n = read(fd_, buf_, sizeof buf_);
  if (n <= 0) {
    // An interrupted or empty read leaves the source open.
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended_ = true;
    return -1;
  }
  pos_ = 1;
  len_ = static_cast<std::size_t>(n);
  return buf_[0];
}

}  // namespace pc::host
