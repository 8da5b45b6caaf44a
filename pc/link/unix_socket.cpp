// Unix stream sockets with close-on-exec, so printer commands the host starts inherit none.
#include "pc/link/unix_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc::link {

namespace {
bool make_address(const std::string& path, sockaddr_un& a) {
  a = {};
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return true;
}
}  // namespace

ConnectResult connect_socket(const std::string& path, int& fd) {
  sockaddr_un a;
  if (!make_address(path, a)) return ConnectResult::failed;
  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return ConnectResult::failed;
  while (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    int err = errno;
    if (err == EINTR) continue;
    close(fd);
    fd = -1;
    if (err == ENOENT) return ConnectResult::absent;
    if (err == ECONNREFUSED) return ConnectResult::stale;
    return ConnectResult::failed;
  }
  return ConnectResult::connected;
}

int listen_socket(const std::string& path, std::string& error) {
  sockaddr_un a;
  if (!make_address(path, a)) {
    error = "the socket path " + path + " is too long";
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
    error = "cannot listen at " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

bool peer_credentials(int fd, PeerCredentials& out) {
  ucred c{};
  socklen_t len = sizeof c;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &len) != 0) return false;
  out.pid = c.pid;
  out.uid = c.uid;
  return true;
}

}  // namespace pc::link
