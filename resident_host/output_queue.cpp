// A connection's queue of replies, written without blocking.
#include "resident_host/output_queue.h"

#include <sys/socket.h>

#include <cerrno>

namespace pc::link {

OutputQueue::Sent OutputQueue::send(int fd, std::string_view bytes, uint64_t now_us) {
  // Only an empty queue starts the clock here; replies added behind stalled ones must not renew
  // it, or a client that reads nothing might never time out.
  if (bytes_.empty()) stalled_since_us_ = now_us;
  bytes_.append(bytes);
  return flush(fd, now_us);
}

OutputQueue::Sent OutputQueue::flush(int fd, uint64_t now_us) {
  std::size_t done = 0;
  while (done < bytes_.size()) {
    ssize_t n = ::send(fd, bytes_.data() + done, bytes_.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return Sent::peer_gone;
    done += static_cast<std::size_t>(n);
  }
  if (done) stalled_since_us_ = now_us;  // the client reads: its clock starts again
  // The front is cut once, after the loop: of 10 bytes waiting with 4 taken, the last 6 stay in
  // order for the next flush.
  bytes_.erase(0, done);
  return bytes_.empty() ? Sent::all : Sent::some_left;
}

}  // namespace pc::link
