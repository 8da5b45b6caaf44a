// A DOS file read or written through a buffer of the program's own, as a C runtime's stream
// does it: a program that reads or writes a few bytes at a time (a record's length byte, then
// its body) makes one DOS call per buffer full instead of one per piece. What the program reads
// and writes, and where a failure stops it, are as with the calls one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pc {

class Machine;

class DosStream {
 public:
  static constexpr std::size_t kSize = 4096;  // bytes the stream holds

  // The open handle `handle`, read or written from where its file pointer stands. The stream
  // is for one direction: reads or writes, not both.
  DosStream(Machine& m, uint16_t handle) : m_(m), handle_(handle) {}
  DosStream(const DosStream&) = delete;
  DosStream& operator=(const DosStream&) = delete;

  // Up to `n` bytes into `out`: fewer at the end of the file, or when a read failed (failed()
  // then tells; nothing more is read after that).
  std::size_t read(void* out, std::size_t n) {
    if (n <= end_ - start_) {  // held already: most reads, kept short
      std::memcpy(out, held_ + start_, n);
      start_ += n;
      return n;
    }
    return read_on(out, n);
  }
  // Takes all of `data`; false when a write to DOS failed or came back short, now or before:
  // nothing more is written after that.
  bool write(const void* data, std::size_t n) {
    if (n <= kSize - end_ && !failed_) {  // room for it: most writes, kept short
      std::memcpy(held_ + end_, data, n);
      end_ += n;
      return true;
    }
    return write_on(data, n);
  }
  // Writes what is held; false as for write().
  bool flush();
  bool failed() const { return failed_; }

 private:
  // read and write when the bytes held are not enough, or the room left.
  std::size_t read_on(void* out, std::size_t n);
  bool write_on(const void* data, std::size_t n);

  Machine& m_;
  uint16_t handle_;
  uint8_t held_[kSize];
  std::size_t start_ = 0, end_ = 0;  // reading: the bytes not yet taken; writing: end_ bytes held
  bool at_end_ = false;              // reading: DOS gave fewer bytes than asked
  bool failed_ = false;
};

}  // namespace pc
