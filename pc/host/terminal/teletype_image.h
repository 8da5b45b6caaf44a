// What display memory holds if only the BIOS teletype has written to it: the console compares it
// with display memory to see a program's first direct access to the screen.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::host {

struct CellPosition {
  int row, column;
};

class TeletypeImage {
 public:
  // Takes display memory (`rows` x `columns` cells) as it is now.
  void reset(const uint8_t* cells, int rows, int columns);
  // The teletype has written `ch` with the cursor at `before`, and `cells` is display memory now.
  // False when memory shows more than the teletype did. Either way the image then is memory.
  bool after_teletype(const uint8_t* cells, uint8_t ch, CellPosition before);
  bool matches(const uint8_t* cells) const;

 private:
  std::vector<uint8_t> image_;
  int rows_ = 0, columns_ = 0;
};

}  // namespace pc::host
