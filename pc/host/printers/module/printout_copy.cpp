// A printout's copy (printout_copy.h): bytes in memory up to kMemoryBytes, then all of them in an
// unnamed temporary file in TMPDIR (or /tmp), which disappears with its descriptor.
#include "pc/host/printers/module/printout_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>

namespace pc::host {

PrintoutCopy::~PrintoutCopy() { clear(); }

void PrintoutCopy::clear() {
  memory_.clear();
  // Clearing alone may keep the capacity, up to a megabyte, so the string is also asked to give it
  // back.
  memory_.shrink_to_fit();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

// Moves the bytes held in memory to the file through append, which writes there once fd_ is set;
// on failure the memory, size and descriptor are put back.
bool PrintoutCopy::spill(int& err) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) return err = errno, false;
  std::string held = std::move(memory_);
  memory_.clear();
  uint64_t size = size_;
  // append writes at size_ and adds to it, so it must start from 0 here.
  size_ = 0;
  if (append(held.data(), held.size(), err)) return true;
  ::close(fd_);
  fd_ = -1;
  memory_ = std::move(held);
  size_ = size;
  return false;
}

bool PrintoutCopy::append(const char* data, std::size_t n, int& err) {
  // With 1,048,000 bytes held, 576 more still fit in memory; 577 move everything to the file.
  if (fd_ < 0 && memory_.size() + n <= kMemoryBytes) {
    memory_.append(data, n);
    size_ += n;
    return true;
  }
  if (fd_ < 0 && !spill(err)) return false;
  for (std::size_t done = 0; done < n;) {
    // Writing at an explicit offset lets the next append overwrite what a failed one left past
    // size_.
    ssize_t w = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(size_ + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return err = w < 0 ? errno : ENOSPC, false;  // what went past size_ is never read
    done += static_cast<std::size_t>(w);
  }
  size_ += n;
  return true;
}

bool PrintoutCopy::replay(const std::function<bool(const char*, std::size_t)>& send, int& err) const {
  if (fd_ < 0) return memory_.empty() || send(memory_.data(), memory_.size());
  char buf[65536];
  for (uint64_t at = 0; at < size_;) {
    ssize_t n = ::pread(fd_, buf, static_cast<std::size_t>(std::min<uint64_t>(sizeof buf, size_ - at)),
                        static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // A file that ends before size_ counts as an error, else the loop would never finish.
    if (n <= 0) return err = n < 0 ? errno : EIO, false;
    // err stays untouched when `send` refuses.
    if (!send(buf, static_cast<std::size_t>(n))) return false;
    at += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace pc::host
