// Bytes from a terminal into the key strokes of a PC keyboard: control characters, UTF-8
// characters (as their code page 437 byte), and the escape sequences that xterm-compatible
// terminals, tmux and the Linux console send for function, cursor and editing keys.
#pragma once

#include <string>
#include <vector>

#include "pc/machine/keyboard.h"

namespace pc::host {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, waiting at most `timeout_ms` for it; -1 when none came in time.
  virtual int next(int timeout_ms) = 0;
};

// Bytes from a string, for tests: nothing more arrives once it is used up.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int next(int) override { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1; }
  bool used_up() const { return pos_ == bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

// How long the rest of an escape sequence or of a UTF-8 character may take to follow its first
// byte; an Esc with nothing after it for this long is the Esc key.
inline constexpr int kSequenceWaitMs = 50;

// Decodes every key the source has ready (it is asked with a zero timeout between keys).
// Sequences no PC key stands for are read to their end and dropped.
std::vector<KeyStroke> decode_keys(ByteSource& src, int sequence_wait_ms = kSequenceWaitMs);

}  // namespace pc::host
