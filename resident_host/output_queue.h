// What the host has to say to one connection and the socket has not taken yet. Replies are
// queued in the order they are made and written as the socket takes them, so a client that does
// not read holds up nobody but itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::link {

class OutputQueue {
 public:
  enum class Sent : uint8_t { all, some_left, peer_gone };
  // Queues `bytes` behind what is waiting, and writes what the socket takes at once.
  Sent send(int fd, std::string_view bytes, uint64_t now_us);
  // Writes what the socket takes of what is waiting, without waiting.
  Sent flush(int fd, uint64_t now_us);
  bool pending() const { return !bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  // Since when nothing of what waits was taken (meaningful while pending()).
  uint64_t stalled_since_us() const { return stalled_since_us_; }

 private:
  std::string bytes_;
  uint64_t stalled_since_us_ = 0;
};

}  // namespace pc::link
