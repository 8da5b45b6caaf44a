// Which cells of a text screen changed since it was last sent to the terminal.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::host {

// Cells `first` to `last` (inclusive, from 0) of `row` hold every difference of that row.
struct RowDamage {
  int row;
  int first;
  int last;
  friend bool operator==(const RowDamage&, const RowDamage&) = default;
};

// Compares two screens of `rows` x `columns` cells, two bytes each (character, attribute).
std::vector<RowDamage> changed_cells(const uint8_t* before, const uint8_t* now, int rows, int columns);

}  // namespace pc::host
