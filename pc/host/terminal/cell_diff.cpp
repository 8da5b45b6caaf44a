// The damaged range of each row.
#include "pc/host/terminal/cell_diff.h"

#include <cstring>

namespace pc::host {

// Narrows each changed row of a text screen to one span: changes in columns 3 and 10 give 3 to 10,
// with the unchanged cells between.
std::vector<RowDamage> changed_cells(const uint8_t* before, const uint8_t* now, int rows, int columns) {
  std::vector<RowDamage> out;
  auto cell_differs = [&](int r, int c) {
    std::size_t at = (static_cast<std::size_t>(r) * columns + c) * 2;
    return before[at] != now[at] || before[at + 1] != now[at + 1];
  };
  for (int r = 0; r < rows; ++r) {
    std::size_t row_at = static_cast<std::size_t>(r) * columns * 2;
    // Skipping equal rows here guarantees that both searches below meet a differing cell, so they
    // need no bounds check.
    if (std::memcmp(before + row_at, now + row_at, static_cast<std::size_t>(columns) * 2) == 0) continue;
    int first = 0, last = columns - 1;
    while (!cell_differs(r, first)) ++first;
    while (!cell_differs(r, last)) --last;
    out.push_back({r, first, last});
  }
  return out;
}

}  // namespace pc::host
