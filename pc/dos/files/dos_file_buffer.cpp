// The buffer of an open file.
#include "pc/dos/files/dos_file_buffer.h"

#include <utility>

namespace pc {

uint8_t* FileBuffer::read_area(uint64_t position) {
  writes_ = false;
  start_ = position;
  bytes_.resize(kSize);
  return bytes_.data();
}

void FileBuffer::start_run(uint64_t position) {
  clear();
  bytes_.reserve(kSize);  // room for the whole run at once: many small writes make one
  writes_ = true;
  start_ = position;
}

FileBuffer::Bytes FileBuffer::take() {
  Bytes taken = std::move(bytes_);
  clear();
  return taken;
}

void FileBuffer::clear() {
  bytes_.clear();
  writes_ = false;
  start_ = 0;
}

}  // namespace pc
