// The teletype writes one character at the cursor, or scrolls the whole screen up a row when
// a line feed or a character in the last column passes the bottom row.
#include "pc/host/terminal/teletype_image.h"

#include <cstring>

namespace pc::host {

namespace {
bool is_control(uint8_t ch) { return ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D; }
}  // namespace

void TeletypeImage::reset(const uint8_t* cells, int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  image_.assign(cells, cells + static_cast<std::size_t>(rows) * columns * 2);
}

bool TeletypeImage::matches(const uint8_t* cells) const {
  return std::memcmp(image_.data(), cells, image_.size()) == 0;
}

bool TeletypeImage::after_teletype(const uint8_t* cells, uint8_t ch, CellPosition before) {
  std::size_t row_bytes = static_cast<std::size_t>(columns_) * 2;
  bool printable = !is_control(ch);
  if (printable && before.row < rows_ && before.column < columns_)
    image_[before.row * row_bytes + before.column * 2] = ch;
  bool scrolled = before.row == rows_ - 1 && (ch == 0x0A || (printable && before.column == columns_ - 1));
  if (scrolled) {
    std::memmove(image_.data(), image_.data() + row_bytes, row_bytes * (rows_ - 1));
    // The new bottom row is the teletype's own blank line.
    std::memcpy(image_.data() + row_bytes * (rows_ - 1), cells + row_bytes * (rows_ - 1), row_bytes);
  }
  bool same = matches(cells);
  if (!same) image_.assign(cells, cells + image_.size());
  return same;
}

}  // namespace pc::host
