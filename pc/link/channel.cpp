// Blocking and collecting message transport.
#include "pc/link/channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace pc::link {

namespace {
bool read_exact(int fd, char* into, std::size_t n) {
  while (n > 0) {
    ssize_t got = ::read(fd, into, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}
}  // namespace

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool receive(int fd, Message& out) {
  char head[kHeaderBytes];
  if (!read_exact(fd, head, sizeof head)) return false;
  Header h;
  if (check_header(reinterpret_cast<const uint8_t*>(head), h) != HeaderCheck::ok) return false;
  out.type = h.type;
  out.payload.resize(h.length);
  return read_exact(fd, out.payload.data(), h.length);
}

MessageBuffer::Take MessageBuffer::take(Message& out) {
  if (bytes_.size() < kHeaderBytes) return Take::need_more;
  Header h;
  if (check_header(reinterpret_cast<const uint8_t*>(bytes_.data()), h) != HeaderCheck::ok) return Take::malformed;
  if (bytes_.size() < kHeaderBytes + h.length) return Take::need_more;
  out.type = h.type;
  out.payload.assign(bytes_, kHeaderBytes, h.length);
  bytes_.erase(0, kHeaderBytes + h.length);
  return Take::message;
}

}  // namespace pc::link
