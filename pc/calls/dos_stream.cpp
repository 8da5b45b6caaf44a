// The program's own buffer over a DOS handle.
#include "pc/calls/dos_stream.h"

#include <algorithm>
#include <cstring>

#include "pc/calls/dos_calls.h"

namespace pc {

// Serves the reads and writes that the inline methods cannot finish within the buffer: a read
// refills it from DOS, a write flushes it when full. start_ and end_ bound the held bytes, and
// failed_, once set, stops further DOS calls. A writer must call flush() before closing the
// handle, as nothing else sends the last partial buffer.
std::size_t DosStream::read_on(void* out, std::size_t n) {
  auto* to = static_cast<uint8_t*>(out);
  std::size_t given = 0;
  while (given < n) {
    if (start_ == end_) {
      if (at_end_ || failed_) break;
      DosResult got = dos_read(m_, handle_, held_, kSize);
      if (!got.ok) {
        failed_ = true;
        break;
      }
      start_ = 0;
      end_ = got.value;
      at_end_ = got.value < kSize;
      if (end_ == 0) break;
    }
    std::size_t take = std::min(n - given, end_ - start_);
    std::memcpy(to + given, held_ + start_, take);
    start_ += take;
    given += take;
  }
  return given;
}

bool DosStream::write_on(const void* data, std::size_t n) {
  const auto* from = static_cast<const uint8_t*>(data);
  while (n > 0 && !failed_) {
    if (end_ == kSize && !flush()) break;
    std::size_t take = std::min(n, kSize - end_);
    std::memcpy(held_ + end_, from, take);
    end_ += take;
    from += take;
    n -= take;
  }
  return !failed_;
}

bool DosStream::flush() {
  if (failed_) return false;
  if (end_ == 0) return true;
  DosResult put = dos_write(m_, handle_, held_, static_cast<uint16_t>(end_));
  // DOS reports a full disk as a short count without carry, so both are checked.
  if (!put.ok || put.value != end_) failed_ = true;
  end_ = 0;
  return !failed_;
}

}  // namespace pc
