// The form editor's cell map, one byte per screen cell saying which field kind lies there (0 for
// none), and the cursor moves over it. A field run is a maximal run of consecutive cells, in
// linear order, holding the same map byte.
#pragma once

#include <cstdint>

#include "screen/build.h"
#include "screen/form.h"
#include "screen/screen.h"

namespace screen {

struct FieldCursor {
  int row;     // from 1
  int column;  // from 1
};

class CellMap {
 public:
  // `bytes`: rows x columns cells and a spare zero byte, zero-filled.
  CellMap(uint8_t* bytes, int rows, int columns) : bytes_(bytes), rows_(rows), columns_(columns) {}

  // Later items overwrite earlier ones; headers are skipped and display-only items clear their
  // cells. Cells outside the screen are left out.
  void build(const FormItem* form);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int cells() const { return rows_ * columns_; }
  // 0 outside the screen.
  uint8_t at(int cell) const { return cell >= 0 && cell < cells() ? bytes_[cell] : 0; }

 private:
  uint8_t* bytes_;
  int rows_, columns_;
};

// Items that are headers for the map and for the results: in the configurator's build only kind
// 80h, in the directory editor's every kind with bit 7 set.
constexpr bool is_header(uint8_t kind) { return kDkcfgBuild ? kind == kind::kHeader : (kind & 0x80) != 0; }
// The type code validate_key receives for a map byte.
constexpr uint8_t type_code(uint8_t map_byte) { return map_byte & (kDkcfgBuild ? 0xBF : 0x3F); }
constexpr bool is_protected(uint8_t map_byte) { return map_byte & kind::kProtected; }
// Number parts exist in the configurator's build only.
constexpr bool is_integer_part(uint8_t map_byte) { return kDkcfgBuild && (map_byte & 0xF0) == kind::kIntegerPart; }
constexpr bool is_fraction_part(uint8_t map_byte) { return kDkcfgBuild && (map_byte & 0xF0) == kind::kFractionPart; }
constexpr bool is_number_part(uint8_t map_byte) { return is_integer_part(map_byte) || is_fraction_part(map_byte); }

// (row - 1) x columns + column - 1.
int cell_index(const CellMap& map, const FieldCursor& cursor);
inline uint8_t map_at(const CellMap& map, const FieldCursor& cursor) { return map.at(cell_index(map, cursor)); }
// The cursor on a cell.
void place(const CellMap& map, FieldCursor& cursor, int cell);

// Cells from the cursor to the end of its run, the cursor's included; 0 off the fields.
int run_length(const CellMap& map, const FieldCursor& cursor);
// To the first / last cell of the cursor's run; nothing off the fields.
void run_start(const CellMap& map, FieldCursor& cursor);
void run_end(const CellMap& map, FieldCursor& cursor);
// To the next field cell after the cursor, wrapping from the last cell of the screen to the first;
// stays when there is none.
void next_field_cell(const CellMap& map, FieldCursor& cursor);
// To the nearest field cell before the cursor, wrapping from the first cell to the last.
void prev_field_cell(const CellMap& map, FieldCursor& cursor);
// To the next field cell without wrapping; with none the cursor stays and a tone sounds.
void advance_after_entry(Screen& s, const CellMap& map, FieldCursor& cursor);

}  // namespace screen
