// A copy of what a printer has sent of a printout in its current job, so that a job that fails
// part way can be sent again whole, from its beginning: in memory, and in an unnamed temporary
// file of the user's once it is larger (a printout may be megabytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pc::host {

class PrintoutCopy {
 public:
  PrintoutCopy() = default;
  ~PrintoutCopy();
  PrintoutCopy(const PrintoutCopy&) = delete;
  PrintoutCopy& operator=(const PrintoutCopy&) = delete;

  // Adds `n` bytes; false with the host error when the copy cannot grow (it is then as before).
  bool append(const char* data, std::size_t n, int& err);
  // Gives the copy to `send` in order, a piece at a time; false as soon as `send` is, or with the
  // host error in `err` when the copy cannot be read.
  bool replay(const std::function<bool(const char*, std::size_t)>& send, int& err) const;
  bool empty() const { return size_ == 0; }
  void clear();

  // Above this a copy goes to its temporary file.
  static constexpr std::size_t kMemoryBytes = 1 << 20;

 private:
  bool spill(int& err);

  std::string memory_;
  int fd_ = -1;  // the temporary file, once the copy is in it
  uint64_t size_ = 0;
};

}  // namespace pc::host
