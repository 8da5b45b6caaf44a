// The host's Unix socket: listening, connecting, and the peer's credentials.
#pragma once

#include <sys/types.h>

#include <string>

namespace pc::link {

enum class ConnectResult : uint8_t {
  connected,
  absent,   // no socket file: no host
  stale,    // a socket file nobody listens on (a host that ended without removing it)
  failed,   // anything else (path too long, no permission)
};

// Connects to the socket at `path`; `fd` is set when connected.
ConnectResult connect_socket(const std::string& path, int& fd);
// A listening socket at `path` (which must not exist); -1 with the reason in `error`.
int listen_socket(const std::string& path, std::string& error);

struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
};
bool peer_credentials(int fd, PeerCredentials& out);

}  // namespace pc::link
