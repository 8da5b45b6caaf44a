// Key bytes from a file descriptor (the terminal, or standard input when there is no terminal),
// as a byte source for the key decoder.
#pragma once

#include <cstdint>

#include "pc/host/terminal/key_decoder.h"

namespace pc::host {

class FdInput : public ByteSource {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  // Reads from `fd` from now on (the terminal, once it is opened for keys).
  void attach(int fd) { fd_ = fd; }
  int next(int timeout_ms) override;
  // Bytes are waiting in the buffer.
  bool buffered() const { return pos_ < len_; }
  // The source has ended (a closed pipe); the descriptor is not to be polled any more.
  bool ended() const { return ended_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  uint8_t buf_[512];
  std::size_t pos_ = 0, len_ = 0;
  bool ended_ = false;
};

}  // namespace pc::host
