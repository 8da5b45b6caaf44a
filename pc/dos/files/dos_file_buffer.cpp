// The buffer of an open file.
#include "pc/dos/files/dos_file_buffer.h"

#include <utility>

namespace pc {

uint8_t* FileBuffer::area() {
  if (!held_.area_) held_.area_.reset(new uint8_t[capacity_]);
  return held_.area_.get();
}

uint8_t* FileBuffer::read_area(uint64_t position) {
  uint8_t* at = area();
  writes_ = false;
  start_ = position;
  held_.size_ = capacity_;
  return at;
}

void FileBuffer::start_run(uint64_t position) {
  clear();
  area();  // room for the whole run at once: many small writes make one
  writes_ = true;
  start_ = position;
}

FileBuffer::Bytes FileBuffer::take() {
  Bytes taken = std::move(held_);
  held_ = Bytes{};
  clear();
  return taken;
}

void FileBuffer::clear() {
  held_.size_ = 0;
  writes_ = false;
  start_ = 0;
}

}  // namespace pc
