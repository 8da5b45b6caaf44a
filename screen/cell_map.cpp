// Building the cell map and moving the cursor over it. In the configurator's build numbers are
// moved over as units (number_fields.h).
#include "screen/cell_map.h"

#include <algorithm>

#include "screen/number_fields.h"
#include "screen/sound_gate.h"

namespace screen {

namespace {
// Kinds written as 0 into the map: in the configurator's build kind 40h (and 00h), in the
// directory editor's every kind whose bits 0-5 are 0.
constexpr bool clears_map(uint8_t kind) {
  return kDkcfgBuild ? kind == kind::kDisplayOnly || kind == kind::kLabel : (kind & 0x3F) == 0;
}
constexpr int kEndOfFieldsHz = 50, kEndOfFieldsUnits = 1;
}  // namespace

void CellMap::build(const FormItem* form) {
  for (const FormItem* item = form; item; item = item->next) {
    if (is_header(item->kind)) continue;
    uint8_t value = clears_map(item->kind) ? 0 : item->kind;
    int first = std::max(item->position - 1, 0);
    int end = std::min(item->position - 1 + item->length, cells());
    for (int cell = first; cell < end; ++cell) bytes_[cell] = value;
  }
}

int cell_index(const CellMap& map, const FieldCursor& cursor) {
  return (cursor.row - 1) * map.columns() + cursor.column - 1;
}

void place(const CellMap& map, FieldCursor& cursor, int cell) {
  cursor.row = cell / map.columns() + 1;
  cursor.column = cell % map.columns() + 1;
}

int run_length(const CellMap& map, const FieldCursor& cursor) {
  int c = cell_index(map, cursor);
  uint8_t m = map.at(c);
  if (m == 0) return 0;
  int end = c;
  while (map.at(end + 1) == m) ++end;
  return end - c + 1;
}

void run_start(const CellMap& map, FieldCursor& cursor) {
  int c = cell_index(map, cursor);
  uint8_t m = map.at(c);
  if (m == 0) return;
  while (c > 0 && map.at(c - 1) == m) --c;
  place(map, cursor, c);
}

void run_end(const CellMap& map, FieldCursor& cursor) {
  int c = cell_index(map, cursor);
  uint8_t m = map.at(c);
  if (m == 0) return;
  while (map.at(c + 1) == m) ++c;
  place(map, cursor, c);
}

void next_field_cell(const CellMap& map, FieldCursor& cursor) {
  if constexpr (kDkcfgBuild) {
    if (is_fraction_part(map_at(map, cursor))) run_end(map, cursor);
  }
  int c = cell_index(map, cursor);
  int cells = map.cells();
  for (int step = 1; step < cells; ++step) {
    int cell = (c + step) % cells;
    if (map.at(cell)) {
      place(map, cursor, cell);
      if constexpr (kDkcfgBuild) land_on_number(map, cursor);
      return;
    }
  }
}

void prev_field_cell(const CellMap& map, FieldCursor& cursor) {
  if constexpr (kDkcfgBuild) {
    if (is_number_part(map_at(map, cursor))) run_start(map, cursor);
  }
  int c = cell_index(map, cursor);
  int cells = map.cells();
  for (int step = 1; step < cells; ++step) {
    int cell = ((c - step) % cells + cells) % cells;
    if (map.at(cell)) {
      place(map, cursor, cell);
      if constexpr (kDkcfgBuild) land_on_number(map, cursor);
      return;
    }
  }
}

void advance_after_entry(Screen& s, const CellMap& map, FieldCursor& cursor) {
  for (int cell = cell_index(map, cursor) + 1; cell < map.cells(); ++cell) {
    if (map.at(cell)) {
      place(map, cursor, cell);
      // A fraction part is entered at its first cell and typed through cell by cell.
      if constexpr (kDkcfgBuild) {
        if (is_integer_part(map.at(cell))) run_end(map, cursor);
      }
      return;
    }
  }
  gated_tone(s, kEndOfFieldsHz, kEndOfFieldsUnits);
}

}  // namespace screen
