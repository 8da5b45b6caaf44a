// Messages over a connected socket. The client's side blocks on one message at a time; the
// host's side collects bytes as they come and takes out whole messages, closing the connection
// on the first malformed one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/link/protocol.h"

namespace pc::link {

struct Message {
  Type type{};
  std::string payload;
};

// Writes all of `bytes`; false when the peer has gone (no SIGPIPE is raised).
bool send_all(int fd, std::string_view bytes);
// Reads one whole message, waiting for it; false on end of file, an error or a malformed header.
bool receive(int fd, Message& out);

// The host's input from one connection.
class MessageBuffer {
 public:
  enum class Take : uint8_t { message, need_more, malformed };
  void append(const char* data, std::size_t n) { bytes_.append(data, n); }
  // Takes the next whole message out; `malformed` when the header breaks a rule.
  Take take(Message& out);
  bool empty() const { return bytes_.empty(); }

 private:
  std::string bytes_;
};

}  // namespace pc::link
